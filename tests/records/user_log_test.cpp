/*
 * Checks the score file of a UserLog and the bounds of its in-memory values. A score file holds
 * four step values and then six blocks of n 32-bit numbers; counts outside 1 to 1023 are refused.
 * The tests fill a log with numbers that tell its blocks apart, write it, and compare the bytes or
 * read them into a second log. The last test stops the write at each operation to show that the
 * file is then the old or the new one whole.
 */
#include "records/user_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/record_paths.h"
#include "foundation/bfile.h"
#include "platform/runtime/byte_order.h"
#include "support/kill_at_each_operation.h"
#include "support/temp_folder.h"

namespace {

std::string Int32LE(int32_t value) {
    std::string bytes;
    rt::AppendLe32(bytes, static_cast<uint32_t>(value));
    return bytes;
}

// A log whose entries all differ, so a block stored in the wrong place shows.
void Fill(UserLog& log) {
    log.StepQuestions = {3, 4};
    log.StepDone = {-1, 0};
    // The bases lie 100 apart, so at the same index no two blocks hold the same number, and each
    // entry differs from its neighbours.
    for (int32_t q = 0; q < UserLogQuestions; ++q) {
        log.Points[q] = 100 + q;
        log.MaxPoints[q] = 200 + q;
        log.Reserved[q] = 300 + q;
        log.Seconds[q] = 400 + q;
        log.Views[q] = 500 + q;
        log.States[q] = 600 + q;
    }
}

TEST(UserLogTest, NewLogHasItsInitialValues) {
    UserLog log;
    // The values are joined with OR, so the result is 0 only if each one is 0.
    EXPECT_EQ(log.StepQuestions[0] | log.StepQuestions[1] | log.StepDone[0] | log.StepDone[1], 0);
    for (int32_t q = 0; q < UserLogQuestions; ++q) {
        ASSERT_EQ(log.Points[q], -1);
        ASSERT_EQ(log.MaxPoints[q] | log.Reserved[q] | log.Seconds[q] | log.Views[q] | log.States[q], 0);
    }
    ASSERT_NE(log.ScoreFile, nullptr);
    EXPECT_FALSE(log.ScoreFile->IsOpen);
}

TEST(UserLogTest, StepNumbersOutsideTheRecordAreBounded) {
    UserLog log;
    log.SetStepQuestionCount(1, 5);
    log.SetStepQuestionCount(2, 6);
    log.SetStepFinished(2, true);
    // Steps count from 1, and steps 1 and 2 have a place in the record. Setting one of these four
    // is ignored, while reading it gives 0 questions and finished. Finished is stored as -1, not
    // 1.
    for (int step : {-1, 0, 3, 255}) {
        log.SetStepQuestionCount(step, 99);
        log.SetStepFinished(step, false);
        EXPECT_EQ(log.StepQuestionCount(step), 0) << step;
        EXPECT_TRUE(log.StepFinished(step)) << step;
    }
    EXPECT_EQ(log.StepQuestions[0], 5);
    EXPECT_EQ(log.StepQuestions[1], 6);
    EXPECT_EQ(log.StepDone[0], 0);
    EXPECT_EQ(log.StepDone[1], -1);
    EXPECT_FALSE(log.StepFinished(1));
    EXPECT_TRUE(log.StepFinished(2));
}

TEST(UserLogTest, ScoreFileOfThreeQuestionsIsEightyEightGoldenBytes) {
    orv_test::TempFolder folder;
    UserLog log;
    Fill(log);
    ASSERT_TRUE(log.WriteScore(folder.Win("SCO001.002"), 3));
    EXPECT_FALSE(log.ScoreFile->IsOpen) << "a write holds no file open";

    // Four step values take 16 bytes and six blocks of three take 6 x 3 x 4 = 72, which makes 88.
    // The blocks follow one another whole, not question by question.
    std::string expected = Int32LE(3) + Int32LE(4) + Int32LE(-1) + Int32LE(0);
    for (int32_t base : {100, 200, 300, 400, 500, 600}) {
        for (int32_t q = 0; q < 3; ++q) expected += Int32LE(base + q);
    }
    ASSERT_EQ(expected.size(), 88u);
    EXPECT_EQ(UserLog::ScoreFileSize(3), 88u);
    EXPECT_EQ(folder.Read("SCO001.002"), expected);
}

TEST(UserLogTest, ScoreFileRoundTripStopsAtN) {
    orv_test::TempFolder folder;
    const std::string path = folder.Win("DATA\\SCO001.002");
    UserLog written;
    Fill(written);
    ASSERT_TRUE(written.WriteScore(path, 1023));

    UserLog read;
    ASSERT_TRUE(read.ReadScore(path, 1023));
    EXPECT_EQ(read.StepQuestions, written.StepQuestions);
    EXPECT_EQ(read.StepDone, written.StepDone);
    for (int32_t q = 0; q < 1023; ++q) {
        ASSERT_EQ(read.Points[q], written.Points[q]) << q;
        ASSERT_EQ(read.MaxPoints[q], written.MaxPoints[q]) << q;
        ASSERT_EQ(read.Reserved[q], written.Reserved[q]) << q;
        ASSERT_EQ(read.Seconds[q], written.Seconds[q]) << q;
        ASSERT_EQ(read.Views[q], written.Views[q]) << q;
        ASSERT_EQ(read.States[q], written.States[q]) << q;
    }
    // The writer's log holds 100 + 1023 = 1123 here, so the initial -1 shows that the entry stayed
    // out of the file transfer.
    EXPECT_EQ(read.Points[1023], -1) << "the entry past N is not read";
}

TEST(UserLogTest, CountsOutsideOneToThousandTwentyThreeTransferNothing) {
    orv_test::TempFolder folder;
    const std::string path = folder.Win("SCO001.002");
    UserLog log;
    Fill(log);
    ASSERT_TRUE(log.WriteScore(path, 3));

    for (int32_t n : {0, -1, 1024}) {
        UserLog reader;
        EXPECT_FALSE(reader.ReadScore(path, n)) << n;
        EXPECT_EQ(reader.StepQuestions[0], 0) << n;
        EXPECT_EQ(reader.Points[0], -1) << n;
    }
    // A refused write still empties a file that was there: the old content is gone although
    // nothing new is stored.
    for (int32_t n : {0, 1024}) {
        folder.Write("SCO001.002", "old content");
        EXPECT_FALSE(log.WriteScore(path, n)) << n;
        EXPECT_EQ(folder.Read("SCO001.002"), "") << n;
    }
}

TEST(UserLogTest, ShortOrMissingScoreFileFailsAndLeavesTheBlocks) {
    orv_test::TempFolder folder;
    UserLog source;
    Fill(source);
    ASSERT_TRUE(source.WriteScore(folder.Win("SCO001.002"), 3));
    source.ScoreFile->Close();
    const std::string full = folder.Read("SCO001.002");
    // One byte less than the 88 that three questions need. The log must stay as it was, with no
    // block read halfway.
    folder.Write("SHORT", full.substr(0, 87));

    UserLog log;
    log.Points[0] = 42;
    EXPECT_FALSE(log.ReadScore(folder.Win("SHORT"), 3));
    EXPECT_EQ(log.Points[0], 42);
    EXPECT_EQ(log.StepQuestions[0], 0);

    EXPECT_FALSE(log.ReadScore(folder.Win("MISSING\\SCO009.009"), 3));
    EXPECT_FALSE(std::filesystem::exists(folder.Host("MISSING"))) << "reading creates nothing";
}

TEST(UserLogTest, ScoreAndHistoryFileNames) {
    // Both numbers are padded to three digits: 5 and 12 give SCO005.012.
    EXPECT_EQ(ScoreFilePath("C:\\ORV\\DATA", 5, 12), "C:\\ORV\\DATA\\SCO005.012");
    EXPECT_EQ(HistoryFilePath("C:\\ORV\\GRP", 255, 1), "C:\\ORV\\GRP\\HST255.001");
}

TEST(UserLogTest, ScoreFileKilledAtAnyOperationIsTheOldOrTheNewWhole) {
    orv_test::TempFolder folder;
    const std::string path = folder.Win("SCO001.002");
    UserLog log;
    Fill(log);
    ASSERT_TRUE(log.WriteScore(path, 3));
    const std::string before = folder.Read("SCO001.002");
    // One changed number leaves both versions the same length, so the content has to tell old from
    // new. Writing it to another path gives the expected new content without touching the old
    // file.
    log.Points[0] = 7;
    ASSERT_TRUE(log.WriteScore(folder.Win("EXPECTED"), 3));
    const std::string after = folder.Read("EXPECTED");

    const int runs = orv_test::KillAtEachOperation([&] { log.WriteScore(path, 3); },
                                                   [&](int n, bool completed) {
                                                       SCOPED_TRACE(n);
                                                       const std::string now = folder.Read("SCO001.002");
                                                       EXPECT_TRUE(now == before || now == after);
                                                       // Only the first run must find the old file, since
                                                       // an earlier run may already have put the new one in
                                                       // place.
                                                       if (n == 1) EXPECT_EQ(now, before);
                                                       if (completed) EXPECT_EQ(now, after);
                                                   });
    EXPECT_GE(runs, 3) << "a write and a sync at least";
    EXPECT_FALSE(folder.Exists("SCO001.002.new")) << "the temporary file is gone after the write";
}

}  // namespace
