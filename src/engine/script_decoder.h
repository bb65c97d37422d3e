// Decoding of one compiled script instruction: a pure function from the script's bytes (and
// the variable frame that tag-4 operands name) to the instruction's opcode, operands, object
// and length. The interpreter and the replay of saved scenes share it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

inline constexpr int NumericOperandSlots = 5;
// Bytes of a text operand kept; the rest of a longer text is read past and dropped.
inline constexpr size_t TextOperandCapacity = 1024;

enum class DecodeStatus {
    Ok,
    End,            // no byte left: the end of the code
    InvalidOpcode,  // not a command or keyword (also a single byte left)
    Truncated,      // the instruction runs past the end of the script
};

struct DecodedInstruction {
    DecodeStatus Status = DecodeStatus::End;
    int16_t Opcode = 0;
    bool IsKeyword = false;
    int16_t ResultVar = -1;
    int OperandCount = 0;
    // The integer and real buffers share one position counter: numeric operand k stands at
    // position k of the buffer of its type. A position no operand filled reads as 0.
    int16_t Ints[NumericOperandSlots] = {};
    float Reals[NumericOperandSlots] = {};
    std::string Text;
    bool TakesObject = false;
    int16_t Id = -1;
    int16_t Kind = -1;
    // " value" per literal operand, for the trace lines.
    std::string OperandText;
    // Bytes from the instruction's start to the next instruction (to the end when truncated).
    uint32_t Length = 0;
};

// A variable frame: the texts of its slots.
using FrameView = std::span<const std::string>;

// 0 for an empty signature, else 1 + the commas before its end or a ')'.
int OperandCount(const char* signature);
// The signature of a command or keyword; null for any other opcode.
const char* SignatureOf(int opcode);
// The command's or keyword's name; "" for any other opcode.
const char* InstructionName(int opcode);
bool IsNoObjectOpcode(int opcode);

// Value of a tag-4 variable reference n read as an M, N or O operand (slot n) ...
int16_t FrameNumber(FrameView frame, int n);
// ... as an R operand (slot n - 1) ...
float FrameReal(FrameView frame, int n);
// ... and as an S operand (slot n - 1).
std::string FrameText(FrameView frame, int n);

// The platform's FloatToStr form of a real.
std::string RealText(double value);

DecodedInstruction DecodeInstruction(std::span<const uint8_t> script, uint32_t offset, FrameView frame);
