/*
 * Checks the text form of a history line and how such lines reach a file. Expected strings fix the
 * format, then lines are written through an open TBFile and read back from a temporary folder. The
 * last test counts the write operations, so the number of writes per line is fixed as well as the
 * bytes.
 */
#include "app/history_line.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/bfile.h"
#include "platform/runtime/files.h"
#include "support/temp_folder.h"

namespace {

TEST(HistoryLineTest, Format) {
    // An empty Directory still leaves the space after the tag, so the line ends in "N3 " and a
    // newline. RightAnswer 3 and ChosenAnswer 1 come out as "3:1".
    HistoryLine line{.F = 7, .Step = 1, .Question = 2, .RightAnswer = 3, .ChosenAnswer = 1, .Tag = 3, .Directory = ""};
    EXPECT_EQ(FormatHistoryLine(line), "#F7 E1 Q2 3:1 N3 \n");
    line.F = -12;
    line.Directory = "PRODA";
    EXPECT_EQ(FormatHistoryLine(line), "#F-12 E1 Q2 3:1 N3 PRODA\n");
}

TEST(HistoryLineTest, LinesAppendToTheOpenFile) {
    orv_test::TempFolder folder;
    TBFile file;
    HistoryLine line{.F = 1, .Step = 1, .Question = 1, .RightAnswer = 2, .ChosenAnswer = 2, .Tag = 3, .Directory = "D"};
    EXPECT_FALSE(WriteHistoryLine(file, line)) << "no file open";

    ASSERT_TRUE(file.Open(folder.Win("HST001.001"), IOF_TRUNC));
    ASSERT_TRUE(WriteHistoryLine(file, line));
    line.Question = 2;
    ASSERT_TRUE(WriteHistoryLine(file, line));
    // Flushed per line, so the file is complete while it stays open.
    EXPECT_EQ(folder.Read("HST001.001"), "#F1 E1 Q1 2:2 N3 D\n#F1 E1 Q2 2:2 N3 D\n");
}

TEST(HistoryLineTest, EachLineIsAppendedInOneWrite) {
    orv_test::TempFolder folder;
    folder.Write("HST001.001", "#F1 E1 Q1 2:2 N3 D\n");
    TBFile file;
    ASSERT_TRUE(file.Open(folder.Win("HST001.001"), IOF_APPEND));
    // Longer than any stream buffer: a line cut into two writes could be torn by a kill.
    const std::string directory(20000, 'D');
    const HistoryLine line{
        .F = 1, .Step = 1, .Question = 2, .RightAnswer = 2, .ChosenAnswer = 1, .Directory = directory};
    int writes = 0;
    // Returning 0 lets the operation go ahead, so the hook only counts.
    rt::SetIoFaultHook([&](rt::IoOp op, int) {
        if (op == rt::IoOp::Write) ++writes;
        return 0;
    });
    const bool written = WriteHistoryLine(file, line) && WriteHistoryLine(file, line);
    // The hook refers to the local counter, so it must be gone before the test returns.
    rt::SetIoFaultHook(nullptr);
    EXPECT_TRUE(written);
    EXPECT_EQ(writes, 2);
    const std::string text = FormatHistoryLine(line);
    EXPECT_EQ(folder.Read("HST001.001"), "#F1 E1 Q1 2:2 N3 D\n" + text + text);
}

}  // namespace
