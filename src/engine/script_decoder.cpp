// A compiled script is instructions, little-endian, with no header or trailer; jumps are
// int16 byte offsets from its start. Each instruction is an int16 opcode, then:
//   0-87       command: int16 result variable (-1 none); per operand an int16 tag and
//              what it announces (4 variable: int16 number, 5 int16, 6 float32,
//              7 text up to and including its NUL; any other tag: nothing); then,
//              except for NoObjectOpcodes, int16 object id and int16 kind
//   1000-1018  keyword: its operands untagged (M, N int16; R float32; S NUL-ended text)
// Any other opcode is invalid.
#include "engine/script_decoder.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "engine/script_constants.h"
#include "engine/script_tables.h"
#include "platform/runtime/byte_order.h"

namespace {

// Bounded little-endian reads from the script.
class Reader {
public:
    // The offset is taken as given, even one beyond the script's end, because the reads and Left()
    // check it before touching a byte.
    Reader(std::span<const uint8_t> bytes, uint32_t offset) : bytes_(bytes), at_(offset) {}

    bool Short(int16_t& value) {
        // The first test guards the second: with at_ beyond the end, the unsigned subtraction
        // would wrap to a huge count and let the read through.
        if (at_ > bytes_.size() || bytes_.size() - at_ < 2) return Fail();
        value = static_cast<int16_t>(rt::LoadLe16(bytes_.data() + at_));
        at_ += 2;
        return true;
    }

    bool Real(float& value) {
        if (at_ > bytes_.size() || bytes_.size() - at_ < 4) return Fail();
        value = std::bit_cast<float>(rt::LoadLe32(bytes_.data() + at_));
        at_ += 4;
        return true;
    }

    // Up to the NUL or the end of the script; longer texts are cut at the capacity.
    void Text(std::string& text) {
        // Running out of bytes here is not a failure, so a last text without its NUL leaves
        // failed_ unchanged. Bytes over the capacity still move at_, which keeps the next field's
        // position right.
        text.clear();
        while (at_ < bytes_.size()) {
            const char c = static_cast<char>(bytes_[at_++]);
            if (c == '\0') break;
            if (text.size() < TextOperandCapacity) text.push_back(c);
        }
    }

    size_t Left() const { return at_ < bytes_.size() ? bytes_.size() - at_ : 0; }
    uint32_t At() const { return static_cast<uint32_t>(at_); }
    bool Failed() const { return failed_; }

private:
    // Moving at_ to the end makes later numeric reads fail too, and makes a truncated
    // instruction's length reach the end of the script.
    bool Fail() {
        failed_ = true;
        at_ = bytes_.size();
        return false;
    }

    std::span<const uint8_t> bytes_;
    size_t at_;
    bool failed_ = false;
};

// Returns the first character of part k, counted from 0. For "M,N,S" and k = 2, two commas bring k
// down to 0 and 'S' is returned. An empty part, or a k past the last part, gives NUL.
char LetterAt(const char* signature, int k) {
    for (const char* p = signature; *p != '\0' && *p != ')'; ++p) {
        if (*p == ',') {
            --k;
        } else if (k == 0) {
            return *p;
        }
    }
    return '\0';
}

// The position advances even when the slots are full, so surplus operands are dropped without
// overwriting earlier ones. Operands N, R, N land in Ints[0], Reals[1] and Ints[2].
void Place(DecodedInstruction& in, int& position, int16_t value) {
    if (position < NumericOperandSlots) in.Ints[position] = value;
    ++position;
}

void Place(DecodedInstruction& in, int& position, float value) {
    if (position < NumericOperandSlots) in.Reals[position] = value;
    ++position;
}

}  // namespace

int OperandCount(const char* signature) {
    if (signature == nullptr || *signature == '\0') return 0;
    int count = 1;
    for (const char* p = signature; *p != '\0' && *p != ')'; ++p) count += *p == ',' ? 1 : 0;
    return count;
}

// DecodeInstruction relies on the null result to recognise an invalid opcode, so the ranges tested
// here decide what counts as an instruction.
const char* SignatureOf(int opcode) {
    if (opcode >= 0 && opcode < CommandCount) return CommandSignatures[opcode];
    if (opcode >= KeywordFirst && opcode < KeywordFirst + KeywordCount) return KeywordSignatures[opcode - KeywordFirst];
    return nullptr;
}

const char* InstructionName(int opcode) {
    if (opcode >= 0 && opcode < CommandCount) return CommandNames[opcode];
    if (opcode >= KeywordFirst && opcode < KeywordFirst + KeywordCount) return KeywordNames[opcode - KeywordFirst];
    return "";
}

bool IsNoObjectOpcode(int opcode) {
    for (int op : NoObjectOpcodes)
        if (op == opcode) return true;
    return false;
}

// Keeps the low 16 bits of the parsed number: "70000" gives 4464 and "40000" gives -25536. Text
// without a leading number, or an n outside 1 to size - 1, gives 0.
int16_t FrameNumber(FrameView frame, int n) {
    if (n < 1 || n > static_cast<int>(frame.size()) - 1) return 0;
    const long long value = std::strtoll(frame[n].c_str(), nullptr, 10);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(value) & 0xFFFF));
}

// The same n means the slot before the one FrameNumber reads, so n may equal the frame's size
// here.
float FrameReal(FrameView frame, int n) {
    if (n < 1 || n > static_cast<int>(frame.size())) return 0.0f;
    return static_cast<float>(std::atof(frame[n - 1].c_str()));
}

std::string FrameText(FrameView frame, int n) {
    if (n < 1 || n > static_cast<int>(frame.size())) return "";
    std::string text = frame[n - 1];
    if (text.size() > TextOperandCapacity) text.resize(TextOperandCapacity);
    return text;
}

// A float is widened before printing, so its rounding can show: 2.5 prints as "2.5", but 0.1 held
// as a float prints as "0.100000001490116".
std::string RealText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

DecodedInstruction DecodeInstruction(std::span<const uint8_t> script, uint32_t offset, FrameView frame) {
    DecodedInstruction in;
    Reader reader(script, offset);
    if (reader.Left() == 0) {
        in.Status = DecodeStatus::End;
        return in;
    }
    // One byte cannot hold an opcode. Length 1 still covers it, so Length is not 0 here.
    if (reader.Left() == 1) {
        in.Status = DecodeStatus::InvalidOpcode;
        in.Opcode = -1;
        in.Length = 1;
        return in;
    }
    reader.Short(in.Opcode);
    const char* signature = SignatureOf(in.Opcode);
    if (signature == nullptr) {
        in.Status = DecodeStatus::InvalidOpcode;
        in.Length = 2;
        return in;
    }
    in.IsKeyword = in.Opcode >= KeywordFirst;
    // If this read fails, the operand loop does not start and the status becomes Truncated.
    if (!in.IsKeyword) reader.Short(in.ResultVar);
    in.OperandCount = OperandCount(signature);

    // Counts numeric operands only; a text operand goes to in.Text and takes no slot. A second
    // text operand replaces the first in in.Text.
    int position = 0;
    for (int k = 0; k < in.OperandCount && !reader.Failed(); ++k) {
        const char letter = LetterAt(signature, k);
        if (in.IsKeyword) {
            if (letter == 'S') {
                reader.Text(in.Text);
                in.OperandText += " " + in.Text;
            } else if (letter == 'R') {
                float value = 0;
                if (reader.Real(value)) in.OperandText += " " + RealText(value);
                Place(in, position, value);
            } else {
                int16_t value = 0;
                if (reader.Short(value)) in.OperandText += " " + std::to_string(value);
                Place(in, position, value);
            }
            continue;
        }
        // A tag other than the four known ones consumes nothing more and fills no slot, so the
        // next numeric operand takes the position this one would have had.
        int16_t tag = 0;
        if (!reader.Short(tag)) break;
        // For a variable, the signature's letter chooses the conversion and the buffer. Its value
        // is not added to OperandText, which lists literals.
        if (tag == TAG_VAR) {
            int16_t n = 0;
            if (!reader.Short(n)) break;
            if (letter == 'S') {
                in.Text = FrameText(frame, n);
            } else if (letter == 'R') {
                Place(in, position, FrameReal(frame, n));
            } else {
                Place(in, position, FrameNumber(frame, n));
            }
        } else if (tag == TAG_SHORT) {
            // For a literal, the tag chooses the buffer whatever the letter says: a short given
            // for an R operand fills Ints and leaves the same position of Reals at 0.
            int16_t value = 0;
            if (!reader.Short(value)) break;
            Place(in, position, value);
            in.OperandText += " " + std::to_string(value);
        } else if (tag == TAG_REAL) {
            float value = 0;
            if (!reader.Real(value)) break;
            Place(in, position, value);
            in.OperandText += " " + RealText(value);
        } else if (tag == TAG_TEXT) {
            reader.Text(in.Text);
            in.OperandText += " " + in.Text;
        }
    }
    // Set even for a truncated instruction, whose Id and Kind may then still be -1.
    in.TakesObject = !in.IsKeyword && !IsNoObjectOpcode(in.Opcode);
    if (in.TakesObject && !reader.Failed()) {
        reader.Short(in.Id);
        reader.Short(in.Kind);
    }
    in.Status = reader.Failed() ? DecodeStatus::Truncated : DecodeStatus::Ok;
    // A command with one short operand and an object takes 2 + 2 + 4 + 2 + 2 = 12 bytes.
    in.Length = reader.At() - offset;
    return in;
}
