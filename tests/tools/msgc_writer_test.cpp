/*
 * Checks the catalogue writer at two levels: first the library calls that turn source text into
 * messages and messages into catalogue bytes, then the orv-msgc command that joins them. The
 * library tests compare texts, line numbers and byte offsets directly. The command tests run the
 * real program on files in a temporary folder and judge it by exit code, error output and the file
 * written or not written. The layout test pins the bytes by hand, and the command is then held to
 * the library's own output, so a change of format has to pass both.
 */
#include "tools/msgc/msgc_writer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/crypt.h"
#include "platform/runtime/byte_order.h"
#include "support/temp_folder.h"
#include "tools/maker_command.h"

namespace {

// Reads four bytes, lowest first. The caller must keep at + 4 within the string, since nothing
// here checks it; the layout test asserts the total size before its first read for that reason.
uint32_t Le32At(const std::string& bytes, size_t at) { return rt::LoadLe32(&bytes[at]); }

// Each source must give exactly the texts listed, gaps included: #0 and #3 alone give four
// messages, the middle two empty. The line break before the next # line belongs to the source and
// is dropped, but just one, so "x\n\n#1" leaves "x\n". Bytes written as escapes are not converted:
// \xC3\xA9 stays two bytes, while the same character typed as UTF-8 becomes the single byte E9.
TEST(MsgcWriterTest, ParseSourceTable) {
    const struct {
        const char* name;
        std::string source;
        std::vector<std::string> texts;
    } cases[] = {
        {"blocks", "#0\nHello\n#1\nA\nB\n", {"Hello", "A\nB"}},
        {"gaps become empty messages", "#0\nx\n#3\ny", {"x", "", "", "y"}},
        {"blanks after the number", "#0 \t\nx\n", {"x"}},
        {"one line break dropped", "#0\nx\n\n#1\n", {"x\n", ""}},
        // A CR LF source reads as its LF form; a CR the text needs is written \r.
        {"CR LF source", "#0\r\nA\r\nB\r\n#1\r\nC\\r\r\n", {"A\nB", "C\r"}},
        {"a byte-order mark at the start", "\xEF\xBB\xBF#0\nx\n", {"x"}},
        {"UTF-8 becomes cp1252", "#0\ncaf\xC3\xA9 \xE2\x82\xAC\n", {"caf\xE9 \x80"}},
        {"escaped hash line", "#0\n\\#5\n#1\n", {"#5", ""}},
        {"explanation lines are text", "#0\nY120\n## Right\n##No\n", {"Y120\n## Right\n##No"}},
        {"escaped CR survives the break before #N", "#0\nend\\r\n#1\nx\r\n#2\n", {"end\r", "x", ""}},
        {"escaped bytes stay as written", "#0\ncaf\\xC3\\xA9 \xC3\xA9 \\\\n\n", {"caf\xC3\xA9 \xE9 \\n"}},
        {"escapes anywhere in a line", "#0\nMSG\\\\GB and \\#1\n", {"MSG\\GB and #1"}},
        {"blank lines before the first block", "\n\n#0\nz\n", {"z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        msgc::Source source;
        msgc::SourceError error;
        // A fatal check, because the texts of a refused source mean nothing; it ends the whole
        // test, so rows after a refused one are not run.
        ASSERT_TRUE(msgc::ParseSource(c.source, source, error)) << error.line << ": " << error.message;
        EXPECT_EQ(source.texts, c.texts);
    }
}

TEST(MsgcWriterTest, ParseSourceKeepsTheLineOfEachMessage) {
    msgc::Source source;
    msgc::SourceError error;
    ASSERT_TRUE(msgc::ParseSource("\n#0\na\nb\n#2\nc\n", source, error));
    EXPECT_EQ(source.lines, (std::vector<int>{2, 0, 5}));
}

TEST(MsgcWriterTest, ParseSourceRefusesBadInput) {
    const struct {
        std::string source;
        int line;
        const char* error;
    } cases[] = {
        {"#1\na\n#0\nb\n", 3, "message #0 comes after #1: numbers ascend"},
        {"#0\na\n#0\nb\n", 3, "message #0 comes after #0: numbers ascend"},
        {"text first\n#0\nx\n", 1, "text before the first #N line"},
        {"#0\nok\ncaf\xE9\n", 3, "not UTF-8"},
        // A mistyped message start would join the message before it.
        {"#0\na\n# 9\nb\n", 3, "\"# 9\" is no message start"},
        {"#0\na\n#x1\nb\n", 3, "\"#x1\" is no message start"},
        {"#0\na\n#5a\n", 3, "no message start"},
        {"#0\n#\n", 2, "no message start"},
        {"#0\nbad \\q\n", 2, "unknown escape \\q"},
        {"#0\n\\q at the start\n", 2, "unknown escape \\q"},
        {"#0\nshort \\x4\n", 2, "unknown escape \\x"},
        {"#0\nends in \\\n", 2, "unknown escape \\ at the end of the line"},
        {"#0\nok\n#1\nsee\xEF\xBB\xBF\n", 4, "U+FEFF, a byte-order mark, stands inside the text"},
        // The program's text would end at the NUL, and a segment before it stay open.
        {"#0\n%[Warning\\x00%] the valve is open\n", 2, "a text holds no NUL byte"},
        {std::string("#0\n%[Warning\0%] the valve is open\n", 34), 2, "a text holds no NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        msgc::Source source;
        msgc::SourceError error;
        EXPECT_FALSE(msgc::ParseSource(c.source, source, error));
        EXPECT_EQ(error.line, c.line);
        // Rows hold just the telling part of the message, so the wording around it may change
        // without touching the table.
        EXPECT_NE(error.message.find(c.error), std::string::npos) << error.message;
    }
}

// The encoding argument decides, not the look of the bytes. Read as UTF-8, the lone E9 would be
// refused and C3 A9 would shrink to one byte; here all three come through unchanged.
TEST(MsgcWriterTest, Cp1252SourceIsTakenByteForByte) {
    // Bytes that happen to be valid UTF-8 stay as they are.
    msgc::Source source;
    msgc::SourceError error;
    ASSERT_TRUE(msgc::ParseSource("#0\ncaf\xE9 \xC3\xA9\n", source, error, msgc::SourceEncoding::Cp1252));
    EXPECT_EQ(source.texts, std::vector<std::string>{"caf\xE9 \xC3\xA9"});
}

// Two messages, so that the offset table and an empty text can both be checked. Key and modulus
// share the value 1234, but are used apart: the key scrambles the text, the modulus goes into its
// hash.
TEST(MsgcWriterTest, LayoutOfAWrittenCatalogue) {
    msgc::CatalogueSpec spec;
    spec.texts = {"ab", ""};
    spec.key = 1234;
    spec.headerKey = 0;
    spec.modulus = 1234;
    spec.major = 3;
    spec.minor = 2;
    spec.stamp = 0x01020304;
    const std::string bytes = msgc::BuildCatalogue(spec);
    // 24 bytes of header, three offsets of 4 bytes, then "ab" with its NUL and 4-byte hash (7),
    // and the empty text with the same (5): 48 in all.
    ASSERT_EQ(bytes.size(), 24u + 12 + 7 + 5);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 3);
    // The first 32-bit word is shared: minor version in byte 0, major in byte 1, and the header
    // size, 24, in the upper half.
    EXPECT_EQ(Le32At(bytes, 0) >> 16, 24u);
    EXPECT_EQ(Le32At(bytes, 4), 0u);
    EXPECT_EQ(Le32At(bytes, 8), 0x01020304u);
    // Offsets count from the start of the file. The first text follows the table at 24 + 12 = 36,
    // the second at 36 + 7 = 43; the third entry, 48, is where the texts end, so there is one
    // entry more than there are messages.
    EXPECT_EQ(Le32At(bytes, 24), 36u);
    EXPECT_EQ(Le32At(bytes, 28), 43u);
    EXPECT_EQ(Le32At(bytes, 32), 48u);
    EXPECT_EQ(bytes.substr(36, 2), PrepareScrambled("ab", 1234));
    // Scrambling leaves the length as it was: two bytes of text, then a NUL at 38, and the hash
    // right behind it at 39, on no 4-byte boundary. The empty text is just its NUL at 43 and a
    // hash of 0 at 44.
    EXPECT_EQ(bytes[38], '\0');
    EXPECT_EQ(Le32At(bytes, 39), HashText("ab", 1234));
    EXPECT_EQ(Le32At(bytes, 44), 0u);

    // With key and modulus 0 the text is stored as given and its hash field is 0. The field keeps
    // its place, so the texts still end at 48 and the formats start there.
    spec.modulus = 0;
    spec.key = 0;
    spec.formats = std::vector<std::string>{"%d"};
    const std::string plain = msgc::BuildCatalogue(spec);
    EXPECT_EQ(plain.substr(36, 2), "ab");
    EXPECT_EQ(Le32At(plain, 39), 0u);
    EXPECT_EQ(Le32At(plain, 48), 0xFFFF0001u);
    EXPECT_EQ(Le32At(plain, 52), 4u);
    // The explicit length keeps the closing NUL in the comparison. A format is followed by '#',
    // and substr without a length proves that nothing comes after the NUL.
    EXPECT_EQ(plain.substr(56), std::string("%d#\0", 4));
}

TEST(MsgcWriterTest, ParseFormatsOnePerLine) {
    // CR LF ends a line like LF does. An empty line in the middle counts as an empty format, which
    // keeps the later ones at their places, while the line break at the end adds none.
    EXPECT_EQ(msgc::ParseFormats("%d\r\n\n%s %d\n"), (std::vector<std::string>{"%d", "", "%s %d"}));
}

// Runs the built command on files in a temporary folder. The test framework makes a new fixture
// for each test, so files are shared between the runs inside one test but not between tests; a
// test that runs the command several times has to clear old output itself.
class MsgcCommandTest : public testing::Test {
protected:
    void SetUp() override {
        folder = temp.Host();
        // A fatal failure here keeps the test body from running. With an empty folder, paths such
        // as folder + "/src.txt" would point at the root of the file system.
        ASSERT_FALSE(folder.empty());
    }

    // Returns the exit code and the error output. The errors are caught in stderr.txt at the top
    // of the folder, outside the out folder that the table test expects to be empty after a
    // refusal.
    orv_test::MakerRun Run(std::vector<std::string> args) {
        return orv_test::RunMaker(ORV_MSGC_PATH, std::move(args), temp.Host("stderr.txt"));
    }

    // Names are relative to the temporary folder, while the command gets full paths built from
    // folder; both reach the same files.
    void Write(const std::string& name, const std::string& bytes) { temp.Write(name, bytes); }
    std::string Read(const std::string& name) { return temp.Read(name); }

    orv_test::TempFolder temp;
    std::string folder;
};

// Builds the same catalogue twice, through the command and through the library, and compares all
// bytes, so an option that is parsed but not passed on shows up. The A\r\nB in the source must
// arrive as A\nB.
TEST_F(MsgcCommandTest, CommandWritesWhatTheLibraryBuilds) {
    Write("src.txt", "#0\nHello\n#1\nA\r\nB\n");
    Write("fmt.txt", "%d\n%s %d\n");
    ASSERT_EQ(Run({"--key", "1234", "--modulus", "1234", "--formats", folder + "/fmt.txt", folder + "/src.txt",
                   folder + "/OUT.MSG"})
                  .rc,
              0);
    msgc::CatalogueSpec spec;
    spec.texts = {"Hello", "A\nB"};
    // The first run gives no --header-key, so the header must carry the value of --key as well;
    // the second run gives both, 0 and 77, to show that they can differ.
    spec.key = spec.headerKey = 1234;
    spec.modulus = 1234;
    spec.formats = std::vector<std::string>{"%d", "%s %d"};
    EXPECT_EQ(Read("OUT.MSG"), msgc::BuildCatalogue(spec));

    ASSERT_EQ(Run({"--key", "0", "--header-key", "77", "--version", "2.5", "--stamp", "99", folder + "/src.txt",
                   folder + "/PLAIN.MSG"})
                  .rc,
              0);
    spec.key = 0;
    spec.headerKey = 77;
    // The second run leaves out --modulus, and the command then falls back on NumericKey, even
    // with key 0. As spec is reused, each field the second run changes or omits has to be set
    // again here, formats included.
    spec.modulus = NumericKey;
    spec.major = 2;
    spec.minor = 5;
    spec.stamp = 99;
    spec.formats.reset();
    EXPECT_EQ(Read("PLAIN.MSG"), msgc::BuildCatalogue(spec));
}

// COMMON without --stamp gets noon UTC on the 15th of the accepted month: that month and year
// from UTC-12 to UTC+14. A stamp given, and any other catalogue, keep what they are given.
TEST_F(MsgcCommandTest, ACommonCatalogueGetsTheAcceptedStampUnlessOneIsGiven) {
    const time_t stamp = msgc::CommonStamp();
    // The two outermost offsets are enough, as the ones between lie inside them: noon less 12
    // hours is midnight at the start of the 15th, noon plus 14 is 2:00 on the 16th, both well
    // within the month.
    for (const int hours : {-12, 14}) {
        const time_t local = stamp + hours * 3600;
        tm calendar{};
        // Adding the offset first and then splitting the time as UTC gives the calendar of that
        // zone, independent of the zone the test machine is set to.
        ASSERT_NE(gmtime_r(&local, &calendar), nullptr);
        // The fields of tm count years from 1900 and months from 0, hence the additions.
        EXPECT_EQ(calendar.tm_year + 1900, StampYear) << hours;
        EXPECT_EQ(calendar.tm_mon + 1, StampMonth) << hours;
    }
    Write("src.txt", "#0\nx\n");
    // The name is matched whole and in either case: common.msg gets the stamp, COMMONS.MSG does
    // not and keeps 0, the value a catalogue has when no stamp is given.
    const struct {
        const char* output;
        std::vector<std::string> options;
        uint32_t stamp;
    } cases[] = {
        {"COMMON.MSG", {}, msgc::CommonStamp()},
        {"common.msg", {}, msgc::CommonStamp()},
        {"COMMON.MSG", {"--stamp", "5"}, 5},
        {"STEP01.MSG", {}, 0},
        {"COMMONS.MSG", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {folder + "/src.txt", folder + "/out/" + c.output});
        ASSERT_EQ(Run(args).rc, 0);
        // Offset 8 is the stamp field, as the layout test shows.
        EXPECT_EQ(Le32At(Read("out/" + std::string(c.output)), 8), c.stamp);
        // COMMON.MSG is written by two rows; with the folder gone, the stamp read can come just
        // from the run of its own row.
        std::filesystem::remove_all(folder + "/out");
    }
}

TEST_F(MsgcCommandTest, CommandRefusesBadArguments) {
    Write("src.txt", "#0\nx\n");
    // One path where two are needed is a wrong form of the call: exit code 2 and the usage. A bad
    // option value ends with 1 instead.
    const orv_test::MakerRun usage = Run({folder + "/src.txt"});
    EXPECT_EQ(usage.rc, 2);
    EXPECT_NE(usage.err.find("docs/authoring.md"), std::string::npos) << usage.err;
    // Asked for, the usage goes to standard output, and nothing is wrong.
    const orv_test::MakerRun help = orv_test::RunMaker(
        "/bin/sh", {"-c", std::string(ORV_MSGC_PATH) + " --help >" + folder + "/usage.txt"}, temp.Host("stderr.txt"));
    // The shell sends standard output to a file, so whatever remains in err was written to
    // standard error: it must be empty. The same usage text is expected in both cases, just on
    // different streams.
    EXPECT_EQ(help.rc, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(Read("usage.txt"), usage.err);
    // A bad option value: the reason, then the usage.
    const struct {
        // The values are taken strictly. " 5" is refused although the usual C number functions
        // would skip the blank, and --steps is an unknown option, not a longer way to write
        // --step.
        std::vector<std::string> options;
        const char* reason;
    } options[] = {
        {{"--stamp", "abc"}, "orv-msgc: --stamp takes a number from 0 to 4294967295, not \"abc\"\nusage: "},
        {{"--stamp", " 5"}, "orv-msgc: --stamp takes a number from 0 to 4294967295, not \" 5\"\nusage: "},
        {{"--key", "abc"}, "orv-msgc: --key takes a number from 0 to 2147483647, not \"abc\"\nusage: "},
        {{"--version", "3"}, "orv-msgc: --version takes MAJOR.MINOR, two numbers from 0 to 255, not \"3\"\nusage: "},
        {{"--steps"}, "orv-msgc: unknown option --steps\nusage: "},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.reason);
        std::vector<std::string> args = o.options;
        args.insert(args.end(), {folder + "/src.txt", folder + "/O.MSG"});
        const orv_test::MakerRun run = Run(args);
        EXPECT_EQ(run.rc, 1);
        // rfind with position 0 matches at the start or not at all, so the reason has to be the
        // very first output.
        EXPECT_EQ(run.err.rfind(o.reason, 0), 0u) << run.err;
    }
    // The same paths with a good value are accepted, which shows that the refusals above came from
    // the options. The file must go again, or the last check would find it and blame the run with
    // the missing source.
    EXPECT_EQ(Run({"--stamp", "5", folder + "/src.txt", folder + "/O.MSG"}).rc, 0);
    std::filesystem::remove(folder + "/O.MSG");
    const orv_test::MakerRun missing = Run({folder + "/missing.txt", folder + "/O.MSG"});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_NE(missing.err.find("missing.txt: No such file or directory"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "/O.MSG"));
}

// A question in source form: its text, its answers message, its explanations and its context line.
std::string Question(int first, const std::string& answers, const std::string& context) {
    return "#" + std::to_string(first) + "\nWhich?\n#" + std::to_string(first + 1) + "\n" + answers + "\n#" +
           std::to_string(first + 2) + "\n\n## Because.\n#" + std::to_string(first + 3) + "\n" + context + "\n";
}

// Each source is refused with its line and reason, or accepted, as plain catalogue and as
// step catalogue; a refused one leaves no file.
TEST_F(MsgcCommandTest, SourcesAndStepCataloguesTable) {
    // The leading line feed matters: an empty first line marks a list of answers, and any other
    // first line makes the message a scene question.
    const std::string three = "\nInlet\nOutlet\nBypass";
    // A context line that passes the check for three answers; the rows at fault change one part of
    // such a line, so the reason can be tied to that part.
    const std::string good = "K[2100:0200] BR2 PT10 LDEVALVE F2 P0:[-]";
    const struct {
        const char* name;
        // Turns the check of questions and context lines on. The output is named STEP01.MSG in all
        // rows, so it is the option and not the file name that decides: the same bad context line
        // passes without it.
        bool step;
        // Held as std::string because the UTF-16 rows contain NUL bytes and give their length, 12
        // and 10. Their literals are split after the first \0 since a digit right behind it would
        // be read as part of the escape.
        std::string source;
        int line;  // of the error; 0 when the source is accepted
        const char* error;
    } cases[] = {
        {"a blank after #", false, "#0\nQuestion\n# 9\nAnswer\n", 3, "\"# 9\" is no message start"},
        {"a letter after #", false, "#0\nQuestion\n#x1\nAnswer\n", 3, "\"#x1\" is no message start"},
        {"the message start it meant", false, "#0\nQuestion\n#9\nAnswer\n", 0, ""},
        {"an explanation line", false, "#0\nQ\n## A\n", 0, ""},
        {"an unknown escape", false, "#0\nfolder \\q\n", 2, "unknown escape \\q"},
        {"a written backslash", false, "#0\nfolder \\\\q\n", 0, ""},
        {"a good step catalogue", true,
         Question(0, three, good) + Question(4, "", "K[2100:200] BR0 PT0 LDE- F0 P0:[-]"), 0, ""},
        {"an empty context line", true, Question(0, three, ""), 0, ""},
        {"a scene question", true, Question(0, "Scene", "K[2100:0200] BR6 PT20 LDEVALVE F3 P0:[-]"), 0, ""},
        {"the instructor's context line", true, Question(0, three, "K[2100:0200] BR5 PTx LDESHELF F2 P0:[-]"), 12,
         "message #3 (context line of question 1): PT: the points are missing or not a number (3 of the 8"},
        {"BR beyond three answers", true, Question(0, three, "K[2100:0200] BR5 PT1 LDESHELF F2 P0:[-]"), 12,
         "message #3 (context line of question 1): BR5: the question gives 3 answers, so BR is 1 to 3"},
        {"BR0 on answers", true, Question(0, three, "K[2100:0200] BR0 PT1 LDE- F2 P0:[-]"), 12, "message #3"},
        {"another data version", true, Question(0, three, "K[2100:0300] BR1 PT1 LDE- F2 P0:[-]"), 12,
         "message #3 (context line of question 1): K: the data version must be 2100:0200"},
        {"no data version", true, Question(0, three, "BR1 PT1 LDE- F2 P0:[-]"), 12,
         "message #3 (context line of "
         "question 1): K: "},
        {"a script name over 20 characters", true,
         Question(0, three, "K[2100:0200] BR1 PT1 LDEABCDEFGHIJKLMNOPQRSTU F2 P0:[-]"), 12, "): LDE: "},
        {"no document", true, Question(0, three, "K[2100:0200] BR1 PT1 LDE- F2 P0:[]"), 12, "): [...]: "},
        // The program opens the document NAME.PDF: the name goes without its extension, in 23 characters.
        {"the document with its extension", true, Question(0, three, "K[2100:0200] BR1 PT1 LDE- F0 P1:[RELIEF.PDF]"),
         12,
         "message #3 (context line of question 1): [RELIEF.PDF]: the document is named without its extension, "
         "since the program opens NAME.PDF: write [RELIEF]"},
        {"the extension in small letters", true, Question(0, three, "K[2100:0200] BR1 PT1 LDE- F0 P1:[relief.pdf]"), 12,
         "): [relief.pdf]: the document is named without its extension"},
        {"the document by its name", true, Question(0, three, "K[2100:0200] BR1 PT1 LDE- F0 P1:[RELIEF]"), 0, ""},
        {"a document name of 23 characters", true,
         Question(0, three, "K[2100:0200] BR1 PT1 LDE- F0 P1:[ABCDEFGHIJKLMNOPQRSTUVW]"), 0, ""},
        {"a document name of 24 characters", true,
         Question(0, three, "K[2100:0200] BR1 PT1 LDE- F0 P1:[ABCDEFGHIJKLMNOPQRSTUVWX]"), 12,
         "): [...]: the document name is missing, longer than 23 characters"},
        {"negative points", true, Question(0, three, "K[2100:0200] BR1 PT-5 LDE- F2 P0:[-]"), 12, "): PT-5: "},
        {"an answer on an information page", true, Question(0, "", "K[2100:0200] BR1 PT0 LDE- F0 P0:[-]"), 9,
         "): BR1: an information page gives no answer"},
        {"a scene answer beyond six", true, Question(0, "Scene", "K[2100:0200] BR7 PT1 LDE- F0 P0:[-]"), 9, "): BR7: "},
        {"the second question at fault", true,
         Question(0, three, good) + Question(4, three, "K[2100:0200] BR4 PT1 LDE- F2 P0:[-]"), 24,
         "message #7 (context line of question 2): BR4"},
        {"a question short of a message", true, Question(0, three, good) + "#4\nHalf a question\n", 13,
         "messages #4 to #4 make no whole question"},
        {"the check only with --step", false, Question(0, three, "K[2100:0200] BR5 PTx LDE- F2 P0:[-]"), 0, ""},
        // The source as editors save it, read as every maker reads its source.
        {"two byte-order marks at the start", false, "\xEF\xBB\xBF\xEF\xBB\xBF#0\nx\n", 1,
         "U+FEFF, a byte-order mark, stands inside the text"},
        {"U+FEFF before a line that is not UTF-8", false, "#0\nsee\xEF\xBB\xBF\ncaf\xE9\n", 2,
         "U+FEFF, a byte-order mark, stands inside the text"},
        {"a line that is not UTF-8", false, "#0\nsee\ncaf\xE9\n", 3, "save the file as UTF-8"},
        {"UTF-16 with its byte-order mark", false,
         std::string("\xFF\xFE#\0"
                     "0\0\n\0x\0\n\0",
                     12),
         1, "save the file as UTF-8"},
        {"UTF-16 without a byte-order mark", false,
         std::string("#\0"
                     "0\0\n\0x\0\n\0",
                     10),
         1, "UTF-16 (NUL bytes every other byte)"},
        {"a non-breaking space after the number", false, "#0\nx\n#1\xC2\xA0\ny\n", 3,
         "\"#1\" is followed by a non-breaking space (U+00A0), which is no blank"},
        {"a blank after the number", false, "#0\nx\n#1 \ny\n", 0, ""},
        // Characters the program cannot show, beside the ones it can.
        {"a sign outside Windows-1252", false, "#0\nAbove\n#1\nP \xE2\x89\xA5 2 bar\n", 4,
         "\"\xE2\x89\xA5\" (U+2265) is not in Windows-1252"},
        {"an arrow outside Windows-1252", false, "#0\nOpen \xE2\x86\x92 close\n", 2, "(U+2192) is not in Windows-1252"},
        {"the same written as Windows-1252 has it", false, "#0\nP >= 2 bar, 5 \xE2\x82\xAC, caf\xC3\xA9 -> close\n", 0,
         ""},
        // Markup left open, beside markup closed.
        {"a segment not closed", false, "#0\nSee the\n%o%[valve\nnow\n#1\nx\n", 3,
         "message #0: a segment %[ has no closing %]"},
        {"a font name not closed", false, "#0\n%$[DejaVu Serif text\n", 2, "message #0: %$[ has no closing ]"},
        {"an inclusion not closed", false, "#0\nSee %@[GLOSSARY 0\n", 2, "message #0: %@[ has no closing ]"},
        {"markup closed", false, "#0\nSee the\n%$[DejaVu Serif]%o%[valve %r%[now%]%] and %@[GLOSSARY 0]\n", 0, ""},
        // Markup read in the program's order: inclusions, then arguments and conversions,
        // then segments and fonts. Each fault beside its good form.
        {"a font closed only by an inclusion", false, "#0\nThe %$[DejaVu Serif the valve is %@[1] now open.\n", 2,
         "message #0: %$[ has no closing ] of its own"},
        {"a font and an inclusion closed", false, "#0\nThe %$[DejaVu Serif]the valve is %@[1] now open.\n", 0, ""},
        {"%# without its [", false, "#0\nScore 50%#1 of the test, %o%[then bold%] and more\n", 2,
         "message #0: %# begins a conversion"},
        {"% and # apart", false, "#0\nScore 50% #1 of the test, %o%[then bold%] and more\n", 0, ""},
        {"a conversion", false, "#0\nKeep it below %#[UNITS 3].\n", 0, ""},
        {"a conversion without its number", false, "#0\nKeep it below %#[UNITS].\n", 2,
         "%#[UNITS] takes a catalogue name and a message number"},
        {"a number read past an inclusion", false, "#0\nsee %@[3] 2 times\n", 2,
         "reads a number right after %@[3] as the message of a catalogue named \"3]\""},
        {"a word after an inclusion", false, "#0\nsee %@[3] twice\n", 0, ""},
        {"a segment left open inside a closed one", false, "#0\n%[a %[b%] c\n", 2, "a segment %[ has no closing %]"},
        {"nested segments closed", false, "#0\n%[a %[b%] c%]\n", 0, ""},
        {"an open segment after escaped line feeds", false,
         "#0\nfirst\\x0Asecond\\x0Athird\nsee %[the valve\n#1\nnext\n", 3, "a segment %[ has no closing %]"},
        {"a message number too large", false, "#0\na\n#99999999\nb\n", 3,
         "message #99999999 is too large: numbers go up to 1000000"},
        {"a message number in range", false, "#0\na\n#999\nb\n", 0, ""},
        // The text of an inclusion of the same catalogue stands in place when the codes are read,
        // as the program puts it in before it reads them.
        {"an included '%' and the letter after it", false, "#0\nPressure 100%\n#1\n%@[0]ready\n", 4,
         "message #1: the inclusion %@[0] and the text beside it make \"%r\", which the program then reads as a "
         "colour: put a blank between them"},
        {"an included '%' and a blank after it", false, "#0\nPressure 100%\n#1\n%@[0] ready\n", 0, ""},
        {"an included '%' and a digit", false, "#0\nPressure 100%\n#1\n%@[0]1 bar\n", 4,
         "make \"%1\", which the program then reads as argument 1"},
        {"an included '%' and a '#'", false, "#0\nPressure 100%\n#1\n%@[0]# of tests, then %o%[bold%]\n", 4,
         "make \"%#\", which the program then reads as a conversion"},
        {"an empty inclusion between '%' and a letter", false, "#0\n50%%@[5]off\n", 2,
         "the inclusion %@[5] and the text beside it make \"%o\""},
        // A text only the program knows may begin with anything: no '%' right before it.
        {"an included '%' before an argument", false, "#0\nPressure 100%\n#1\n%@[0]%1\n", 4,
         "message #1: a \"%\" right before %1: the program puts that text in first"},
        {"a '%' before an argument", false, "#0\nScore 50%%1\n", 2, "a \"%\" right before %1"},
        {"a '%' and a blank before an argument", false, "#0\nScore 50% %1\n", 0, ""},
        {"a '%' before a conversion", false, "#0\nBelow 50%%#[UNITS 3]\n", 2, "a \"%\" right before %#[UNITS 3]"},
        {"a '%' before another catalogue's message", false, "#0\nFull 100%%@[GLOSSARY 0]\n", 2,
         "a \"%\" right before a message of another catalogue"},
        {"an argument in a font name", false, "#0\n%$[%1]text\n", 2,
         "\"%$[\", a font, holds a text only the program knows"},
        // Inclusions are put in one level deep.
        {"an inclusion in an included text", false, "#0\nGas: %@[1]\n#1\n%@[2] (see the glossary)\n#2\nNitrogen\n", 2,
         "message #0: %@[1] puts in message #1, which holds an inclusion itself (%@[2]): the program puts "
         "inclusions in one level deep"},
        {"each inclusion one level deep", false, "#0\nGas: %@[2]\n#1\n%@[2] (see the glossary)\n#2\nNitrogen\n", 0, ""},
        {"a message including itself", false, "#0\nx\n#1\nsee\n%@[1]\n", 5,
         "message #1: %@[1] includes message #1 itself"},
        {"an included message at fault on its own line", false, "#0\nsee %@[1]\n#1\n%[open\n", 4,
         "message #1: a segment %[ has no closing %]"},
        // Seven answers, beside six.
        {"seven answers", true, Question(0, "\n1\n2\n3\n4\n5\n6\n7", "K[2100:0200] BR1 PT1 LDE- F0 P0:[-]"), 11,
         "message #1 (answers of question 1): 7 answers, but a question shows at most 6"},
        {"a scene question's line and an empty line", true,
         Question(0, "Scene\n", "K[2100:0200] BR1 PT1 LDEVALVE F0 P0:[-]"), 0, ""},
        {"six answers", true, Question(0, "\n1\n2\n3\n4\n5\n6", "K[2100:0200] BR6 PT1 LDE- F0 P0:[-]"), 0, ""},
        // Answers without their empty first line make a scene question, which shows none of them.
        {"answers without their empty first line", true,
         Question(0, "Inlet\nOutlet\nBypass", "K[2100:0200] BR1 PT1 LDEVALVE F0 P0:[-]"), 4,
         "message #1 (answers of question 1): the first line \"Inlet\" is not empty, so this is a scene question"},
    };
    // Runs all rows with the same two paths, so each has to leave the out folder as it found it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("src.txt", c.source);
        std::vector<std::string> args = {folder + "/src.txt", folder + "/out/STEP01.MSG"};
        // The option goes before the two paths, as in the other tests of the command.
        if (c.step) args.insert(args.begin(), "--step");
        const orv_test::MakerRun run = Run(args);
        if (c.line == 0) {
            EXPECT_EQ(run.rc, 0) << run.err;
            EXPECT_TRUE(std::filesystem::exists(folder + "/out/STEP01.MSG"));
        } else {
            EXPECT_EQ(run.rc, 1);
            // The error must open with the source path, the line and a colon, the form that
            // editors can jump to; the reason may stand anywhere after it.
            EXPECT_EQ(run.err.rfind(folder + "/src.txt:" + std::to_string(c.line) + ": ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            // Looks at the whole folder and not just at STEP01.MSG, so a partly written file under
            // another name would be noticed too.
            EXPECT_TRUE(orv_test::FilesBelow(folder + "/out").empty());
        }
        // Accepted and refused rows alternate; a catalogue kept from an accepted row would make
        // the next refused one fail.
        std::filesystem::remove_all(folder + "/out");
    }
}

}  // namespace
