#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/lde/lde_assembler.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

std::vector<uint8_t> Assembled(const std::string& source) {
    const lde::AssembleResult result = lde::Assemble(source);
    EXPECT_TRUE(result.Ok) << "line " << result.ErrorLine << ": " << result.Error;
    return result.Bytes;
}

TEST(LdeAssembler, CompiledFormOfTheExamples) {
    EXPECT_EQ(Assembled("Bmp \"CAR\",10,20 @100/2"),
              Bytes({0x00, 0x00, 0xff, 0xff, 0x07, 0x00, 0x43, 0x41, 0x52, 0x00, 0x05,
                     0x00, 0x0a, 0x00, 0x05, 0x00, 0x14, 0x00, 0x64, 0x00, 0x02, 0x00}));
    EXPECT_EQ(Assembled("Numline 5"), Bytes({0xfa, 0x03, 0x05, 0x00}));
    EXPECT_EQ(Assembled("DialogBox \"Go?\",YESNO -> 0"),
              Bytes({0x4b, 0x00, 0x00, 0x00, 0x07, 0x00, 0x47, 0x6f, 0x3f, 0x00, 0x05, 0x00, 0x01, 0x00}));
}

TEST(LdeAssembler, OperandKindsAndSignatureChoice) {
    // A real, a variable reference, a negative number; Mask with one operand is opcode 51,
    // with two 52; a name is matched whatever its case.
    EXPECT_EQ(Assembled("Zoom 1.5 @7/2"), Bytes({40, 0, 0xff, 0xff, 6, 0, 0x00, 0x00, 0xc0, 0x3f, 7, 0, 2, 0}));
    EXPECT_EQ(Assembled("SetPos $3,-2 @7/2"), Bytes({32, 0, 0xff, 0xff, 4, 0, 3, 0, 5, 0, 0xfe, 0xff, 7, 0, 2, 0}));
    EXPECT_EQ(Assembled("mask 4 @1/2"), Bytes({51, 0, 0xff, 0xff, 5, 0, 4, 0, 1, 0, 2, 0}));
    EXPECT_EQ(Assembled("Mask \"F\",4 @1/2")[0], 52);
    EXPECT_EQ(Assembled("Play \"BEEP\",LOOP"), Bytes({72, 0, 0xff, 0xff, 7, 0, 'B', 'E', 'E', 'P', 0, 5, 0, 2, 0}));
    EXPECT_EQ(Assembled("Color RED @1/2"), Bytes({44, 0, 0xff, 0xff, 5, 0, 3, 0, 1, 0, 2, 0}));
    // An integer for an R operand becomes a real.
    EXPECT_EQ(Assembled("Zoom 2 @7/2"), Bytes({40, 0, 0xff, 0xff, 6, 0, 0x00, 0x00, 0x00, 0x40, 7, 0, 2, 0}));
}

TEST(LdeAssembler, LabelsCommentsAndKeywords) {
    const std::vector<uint8_t> bytes = Assembled("# a loop\n"
                                                 "top:\n"
                                                 "Loop 3, done   # count, exit\n"
                                                 "If 401, \"yes\", top\n"
                                                 "EndLoop top\n"
                                                 "done:\n"
                                                 "Sync\n");
    // Loop at 0 (6 bytes), If at 6 (2 + 2 + 4 + 2 = 10 bytes), EndLoop at 16 (4 bytes), Sync at 20.
    EXPECT_EQ(bytes, Bytes({0xf0, 0x03, 3, 0, 20,   0,    0xe8, 0x03, 0x91, 0x01, 'y',  'e',
                            's',  0,    0, 0, 0xf1, 0x03, 0,    0,    73,   0,    0xff, 0xff}));
}

TEST(LdeAssembler, BadLinesAreReportedWithTheirNumber) {
    const struct {
        const char* source;
        int line;
    } cases[] = {
        {"Sync\nFrobnicate 1\n", 2},
        {"Bmp \"A\",1,2\n", 1},            // object command without @id/kind
        {"Sync @1/2\n", 1},                // scene-wide command with an object
        {"Sync\n\nMoveTo 1,2 @1/2\n", 3},  // no MoveTo with two operands
        {"Color PURPLE @1/2\n", 1},        // not a colour
        {"Play \"X\",YESNO\n", 1},         // a dialog kind is no sound mode
        {"SetPosX 40000 @1/2\n", 1},       // outside 16 bits
        {"GoTo nowhere\n", 1},             // unknown label
        {"a:\na:\n", 2},                   // label twice
        {"Display \"open\n", 1},           // unterminated text
        {"Numline 1 -> 2\n", 1},           // keywords have no result
    };
    for (const auto& c : cases) {
        const lde::AssembleResult result = lde::Assemble(c.source);
        EXPECT_FALSE(result.Ok) << c.source;
        EXPECT_EQ(result.ErrorLine, c.line) << c.source;
        EXPECT_FALSE(result.Error.empty()) << c.source;
    }
}

TEST(LdeAssembler, CommandWritesTheFileOrReports) {
    const orv_test::TempFolder folder;
    ASSERT_FALSE(folder.Host().empty());
    folder.Write("good.txt", "Numline 5\n");
    folder.Write("bad.txt", "Numline 5\nNumline\n");
    const std::string tool = ORV_LDE_PATH;
    const std::string good = tool + " " + folder.Host("good.txt") + " " + folder.Host("good.bin");
    EXPECT_EQ(std::system(good.c_str()), 0);
    const std::string written = folder.Read("good.bin");
    const std::vector<uint8_t> bytes(written.begin(), written.end());
    EXPECT_EQ(bytes, Bytes({0xfa, 0x03, 0x05, 0x00}));
    const std::string bad =
        tool + " " + folder.Host("bad.txt") + " " + folder.Host("bad.bin") + " 2>" + folder.Host("err.txt");
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_FALSE(folder.Exists("bad.bin"));
    const std::string message = folder.Read("err.txt");
    EXPECT_NE(message.find(":2:"), std::string::npos) << message;
}

}  // namespace
