// The makers' shared handling of sources and outputs: a source's text checked as an editor
// may have saved it, numbers read whole, and a failed write named with the system's reason.
// The runtime's own tests (file_replace_test) kill and fail every step of a write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/files.h"
#include "support/temp_folder.h"
#include "tools/common/maker_files.h"
#include "tools/maker_command.h"

namespace {

TEST(MakerFiles, ParseIntegerTakesExactlyTheWholeText) {
    const struct {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"5", true, 5},    {"-5", true, -5},  {"0", true, 0},    {"255", true, 255}, {" 5", false, 0},
        {"+5", false, 0},  {"5 ", false, 0},  {"5x", false, 0},  {"", false, 0},     {"-", false, 0},
        {"--5", false, 0}, {"- 5", false, 0}, {"256", false, 0}, {"\t5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        long long value = 99;
        EXPECT_EQ(maker::ParseInteger(c.text, -255, 255, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// The first line at fault in a source as it was read, and the words that name the fault.
TEST(MakerFiles, ASourceIsReadAsUtf8AndItsFirstFaultNamed) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string utf16 = "UTF-16 (a UTF-16 byte-order mark at its start), as some Windows editors save: the "
                              "makers read UTF-8, so save the file as UTF-8";
    const struct {
        std::string text;
        int line;  // 0: read
        const char* reason;
    } cases[] = {
        {bom + "a\r\nb\n", 0, ""},
        {"a\n\xC2\xA0 \xDF\xBF\n", 0, ""},
        // A second mark is text, which no editor writes there.
        {bom + bom + "a\n", 1, "U+FEFF, a byte-order mark, stands inside the text"},
        // The first line at fault is named, whichever fault it holds.
        {"a\n" + bom + "b\n\xFF\n", 2, "U+FEFF, a byte-order mark"},
        {"a\n\xFF\n" + bom + "\n", 2, "not UTF-8: save the file as UTF-8"},
        // C0 and C1 would only lead overlong forms of ASCII characters.
        {"a\n\xC0\xAF\n", 2, "not UTF-8"},
        {"a\n\xC1\xBF\n", 2, "not UTF-8"},
        // Old Mac line ends make the whole file one line.
        {"G 1 One\rU 1 1 ANNE\r", 1, "a carriage return ends a line alone: the file has old Mac line ends (CR only)"},
        {"a\r\nb\rc\r\n", 2, "old Mac line ends"},
        {"a\rb\n\xFF\n", 1, "old Mac line ends"},
        {"\xFF\xFEG\0 \0" + std::string("1\0\n\0", 4), 1, utf16.c_str()},
        {"\xFE\xFF\0G\0 ", 1, utf16.c_str()},
        {std::string("G\0 \0"
                     "1\0\n\0",
                     8),
         1, "UTF-16 (NUL bytes every other byte)"},
        {std::string("\0G\0 \0"
                     "1",
                     5),
         1, "UTF-16 (NUL bytes every other byte)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::string text = c.text, reason;
        EXPECT_EQ(maker::PrepareUtf8Source(text, reason), c.line);
        if (c.line == 0) {
            EXPECT_EQ(text.rfind(bom, 0), std::string::npos) << "the mark at the start is dropped";
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

// A failed write names the output at fault and the system's reason; the runtime puts every
// old output back (file_replace_test).
TEST(MakerFiles, AFailedWriteNamesTheOutputAndTheSystemsReason) {
    const orv_test::TempFolder folder;
    folder.Write("out/A", "old A");
    folder.Write("out/B/inside", "a folder where the output goes");
    std::string error;
    EXPECT_FALSE(maker::WriteOutputs({{folder.Host("out/A"), "new A"}, {folder.Host("out/B"), "new B"}}, error));
    EXPECT_EQ(error, "cannot write " + folder.Host("out/B") + ": Is a directory");
    EXPECT_EQ(folder.Read("out/A"), "old A");

    rt::SetIoFaultHook([](rt::IoOp op, int) { return op == rt::IoOp::Sync ? EIO : 0; });
    EXPECT_FALSE(maker::WriteOutput(folder.Host("out/A"), "new A", error));
    rt::SetIoFaultHook(nullptr);
    EXPECT_EQ(error, "cannot write " + folder.Host("out/A") + ": Input/output error");
    std::vector<std::string> files = orv_test::FilesBelow(folder.Host("out"));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"A", "B/inside"}));
}

}  // namespace
