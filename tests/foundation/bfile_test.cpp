/*
 * Tests TBFile and the ioBFile inside it on real files in a temporary folder. Open turns a mode
 * word into a way of opening the stream, makes missing folders when the file may be created, and
 * heeds the read-only and hidden attributes. The tests then write, seek, read and close, and
 * compare the bytes left on disk. Calls on a file that did not open give 0.
 */
#include "foundation/bfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/history_file.h"
#include "foundation/temp_files_fixture.h"
#include "platform/runtime/files.h"

namespace {

namespace fs = std::filesystem;

class BFileTest : public TempFilesTest {
protected:
    // The provider's callbacks hold this fixture's address, so they must be gone before the
    // fixture is.
    void TearDown() override {
        rt::ResetHiddenProvider();
        TempFilesTest::TearDown();
    }

    void MakeReadOnly(const std::string& relative) {
        fs::permissions(Host(relative), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    // Files the test marks hidden, by host path.
    void InstallHiddenFiles() {
        // The first callback answers whether a path is hidden, the second marks or unmarks it.
        // Both reduce the path to one canonical spelling, so the same file is found however its
        // path was written.
        rt::SetHiddenProvider({
            [this](std::string_view path) { return hidden.count(fs::weakly_canonical(fs::path(path)).string()) > 0; },
            [this](std::string_view path, bool on) {
                const std::string key = fs::weakly_canonical(fs::path(path)).string();
                if (on)
                    hidden.insert(key);
                else
                    hidden.erase(key);
                return true;
            },
        });
    }

    std::set<std::string> hidden;
};

// Moves the position: it starts at 0 and leaves the file at its end. The text is cut to the bytes
// really read.
std::string ReadAll(TBFile& file) {
    std::string out(static_cast<size_t>(file.Size()), '\0');
    file.Seek(0, SEEK_SET);
    out.resize(file.Read(out.data(), out.size(), 1));
    return out;
}

TEST_F(BFileTest, NewBinaryFileBelowMissingFoldersIsCreatedForReadingAndWriting) {
    TBFile file(Win("ONE/TWO/SCORE.DAT"), IOF_BINARY | IOF_TRUNC);
    ASSERT_EQ(file.IsOpen, 1);
    EXPECT_TRUE(fs::is_directory(Host("ONE/TWO")));
    // The mode kept is the one used: the flags asked for, with reading and writing added.
    EXPECT_EQ(file.Mode, 0x93);
    EXPECT_STREQ(file.Name, "SCORE.DAT");
    EXPECT_EQ(std::string(file.Dir), Win("ONE\\TWO"));
    EXPECT_EQ(std::string(file.FullPath), Win("ONE\\TWO\\SCORE.DAT"));
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(file.Write("abc", 3, 1), 1);
    EXPECT_EQ(ReadAll(file), "abc");
}

// A file that must exist is not worth a folder, so a failed open may leave nothing behind. The
// null buffer shows that Read gives up before it touches the memory.
TEST_F(BFileTest, MissingFileMustExistFailsWithoutCreatingFolders) {
    TBFile file(Win("NEW/CONTEXT.DAT"), IOF_BINARY | IOF_KEEP);
    EXPECT_EQ(file.IsOpen, 0);
    EXPECT_FALSE(Exists("NEW"));
    EXPECT_EQ(file.Read(nullptr, 1, 1), 0u);
    EXPECT_EQ(file.Write("x", 1, 1), 0);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(file.Printf("x"), 0);
}

// IOF_TRUNC asks for an empty file, but the attribute wins: the mode shrinks to reading, Write
// gives 0 and the contents stay.
TEST_F(BFileTest, ReadOnlyFileOpensForReadingOnlyWhateverTheModeSays) {
    WriteFile("RO.DAT", "keep");
    MakeReadOnly("RO.DAT");
    TBFile file(Win("RO.DAT"), IOF_BINARY | IOF_TRUNC);
    ASSERT_EQ(file.IsOpen, 1);
    EXPECT_EQ(file.Mode, IOF_BINARY | IOF_READ);
    EXPECT_EQ(file.Write("lost", 4, 1), 0);
    EXPECT_EQ(ReadAll(file), "keep");
    file.Close();
    EXPECT_EQ(ReadFile("RO.DAT"), "keep");
}

TEST_F(BFileTest, HiddenFileIsEmptiedAndStaysHidden) {
    InstallHiddenFiles();
    WriteFile("HID.DAT", "secret");
    hidden.insert(fs::weakly_canonical(Host("HID.DAT")).string());
    TBFile file(Win("HID.DAT"), IOF_BINARY | IOF_TRUNC);
    ASSERT_EQ(file.IsOpen, 1);
    EXPECT_EQ(hidden.size(), 1u);
    EXPECT_EQ(file.Size(), 0);
    // Emptying must also put the position at 0; left at 6, after "secret", it would make the next
    // write start behind a gap.
    EXPECT_EQ(ftell(file.Io->Stream), 0);
    EXPECT_EQ(file.Write("new", 3, 1), 1);
    file.Close();
    EXPECT_EQ(ReadFile("HID.DAT"), "new");
}

TEST_F(BFileTest, HiddenReadOnlyFileKeepsBothAttributes) {
    InstallHiddenFiles();
    WriteFile("HRO.DAT", "data");
    MakeReadOnly("HRO.DAT");
    hidden.insert(fs::weakly_canonical(Host("HRO.DAT")).string());
    TBFile file(Win("HRO.DAT"), IOF_BINARY | IOF_KEEP);
    ASSERT_EQ(file.IsOpen, 1);
    // Asked while the file is open, so an open that lifts an attribute and leaves it off would
    // show here.
    const uint32_t attributes = rt::GetFileAttributes(Win("HRO.DAT"));
    EXPECT_TRUE(attributes & rt::FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & rt::FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ReadAll(file), "data");
}

TEST_F(BFileTest, AppendAndStartEmptyDeletesTheOldFile) {
    WriteFile("HST.TXT", "old line\n");
    TBFile file(Win("HST.TXT"), IOF_APPEND | IOF_TRUNC);
    ASSERT_EQ(file.IsOpen, 1);
    EXPECT_EQ(file.Printf("first\n"), 1);
    // Has no effect on the next write: in append mode the text goes to the end, so "second" does
    // not overwrite "first".
    file.Seek(0, SEEK_SET);
    EXPECT_EQ(file.Printf("second\n"), 1);
    file.Close();
    EXPECT_EQ(ReadFile("HST.TXT"), "first\nsecond\n");
}

TEST_F(BFileTest, PathsThatCannotBeOpened) {
    fs::create_directories(Host("FOLDER"));
    TBFile folder(Win("FOLDER"), IOF_BINARY | IOF_TRUNC);
    EXPECT_EQ(folder.IsOpen, 0);

    std::string longName = Win("DEEP/");
    // Fills the path up to exactly 260 characters. Windows counts the closing zero in its limit of
    // 260, so this is one too many. The open has to fail before it makes the folder DEEP.
    longName += std::string(260 - longName.size() - 4, 'N') + ".DAT";
    ASSERT_EQ(longName.size(), 260u);
    TBFile tooLong(longName, IOF_BINARY | IOF_TRUNC);
    EXPECT_EQ(tooLong.IsOpen, 0);
    EXPECT_FALSE(Exists("DEEP"));
    EXPECT_STREQ(tooLong.FullPath, "");

    // A folder and name that fit their buffers but not the full path together.
    TBFile joined;
    EXPECT_EQ(joined.Open(std::string(200, 'n'), Win(std::string(100, 'd')), IOF_BINARY | IOF_TRUNC, IOF_SHARE_DEFAULT),
              0);
    // A name too long by itself, and then no name at all.
    EXPECT_EQ(joined.Open(std::string(512, 'n'), "", IOF_BINARY | IOF_TRUNC, IOF_SHARE_DEFAULT), 0);
    EXPECT_EQ(joined.Open("", "", IOF_BINARY | IOF_TRUNC, IOF_SHARE_DEFAULT), 0);
}

// An Open that fails still gives up the file held before. Otherwise the Read below would return
// bytes of A.DAT to a caller who asked for another file.
TEST_F(BFileTest, FailedOpenDoesNotLeaveTheEarlierFileOpen) {
    WriteFile("A.DAT", "aaaa");
    TBFile file(Win("A.DAT"), IOF_BINARY | IOF_KEEP);
    ASSERT_EQ(file.IsOpen, 1);
    std::string tooLong(300, 'x');
    EXPECT_EQ(file.Open(tooLong, IOF_BINARY | IOF_KEEP), 0);
    EXPECT_EQ(file.IsOpen, 0);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4, 1), 0u);
    EXPECT_EQ(file.Open(Win("MISSING.DAT"), IOF_BINARY | IOF_KEEP), 0);
    EXPECT_EQ(file.IsOpen, 0);
}

TEST_F(BFileTest, CloseEndsTheStreamOnceAndKeepsTheName) {
    TBFile file(Win("C.DAT"), IOF_BINARY | IOF_TRUNC);
    ASSERT_EQ(file.IsOpen, 1);
    file.Write("zz", 2, 1);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.Close(), 0);
    // IsOpen tells that the open succeeded, not that the stream is still there: it stays 1 after
    // Close, and a second Close gives 0.
    EXPECT_EQ(file.IsOpen, 1);
    EXPECT_STREQ(file.Name, "C.DAT");
    EXPECT_EQ(ReadFile("C.DAT"), "zz");
    EXPECT_EQ(file.Io->Close(), 0);
}

TEST_F(BFileTest, ModeWordSelectsTheRuntimeMode) {
    struct Case {
        int mode;
        bool existsBefore;
        bool opens;
        const char* after;  // contents after writing "X"; null when no file
    };
    // Read the rows in pairs. 0x03 overwrites in place and leaves "Xld", while 0x13 empties first
    // and leaves "X". 0x03 creates a missing file, but 0x22 does not. The last four have neither
    // of the two lowest bits set and do not open.
    const Case cases[] = {
        {0x01, true, true, "old"},     {0x01, false, false, nullptr}, {0x02, true, true, "X"},
        {0x03, false, true, "X"},      {0x03, true, true, "Xld"},     {0x07, true, true, "oldX"},
        {0x22, false, false, nullptr}, {0x23, true, true, "Xld"},     {0x13, true, true, "X"},
        {0x0a, true, true, "oldX"},    {0x2b, true, true, "oldX"},    {0x1a, true, true, "X"},
        {0x3b, true, true, "X"},       {0x00, true, false, "old"},    {0x10, true, false, "old"},
        {0x20, true, false, "old"},    {0x18, true, false, "old"},
    };
    for (const Case& c : cases) {
        // Mode and starting state make up the name, so 0x01 gives M1E and M1N and no case meets
        // the file of another.
        const std::string name = "M" + std::to_string(c.mode) + (c.existsBefore ? "E" : "N");
        if (c.existsBefore) WriteFile(name, "old");
        ioBFile io;
        EXPECT_EQ(io.Open(Win(name), c.mode | IOF_BINARY), c.opens) << std::hex << c.mode;
        // With mode 0x01 the stream is for reading, so this write fails and the file keeps "old".
        if (io.Stream != nullptr) std::fputs("X", io.Stream);
        io.Close();
        if (c.after == nullptr) {
            EXPECT_FALSE(Exists(name)) << std::hex << c.mode;
        } else {
            EXPECT_EQ(ReadFile(name), c.after) << std::hex << c.mode;
        }
    }
}

// The C library wants a seek or flush between reading and writing on one stream; here the caller
// does neither, so TBFile has to see to it. Reading 'a' leaves position 1, Z replaces 'b', and the
// next read gives 'c'.
TEST_F(BFileTest, SwitchingBetweenReadingAndWritingKeepsThePosition) {
    TBFile file(Win("RW.DAT"), IOF_BINARY | IOF_TRUNC);
    ASSERT_EQ(file.IsOpen, 1);
    file.Write("abcd", 4, 1);
    file.Seek(0, SEEK_SET);
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1, 1), 1u);
    EXPECT_EQ(c, 'a');
    file.Write("Z", 1, 1);
    EXPECT_EQ(file.Read(&c, 1, 1), 1u);
    EXPECT_EQ(c, 'c');
    file.Close();
    EXPECT_EQ(ReadFile("RW.DAT"), "aZcd");
}

TEST_F(BFileTest, ReadLineDropsTheDelimiterAndReportsTheLength) {
    struct Case {
        const char* bytes;
        std::vector<std::pair<int, std::string>> reads;
    };
    // The result counts the delimiter, though the text leaves it out: "ab\n" gives 3, a last "cd"
    // without one gives 2. An empty line thus gives 1 and differs from the 0 at the end. A byte
    // 0xFF also ends a read and is consumed, so "b" comes with the next one.
    const Case cases[] = {
        {"ab\ncd", {{3, "ab"}, {2, "cd"}, {0, ""}}},
        {"ab\ncd\n", {{3, "ab"}, {3, "cd"}, {0, ""}}},
        {"\n\n", {{1, ""}, {1, ""}, {0, ""}}},
        {"a\xff"
         "b\n",
         {{1, "a"}, {2, "b"}, {0, ""}}},
        {"", {{0, ""}, {0, ""}}},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        const std::string name = "L" + std::to_string(fileNo++) + ".TXT";
        WriteFile(name, c.bytes);
        TBFile file(Win(name), IOF_BINARY | IOF_KEEP);
        ASSERT_EQ(file.IsOpen, 1);
        for (const auto& [length, text] : c.reads) {
            char buffer[16] = "junk";
            const int got = file.ReadLine(buffer, sizeof buffer, '\n');
            EXPECT_EQ(got, length) << name;
            // At the end of the file only the result counts; the buffer's contents are not
            // checked.
            if (got > 0) {
                EXPECT_EQ(std::string(buffer), text) << name;
            }
        }
    }
}

TEST_F(BFileTest, ReadLineStopsAtTheBufferLength) {
    WriteFile("LONG.TXT", "abcdefgh\n");
    TBFile file(Win("LONG.TXT"), IOF_BINARY | IOF_KEEP);
    // Room for four characters and the closing zero. The eight letters come in two reads of 4
    // without a delimiter, and the newline left over then reads as an empty line with result 1.
    char buffer[5];
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer, '\n'), 4);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer, '\n'), 4);
    EXPECT_STREQ(buffer, "efgh");
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer, '\n'), 1);
    EXPECT_STREQ(buffer, "");
}

TEST_F(BFileTest, SizeKeepsThePosition) {
    WriteFile("TEN.DAT", "0123456789");
    TBFile file(Win("TEN.DAT"), IOF_BINARY | IOF_KEEP);
    char buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 3, 1), 3u);
    // Finding the size must not move the position: three bytes were read before, so the next one
    // is '3'.
    EXPECT_EQ(file.Size(), 10);
    EXPECT_EQ(file.Read(buffer, 1, 1), 1u);
    EXPECT_EQ(buffer[0], '3');
    // The second argument counts items and the third is their size, but the result is in bytes:
    // two items of 2 give 4.
    EXPECT_EQ(file.Read(buffer, 2, 2), 4u);
    EXPECT_EQ(file.Read(buffer, 1, 4), 0u);  // two bytes left: no whole item
}

TEST_F(BFileTest, PrintfWritesLongTextsWhole) {
    TBFile file(Win("P.TXT"), IOF_TRUNC);
    ASSERT_EQ(file.IsOpen, 1);
    // One text of exactly 2048 characters and one well beyond, to show that no length is cut.
    // Printf gives 1 for success, not the number of characters.
    const std::string exact(2048, 'p');
    const std::string longer(5000, 'q');
    EXPECT_EQ(file.Printf("%s", exact.c_str()), 1);
    EXPECT_EQ(file.Printf("%s%d", longer.c_str(), 7), 1);
    file.Close();
    EXPECT_EQ(ReadFile("P.TXT"), exact + longer + "7");
}

TEST_F(BFileTest, ErrorTextNamesTheFailure) {
    WriteFile("E.DAT", "x");
    MakeReadOnly("E.DAT");
    TBFile file(Win("E.DAT"), IOF_BINARY | IOF_KEEP);
    ASSERT_EQ(file.IsOpen, 1);
    EXPECT_STREQ(file.Io->ErrorText(), "");
    ASSERT_EQ(file.Write("y", 1, 1), 0);
    // With a format, the caller's text comes first, then " : ", the system's message and a line
    // end, and ErrorMsg keeps the same text. Without one, the system's message stands alone.
    const std::string text = file.Io->ErrorText("saving %s (%d)", "E.DAT", 3);
    EXPECT_EQ(text, std::string("saving E.DAT (3) : ") + std::strerror(file.Io->ErrorNo) + "\n");
    EXPECT_NE(file.Io->ErrorNo, 0);
    EXPECT_EQ(file.Io->ErrorMsg, text);
    EXPECT_STREQ(file.Io->ErrorText(), std::strerror(file.Io->ErrorNo));

    ioBFile closed;
    EXPECT_STREQ(closed.ErrorText(), std::strerror(EBADF));
    // The caller's part is cut at 1024 characters, so the reason still follows it.
    const std::string bounded = closed.ErrorText("%s", std::string(3000, 'b').c_str());
    EXPECT_EQ(bounded, std::string(1024, 'b') + " : " + std::strerror(EBADF) + "\n");
}

// HistoryFile is a global object that starts closed, so printing to it before the first Open gives
// 0 and does no harm. Opening it makes the folder G1 as for any other file.
TEST_F(BFileTest, HistoryFileStartsEmptyAndOpensLikeAnyFile) {
    EXPECT_EQ(HistoryFile.IsOpen, 0);
    EXPECT_EQ(HistoryFile.Printf("x"), 0);
    ASSERT_EQ(HistoryFile.Open(Win("G1/HST001.001"), IOF_TRUNC), 1);
    EXPECT_EQ(HistoryFile.Printf("#F%d E%d\n", 1, 2), 1);
    EXPECT_EQ(HistoryFile.Close(), 1);
    EXPECT_EQ(ReadFile("G1/HST001.001"), "#F1 E2\n");
}

}  // namespace
