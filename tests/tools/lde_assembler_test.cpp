#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"
#include "tools/maker_command.h"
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

TEST(LdeAssembler, TextEscapes) {
    EXPECT_EQ(Assembled("Display \"A\\\\B\\\"\\n\""), Bytes({57, 0, 0xff, 0xff, 7, 0, 'A', '\\', 'B', '"', '\n', 0}));
}

// The engine shows and names texts in Windows-1252: a UTF-8 text is stored in that set.
TEST(LdeAssembler, TextsAreStoredInWindows1252) {
    EXPECT_EQ(Assembled("Hint \"Jauge \xC3\xA0 \xE2\x82\xAC\" @1/2"),
              Bytes({28, 0, 0xff, 0xff, 7, 0, 'J', 'a', 'u', 'g', 'e', ' ', 0xE0, ' ', 0x80, 0, 1, 0, 2, 0}));
    const lde::AssembleResult refused = lde::Assemble("Sync\nHint \"P \xE2\x89\xA5 2\" @1/2\n");
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.ErrorLine, 2);
    EXPECT_NE(refused.Error.find("(U+2265) is not in Windows-1252"), std::string::npos) << refused.Error;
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
        {"Bmp \"A\",1,2\n", 1},                     // object command without @id/kind
        {"Sync @1/2\n", 1},                         // scene-wide command with an object
        {"Sync\n\nMoveTo 1,2 @1/2\n", 3},           // no MoveTo with two operands
        {"Color PURPLE @1/2\n", 1},                 // not a colour
        {"Play \"X\",YESNO\n", 1},                  // a dialog kind is no sound mode
        {"SetPosX 40000 @1/2\n", 1},                // outside 16 bits
        {"GoTo nowhere\n", 1},                      // unknown label
        {"a:\na:\n", 2},                            // label twice
        {"Display \"open\n", 1},                    // unterminated text
        {"Numline 1 -> 2\n", 1},                    // keywords have no result
        {"Suspend 4x0\n", 1},                       // no number
        {"Zoom 1.0e99 @7/2\n", 1},                  // outside a 32-bit real
        {"Sync\nBmp \"SUB\\ROOM\",0,0 @1/2\n", 2},  // an unknown escape would drop the backslash
    };
    for (const auto& c : cases) {
        const lde::AssembleResult result = lde::Assemble(c.source);
        EXPECT_FALSE(result.Ok) << c.source;
        EXPECT_EQ(result.ErrorLine, c.line) << c.source;
        EXPECT_FALSE(result.Error.empty()) << c.source;
    }
}

// The command: "SOURCE:LINE: reason" and no file for a refused script, the compiled script in
// a folder it makes for a good one.
TEST(LdeAssembler, CommandTable) {
    const struct {
        const char* source;
        int line;  // 0: accepted
        const char* error;
    } cases[] = {
        {"Numline 5\n", 0, ""},
        {"Numline 5\nFrobnicate 1\n", 2, "unknown instruction Frobnicate"},
        {"Numline 5\nLoop 3, done\nSync\n", 2, "unknown label done"},
        {"Numline 5\n\nSuspend 4x0\n", 3, "bad operand 4x0"},
        {"SetPosX 40000 @1/2\n", 1, "number 40000 outside 16 bits"},
        {"Numline\n", 1, "Numline takes 1 operand (integer), not 0"},
        // An object kind the engine has not, beside the kinds it has.
        {"Bmp \"ROOM\",0,0 @10/7\n", 1,
         "object kind 7 is none of the kinds: 0 background, 1 panel, 2 picture, 3 clip, 4 variable"},
        {"Hide @10/-1\n", 1, "object kind -1 is none of the kinds"},
        {"Bmp \"ROOM\",0,0 @10/2\nHide @3518/0\nHide @450/1\nAvi \"LEAK\",0,0 @20/3\n", 0, ""},
        {"Hide @10/4\n", 0, ""},
        {"Hide @10/5\n", 1, "object kind 5 is none of the kinds"},
        // An id outside 16 bits, beside the ends of the range.
        {"Hide @40000/2\n", 1, "object id 40000 is outside -32768..32767"},
        {"Hide @32767/2\nHide @-32768/2\n", 0, ""},
        // A word where a number goes is taken for a label; when the script has none, the
        // number is what was missing.
        {"Numline 5\nSuspend abc\n", 2, "Suspend takes an integer as operand 1, and abc is no label of this script"},
        {"Suspend 20\n", 0, ""},
        {"abc:\nSuspend abc\n", 0, ""},
        // A wrong operand count names the forms the command has.
        {"Bmp \"ROOM\",0 @10/2\n", 1, "Bmp takes 3 operands (text, integer, integer), not 2"},
        {"Avi \"LEAK\",0 @20/3\n", 1,
         "Avi takes 3 operands (text, integer, integer) or 4 operands (text, integer, integer, constant), not 2"},
        {"Sync 1\n", 1, "Sync takes no operands, not 1"},
        {"If 200, \"FR\"\n", 1, "If takes 3 operands (integer, text, integer), not 2"},
        {"; the room\nNumline 5\n", 1, "\"; the room\" is no instruction: a comment begins with '#', not ';'"},
        // The program asks for a file by the Windows-1252 bytes of its name; a shown text
        // may hold any of them.
        {"Bmp \"ACCUMUL\xC3\x89\",0,0 @10/2\n", 1,
         "the picture name \"ACCUMUL\xC3\x89\" is not plain ASCII: the program would never find a file of this name"},
        {"Sync\nPlay \"BIP\xC3\x89\",ASYNC\n", 2, "the sound name \"BIP\xC3\x89\" is not plain ASCII"},
        {"Avi \"FUIT\xC3\x89\",0,0 @20/3\n", 1, "the clip name"},
        {"Call \"SC\xC3\x88NE\"\n", 1, "the script name"},
        {"Tag \"VANNE_\xC3\x89\" @10/2\n", 1, "the catalogue name"},
        {"Hint \"Accumul\xC3\xA9\" @10/2\n", 0, ""},
    };
    const orv_test::TempFolder folder;
    ASSERT_FALSE(folder.Host().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        folder.Write("script.lde", c.source);
        const orv_test::MakerRun run = orv_test::RunMaker(
            ORV_LDE_PATH, {folder.Host("script.lde"), folder.Host("out/LDE/SCRIPT")}, folder.Host("stderr.txt"));
        if (c.line == 0) {
            EXPECT_EQ(run.rc, 0) << run.err;
            const std::string written = folder.Read("out/LDE/SCRIPT");
            if (std::string_view(c.source) == "Numline 5\n")
                EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), Bytes({0xfa, 0x03, 0x05, 0x00}));
            else
                EXPECT_FALSE(written.empty());
        } else {
            EXPECT_EQ(run.rc, 1);
            EXPECT_EQ(run.err.rfind(folder.Host("script.lde") + ":" + std::to_string(c.line) + ": ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            EXPECT_TRUE(orv_test::FilesBelow(folder.Host("out")).empty());
        }
        std::filesystem::remove_all(folder.Host("out"));
    }
}

}  // namespace
