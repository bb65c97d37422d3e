// The instruction decoder on assembled bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/script_decoder.h"
#include "tools/lde/lde_assembler.h"

namespace {

// Assembles short scripts, or lists raw bytes, and checks what DecodeInstruction makes of the
// first instruction. The helpers feed each other: Assemble turns source into bytes, and Decode
// reads them from offset 0 with the variables of a frame. The tests cover where operands land, how
// variables are numbered, and how far the cursor moves, also when the bytes are cut short or the
// opcode is unknown. Length matters in each of these cases because a caller adds it to reach the
// next instruction.
std::vector<uint8_t> Assemble(const std::string& source) {
    const lde::AssembleResult result = lde::Assemble(source);
    EXPECT_TRUE(result.Ok) << result.Error;
    return result.Bytes;
}

using Frame = std::vector<std::string>;

// The frame is empty unless a test passes one, so plain operands can be decoded without variables.
DecodedInstruction Decode(const std::vector<uint8_t>& bytes, const Frame& frame = Frame()) {
    return DecodeInstruction(bytes, 0, frame);
}

TEST(ScriptDecoder, NumericOperandsShareOnePosition) {
    const DecodedInstruction metrix = Decode(Assemble("MetrixLin 1.5, 2.5, 3, 4, 5 @7/2"));
    ASSERT_EQ(metrix.Status, DecodeStatus::Ok);
    EXPECT_EQ(metrix.OperandCount, 5);
    EXPECT_FLOAT_EQ(metrix.Reals[0], 1.5f);
    EXPECT_FLOAT_EQ(metrix.Reals[1], 2.5f);
    EXPECT_EQ(metrix.Ints[0], 0) << "positions 0 and 1 hold reals";
    // Reals and Ints are indexed by the same position. The two reals take 0 and 1, so the first
    // integer stands at 2 and not at 0.
    EXPECT_EQ(metrix.Ints[2], 3);
    EXPECT_EQ(metrix.Ints[4], 5);
    EXPECT_EQ(metrix.Id, 7);
    EXPECT_EQ(metrix.Kind, 2);
    EXPECT_EQ(metrix.OperandText, " 1.5 2.5 3 4 5");

    // Texts take no position: the numbers of If stand at 0 and 1.
    const DecodedInstruction test = Decode(Assemble("If 401, \"Yes\", 12"));
    EXPECT_TRUE(test.IsKeyword);
    EXPECT_EQ(test.Ints[0], 401);
    EXPECT_EQ(test.Ints[1], 12);
    EXPECT_EQ(test.Text, "Yes");
    // Two bytes for the opcode, two for 401, four for "Yes" with its terminator and two for 12
    // make 10, so a keyword's operands carry no tags.
    EXPECT_EQ(test.Length, 10u);

    const DecodedInstruction box = Decode(Assemble("DialogBox \"Go\",YESNOCANCEL,10,-20 -> 3"));
    EXPECT_FALSE(box.TakesObject);
    EXPECT_EQ(box.ResultVar, 3);
    // The button name is stored as the number 2. It stands at position 0 because the text before
    // it takes no position.
    EXPECT_EQ(box.Ints[0], 2);
    EXPECT_EQ(box.Ints[1], 10);
    EXPECT_EQ(box.Ints[2], -20);
}

TEST(ScriptDecoder, TheTagDecidesWhatFollows) {
    // Zoom's R operand written as a short lands in the integer buffer; its real reads 0.
    const std::vector<uint8_t> asShort = {40, 0, 0xff, 0xff, 5, 0, 9, 0, 1, 0, 2, 0};
    const DecodedInstruction zoom = Decode(asShort);
    ASSERT_EQ(zoom.Status, DecodeStatus::Ok);
    // The value 9 goes where its tag says, not where the signature's R would put it.
    EXPECT_EQ(zoom.Ints[0], 9);
    EXPECT_FLOAT_EQ(zoom.Reals[0], 0.0f);
    // An unknown tag is skipped with nothing after it.
    const std::vector<uint8_t> unknown = {7, 0, 0xff, 0xff, 9, 0, 1, 0, 2, 0};
    const DecodedInstruction step = Decode(unknown);
    EXPECT_EQ(step.Status, DecodeStatus::Ok);
    EXPECT_EQ(step.Ints[0], 0);
    // The id follows directly on the unknown tag. Had the decoder skipped a value as well, the id
    // would be wrong and the length would not come out at all 10 bytes.
    EXPECT_EQ(step.Id, 1);
    EXPECT_EQ(step.Length, unknown.size());
}

TEST(ScriptDecoder, VariableNumberingByLetter) {
    // The letter of the operand decides the slot: $1 is "12" for an N operand but "7" for R and S.
    // $0 yields 0 or an empty text for all three.
    const Frame frame({"7", "12", "hello"});
    const struct {
        const char* source;
        int number;
        float real;
        const char* text;
    } cases[] = {
        {"SetPosX $1 @1/2", 12, 0, ""},                                   // N: slot n
        {"SetPosX $2 @1/2", 0, 0, ""},                                    // N: n must stay below the count
        {"SetPosX $0 @1/2", 0, 0, ""},    {"Zoom $1 @1/2", 0, 7.0f, ""},  // R: slot n - 1
        {"Zoom $3 @1/2", 0, 0, ""},                                       // "hello" reads as 0
        {"Ident $1 @1/2", 0, 0, "7"},                                     // S: slot n - 1
        {"Ident $3 @1/2", 0, 0, "hello"}, {"Ident $4 @1/2", 0, 0, ""},   {"Ident $0 @1/2", 0, 0, ""},
    };
    for (const auto& c : cases) {
        const DecodedInstruction in = Decode(Assemble(c.source), frame);
        ASSERT_EQ(in.Status, DecodeStatus::Ok) << c.source;
        EXPECT_EQ(in.Ints[0], c.number) << c.source;
        EXPECT_FLOAT_EQ(in.Reals[0], c.real) << c.source;
        EXPECT_EQ(in.Text, c.text) << c.source;
        EXPECT_EQ(in.OperandText, "") << "variables add nothing to the trace text";
    }
    // A number is cut to 16 bits.
    EXPECT_EQ(Decode(Assemble("SetPosX $1 @1/2"), Frame({"", "65537"})).Ints[0], 1);
}

TEST(ScriptDecoder, EveryReadIsBoundedByTheScript) {
    const std::vector<uint8_t> whole = Assemble("Bmp \"CAR\",10,20 @100/2");
    // The cuts start at 2 because a single byte is not even a whole opcode and has a status of its
    // own, checked below.
    for (size_t cut = 2; cut < whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        const DecodedInstruction in = Decode(part);
        EXPECT_EQ(in.Status, DecodeStatus::Truncated) << cut;
        // Opcode 0 keeps a caller from running an instruction of which only part was read.
        EXPECT_EQ(in.Opcode, 0);
        EXPECT_EQ(in.Length, cut) << "the cursor goes to the end";
    }
    EXPECT_EQ(Decode({}).Status, DecodeStatus::End);
    const DecodedInstruction single = Decode({0x05});
    EXPECT_EQ(single.Status, DecodeStatus::InvalidOpcode);
    // The length is never more than what is there: one byte here, and two for the unknown opcode
    // below, so the cursor moves on without leaving the script.
    EXPECT_EQ(single.Length, 1u);
    const DecodedInstruction unknown = Decode({88, 0, 0, 0});
    EXPECT_EQ(unknown.Status, DecodeStatus::InvalidOpcode);
    EXPECT_EQ(unknown.Length, 2u);
    EXPECT_EQ(Decode({0x13, 0x04}).Status, DecodeStatus::InvalidOpcode) << "1043 is no keyword";
    // A text that runs to the end of the script ends there.
    const std::vector<uint8_t> open = {57, 0, 0xff, 0xff, 7, 0, 'P', 'I', 'C'};
    const DecodedInstruction display = Decode(open);
    EXPECT_EQ(display.Status, DecodeStatus::Ok);
    EXPECT_EQ(display.Text, "PIC");
    // A long text is cut at the capacity and read past.
    std::vector<uint8_t> longText = {57, 0, 0xff, 0xff, 7, 0};
    // The text is 100 characters over the capacity. The result keeps just the capacity, but the
    // length covers the whole text and its terminator, otherwise the next instruction would start
    // in the middle of the text.
    longText.insert(longText.end(), TextOperandCapacity + 100, 'x');
    longText.push_back(0);
    const DecodedInstruction cut = Decode(longText);
    EXPECT_EQ(cut.Text.size(), TextOperandCapacity);
    EXPECT_EQ(cut.Length, longText.size());
}

TEST(ScriptDecoder, SignatureTables) {
    EXPECT_EQ(OperandCount(""), 0);
    EXPECT_EQ(OperandCount("S,N,N"), 3);
    // Counting stops at the closing bracket, so the N behind it is left out and the result is 2.
    EXPECT_EQ(OperandCount("N,N)ignored,N"), 2);
    EXPECT_STREQ(SignatureOf(1017), "N,N,N,N");
    // An unknown opcode has no signature and gives null, which a caller must test for before
    // counting operands.
    EXPECT_EQ(SignatureOf(88), nullptr);
    EXPECT_STREQ(InstructionName(86), "ReadMetrixValue");
    EXPECT_TRUE(IsNoObjectOpcode(87));
    // 86 and 87 are neighbours on either side of the rule: 86 names an object, 87 does not.
    EXPECT_FALSE(IsNoObjectOpcode(86));
}

}  // namespace
