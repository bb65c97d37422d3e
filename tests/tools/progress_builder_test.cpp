// orv-progress's files are the program's own: the run reads the score file back and the
// engine restores the saved scene's records.
#include "tools/users/progress_builder.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/scene_context_codec.h"
#include "records/user_log.h"
#include "support/temp_folder.h"

namespace {

// Parses one description holding both a score and a scene, then hands the resulting bytes to the
// code that consumes them: UserLog reads the score from disk and the context codec decodes the
// scene record from memory. The values are compared with those in the description, so the writer
// and the readers must agree on sizes, field order and encoding.
TEST(ProgressBuilder, TheRunReadsTheScoreFileAndTheEngineTheScene) {
    progress::ProgressFiles files;
    const progress::ReadResult read = progress::ReadDescription("score SCO.001 2 1 -1 0\n"
                                                                "question 10 10 24 1 3\n"
                                                                "question -1 0 0 0 0\n"
                                                                "question 5 20 3 2 3\n"
                                                                "scene CTX/CTX.001\n"
                                                                "bmp 104 VALVE 280 318 64 48\n",
                                                                files);
    ASSERT_TRUE(read.ok) << read.line << ": " << read.error;
    EXPECT_EQ(files.scorePath, "SCO.001");
    EXPECT_EQ(files.scenePath, "CTX/CTX.001");

    const orv_test::TempFolder folder;
    folder.Write("SCO.001", files.score);
    UserLog log;
    ASSERT_TRUE(log.ReadScore(folder.Win("SCO.001"), 3));
    EXPECT_EQ(files.score.size(), UserLog::ScoreFileSize(3));
    // The score line's 2 and 1 are the questions of each step, and their sum is the 3 passed to
    // ReadScore; its -1 and 0 mark step 1 finished and step 2 not.
    EXPECT_EQ(log.StepQuestionCount(1), 2);
    EXPECT_EQ(log.StepQuestionCount(2), 1);
    EXPECT_TRUE(log.StepFinished(1));
    EXPECT_FALSE(log.StepFinished(2));
    const struct {
        const QuestionBlock& block;
        // One field across the three questions, so each row is a column of the question lines:
        // Points is 10, -1, 5. Reserved has no column there and must be zero.
        std::array<int32_t, 3> values;
    } blocks[] = {
        {log.Points, {10, -1, 5}}, {log.MaxPoints, {10, 0, 20}}, {log.Reserved, {0, 0, 0}},
        {log.Seconds, {24, 0, 3}}, {log.Views, {1, 0, 2}},       {log.States, {3, 0, 3}},
    };
    for (const auto& b : blocks) EXPECT_EQ((std::array{b.block[0], b.block[1], b.block[2]}), b.values);

    ASSERT_EQ(files.scene.size(), ContextRecordSize);
    Data record = DecodeContextRecord(
        ConstContextRecordBytes(reinterpret_cast<const uint8_t*>(files.scene.data()), ContextRecordSize));
    EXPECT_TRUE(SanitizeContextRecord(record));
    EXPECT_EQ(record.Id, 104);
    EXPECT_EQ(record.Kind, KindBmp);
    // The description gives just VALVE; the folder and extension are added.
    EXPECT_STREQ(record.BitmapName, "BMP\\VALVE.BMP");
    EXPECT_EQ((std::array{record.X, record.Y, record.Width, record.Height}), (std::array{280, 318, 64, 48}));
    EXPECT_EQ(record.Visible, 1);
}

}  // namespace
