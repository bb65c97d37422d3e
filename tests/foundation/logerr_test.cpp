/*
 * Checks TLogerr, which reads a text file by line and appends trace lines to one. Opening a file
 * records the byte offset of each line in LineStarts and sets CurrentLine to 1. ReadLine with a
 * number goes to that line, with 0 it reads the current one, and both leave CurrentLine on the
 * line after it. Print and WriteLine add to the end of the file and to the index. Most calls
 * report failure by returning 0, which the tests compare directly.
 */
#include "foundation/logerr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/temp_files_fixture.h"

namespace {

// Adds two views of an open log for comparison: the lines still to be read and the offsets in the
// index.
class LogerrTest : public TempFilesTest {
protected:
    // Every line a sequential reader gets, in order.
    static std::vector<std::string> ReadAllLines(TLogerr& log) {
        // Reading starts at the current line and uses up the log: afterwards a read with 0 fails
        // until a line is chosen by number.
        std::vector<std::string> lines;
        std::string line;
        while (log.ReadLine(line, 0)) lines.push_back(line);
        return lines;
    }

    static std::vector<long> Starts(TLogerr& log) {
        // Copies the index without moving the read position.
        std::vector<long> starts;
        for (unsigned i = 0; i < log.LineStarts.Count; ++i) starts.push_back(log.LineStarts.At(i));
        return starts;
    }
};

TEST_F(LogerrTest, IndexesAndReadsLinesInSequence) {
    struct Case {
        const char* bytes;
        std::vector<long> starts;
        std::vector<std::string> lines;
    };
    // There is one start at 0 and one after each line feed. Twelve bytes ending in a line feed
    // therefore give a fourth start at 12 and an empty last line, and an empty file still has one
    // line.
    const Case cases[] = {
        {"one\ntwo\nsix\n", {0, 4, 8, 12}, {"one", "two", "six", ""}},
        {"one\ntwo\nsix", {0, 4, 8}, {"one", "two", "six"}},
        {"", {0}, {""}},
        {"\n\nx\n", {0, 1, 2, 4}, {"", "", "x", ""}},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        const std::string name = "F" + std::to_string(fileNo++) + ".INI";
        WriteFile(name, c.bytes);
        TLogerr log(Win(name), IOF_KEEP, '\n');
        ASSERT_EQ(log.IsOpen, 1) << name;
        EXPECT_EQ(log.CurrentLine, 1u);
        EXPECT_EQ(log.MaxLine, TLogerr::DefaultMaxLine);
        EXPECT_EQ(Starts(log), c.starts) << name;
        EXPECT_EQ(ReadAllLines(log), c.lines) << name;
        char buffer[TLogerr::DefaultMaxLine + 1];
        // All lines have been read, so the next read must report the end.
        EXPECT_EQ(log.ReadLine(buffer, 0), 0);
    }
}

TEST_F(LogerrTest, ReadsByNumberAndGoesOnFromThere) {
    WriteFile("P.DAT", "alpha\nbeta\ngamma\n");
    TLogerr log(Win("P.DAT"), IOF_KEEP, '\n');
    std::vector<char> buffer(log.MaxLine + 1);
    ASSERT_EQ(log.ReadLine(buffer.data(), 2), 1);
    EXPECT_STREQ(buffer.data(), "beta");
    ASSERT_EQ(log.ReadLine(buffer.data(), 0), 1);
    EXPECT_STREQ(buffer.data(), "gamma");
    ASSERT_EQ(log.ReadLine(buffer.data(), 1), 1);
    EXPECT_STREQ(buffer.data(), "alpha");
    EXPECT_EQ(log.CurrentLine, 2u);

    // Lines count from 1, and three line feeds make four lines. Numbers 0 and 5 are refused and
    // leave the position on 2, while 4 is the empty line after the last line feed.
    EXPECT_EQ(log.SeekLine(0), 0);
    EXPECT_EQ(log.SeekLine(5), 0);
    EXPECT_EQ(log.ReadLine(buffer.data(), 5), 0);
    EXPECT_EQ(log.CurrentLine, 2u);
    EXPECT_EQ(log.SeekLine(4), 1);
    ASSERT_EQ(log.ReadLine(buffer.data(), 0), 1);
    EXPECT_STREQ(buffer.data(), "");
}

TEST_F(LogerrTest, LongLinesRaiseTheReadLengthAndReadWhole) {
    const std::string line1500(1500, 'a');
    const std::string line1023(1023, 'b');
    const std::string lastLong(2000, 'c');
    struct Case {
        std::string bytes;
        unsigned maxLine;
        std::vector<std::string> lines;
    };
    // MaxLine grows to the longest line plus one for the terminator: 1500 gives 1501 and 1023
    // gives 1024. The last row shows that a final line without a line feed counts too.
    const Case cases[] = {
        {"x\n" + line1500 + "\nlast", 1501, {"x", line1500, "last"}},
        {line1023 + "\nlast", 1024, {line1023, "last"}},
        {std::string(1023, 'd') + "\n" + line1023 + "\n", 1024, {std::string(1023, 'd'), line1023, ""}},
        {"x\n" + lastLong, 2001, {"x", lastLong}},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        const std::string name = "LONG" + std::to_string(fileNo++) + ".TXT";
        WriteFile(name, c.bytes);
        TLogerr log(Win(name), IOF_KEEP, '\n');
        ASSERT_EQ(log.IsOpen, 1);
        EXPECT_EQ(log.MaxLine, c.maxLine) << name;
        EXPECT_EQ(ReadAllLines(log), c.lines) << name;
    }
}

TEST_F(LogerrTest, ByteFFSplitsALineAsBefore) {
    // The literal is split because c and d would otherwise be read as further hex digits of the
    // escape. The byte FF ends the first line and appears in neither part.
    WriteFile("FF.TXT", "ab\xff"
                        "cd\n");
    TLogerr log(Win("FF.TXT"), IOF_KEEP, '\n');
    std::string line;
    ASSERT_EQ(log.ReadLine(line, 0), 1);
    EXPECT_EQ(line, "ab");
    ASSERT_EQ(log.ReadLine(line, 0), 1);
    EXPECT_EQ(line, "cd");
}

TEST_F(LogerrTest, TextModeReadsWindowsLineEnds) {
    WriteFile("CRLF.INI", "[a]\r\nkey=1\r\n");
    TLogerr log(Win("CRLF.INI"), IOF_KEEP, '\n');
    EXPECT_EQ(ReadAllLines(log), (std::vector<std::string>{"[a]", "key=1", ""}));
    std::string line;
    ASSERT_EQ(log.ReadLine(line, 2), 1);
    EXPECT_EQ(line, "key=1");
}

TEST_F(LogerrTest, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<long> starts;
        std::vector<std::string> lines;
        bool utf16;
    };
    // The lines keep their bytes: a marked file is not read as UTF-8, and UTF-16 gives none.
    const Case cases[] = {
        {"mark and CR LF", "\xEF\xBB\xBFone\r\ntwo\r\n", {3, 8, 13}, {"one", "two", ""}, false},
        {"UTF-8 after the mark", "\xEF\xBB\xBF\x43\x61\x66\xC3\xA9\n", {3, 9}, {"Caf\xC3\xA9", ""}, false},
        {"Windows-1252 after the mark", "\xEF\xBB\xBF\x43\x61\x66\xE9\n", {3, 8}, {"Caf\xE9", ""}, false},
        {"the mark alone", "\xEF\xBB\xBF", {3}, {""}, false},
        {"half a mark", "\xEF\xBB\n", {0, 3}, {"\xEF\xBB", ""}, false},
        {"a mark further on", "a\n\xEF\xBB\xBF\x62", {0, 2}, {"a", "\xEF\xBB\xBF\x62"}, false},
        {"UTF-16", std::string("\xFF\xFEL\0\n\0", 6), {}, {}, true},
        {"UTF-16, big-endian", std::string("\xFE\xFF\0L\0\n", 6), {}, {}, true},
    };
    // Offsets count bytes on disk, so a full mark moves the first start to 3, and "one" with CR LF
    // puts the second at 3 + 5 = 8. Half a mark or a mark further on is ordinary text. A UTF-16
    // file still opens, but with an empty index.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("MARK.INI", c.bytes);
        TLogerr log(Win("MARK.INI"), IOF_KEEP, '\n');
        ASSERT_EQ(log.IsOpen, 1);
        EXPECT_EQ(Starts(log), c.starts);
        EXPECT_EQ(log.Utf16, c.utf16);
        EXPECT_EQ(ReadAllLines(log), c.lines);
        std::string first;
        ASSERT_EQ(log.ReadLine(first, 1), c.lines.empty() ? 0 : 1);
        if (!c.lines.empty()) {
            EXPECT_EQ(first, c.lines[0]);
        }
    }
}

TEST_F(LogerrTest, UnopenedLogWritesNothing) {
    // A log that was never opened refuses each call without touching the buffer length, which
    // stays 0.
    TLogerr unopened;
    EXPECT_EQ(unopened.MaxLine, 0u);
    EXPECT_EQ(unopened.Print("trace %d", 1), 0);
    EXPECT_EQ(unopened.WriteLine("x"), 0);
    char buffer[8];
    EXPECT_EQ(unopened.ReadLine(buffer, 0), 0);
    EXPECT_EQ(unopened.SeekLine(1), 0);

    // Opening with IOF_KEEP must not create the missing folder, unlike the trace log in the next
    // test.
    TLogerr missing(Win("NOPE/PRODUCT.DAT"), IOF_KEEP, '\n');
    EXPECT_EQ(missing.IsOpen, 0);
    EXPECT_EQ(missing.Print("x"), 0);
    EXPECT_FALSE(Exists("NOPE"));
}

TEST_F(LogerrTest, TraceLogCreatesItsFoldersAndFlushesEveryLine) {
    TLogerr log;
    ASSERT_EQ(log.Open(Win("LOG/RUN/TRACE.LOG"), 0x0b, '\n'), 1);
    EXPECT_EQ(log.Print(">>%s %d", "start", 1), 1);
    // The file is read while the log is still open, so the line must already have left the log's
    // buffers.
    EXPECT_EQ(ReadFile("LOG/RUN/TRACE.LOG"), ">>start 1\n");
    // A line feed inside the text becomes a blank, so that one Print stays one line of the file.
    EXPECT_EQ(log.Print("two\nparts"), 1);
    EXPECT_EQ(ReadFile("LOG/RUN/TRACE.LOG"), ">>start 1\ntwo parts\n");
    // The result is 3000 + 1 + 3000 characters long and must be written uncut.
    const std::string wide(3000, 'w');
    EXPECT_EQ(log.Print("%s|%s", wide.c_str(), wide.c_str()), 1);
    EXPECT_EQ(ReadFile("LOG/RUN/TRACE.LOG"), ">>start 1\ntwo parts\n" + wide + "|" + wide + "\n");
}

TEST_F(LogerrTest, ReopenedTraceLogAppendsAndIndexesTheNewLines) {
    WriteFile("TRACE.LOG", "old1\nold2\n");
    TLogerr log(Win("TRACE.LOG"), 0x0b, '\n');
    ASSERT_EQ(log.IsOpen, 1);
    EXPECT_EQ(Starts(log), (std::vector<long>{0, 5, 10}));
    EXPECT_EQ(log.WriteLine("new"), 1);
    EXPECT_EQ(ReadFile("TRACE.LOG"), "old1\nold2\nnew\n");
    // The old file ends in a line feed, so it already has a third, empty line at 10. The new line
    // is indexed at the same offset as number 4.
    EXPECT_EQ(Starts(log), (std::vector<long>{0, 5, 10, 10}));
    std::string line;
    ASSERT_EQ(log.ReadLine(line, 4), 1);
    EXPECT_EQ(line, "new");
    EXPECT_EQ(log.CurrentLine, 5u);
}

TEST_F(LogerrTest, WriteLineReportsAFileThatCannotBeWritten) {
    WriteFile("RO.LOG", "line\n");
    std::filesystem::permissions(Host("RO.LOG"), std::filesystem::perms::owner_read);
    TLogerr log(Win("RO.LOG"), 0x0b, '\n');
    // Opening succeeds on a read-only file, so the failure shows only in the result of WriteLine.
    ASSERT_EQ(log.IsOpen, 1);
    EXPECT_EQ(log.WriteLine("more"), 0);
    EXPECT_EQ(ReadFile("RO.LOG"), "line\n");
}

TEST_F(LogerrTest, OneReaderReadsSeveralFilesInTurn) {
    WriteFile("G/GROUP.INI", "a\nb\nc\n");
    WriteFile("G/U/USER.INI", "z");
    TLogerr reader;
    ASSERT_EQ(reader.Open(Win("G/GROUP.INI"), IOF_KEEP, '\n'), 1);
    EXPECT_EQ(ReadAllLines(reader).size(), 4u);
    ASSERT_EQ(reader.Open("USER.INI", Win("G/U"), IOF_KEEP, '\n'), 1);
    EXPECT_EQ(reader.CurrentLine, 1u);
    EXPECT_EQ(ReadAllLines(reader), (std::vector<std::string>{"z"}));
    EXPECT_EQ(reader.Open(Win("G/NONE.INI"), IOF_KEEP, '\n'), 0);
    // A failed Open drops the lines of the file before it, so a caller cannot go on reading old
    // settings by mistake.
    EXPECT_EQ(reader.LineStarts.Count, 0u);
    EXPECT_EQ(ReadAllLines(reader).size(), 0u);
}

TEST(LogerrReplaceChar, ReplacesEveryOccurrenceInPlace) {
    // The text is changed in place, so it must be a writable array and not a literal.
    char text[] = "a\nb\nc";
    EXPECT_EQ(TLogerr::ReplaceChar(text, '\n', ' '), ' ');
    EXPECT_STREQ(text, "a b c");
}

}  // namespace
