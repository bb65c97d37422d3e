/*
 * Checks how one answer is scored, on records in memory with no window or file involved. A test
 * puts a question on offer, sets q.ChosenAnswer and calls ScoreAnswer, then looks in three places:
 * the returned outcome, the running totals in the user record and the per-question blocks of the
 * log. These objects carry over from call to call within a test, so later expectations build on
 * earlier answers; gtest makes a new fixture for each test.
 */
#include "app/run_scoring.h"

#include <gtest/gtest.h>

#include "foundation/options.h"

namespace {

// SetUp stands on question 2 of step 1 with base 0, which is index 0 + 2 - 1 = 1; that is why the
// tests read entry [1] of the log.
struct ScoringFixture : ::testing::Test {
    UserRecord user = BlankUserRecord();
    UserLog log;
    QuestionState q;

    void SetUp() override {
        user.Step = 1;
        user.Question = 2;
        user.StepBase = 0;
        user.QuestionStart = 1000;
        // With -1 no count of tries ends the step; the test on tries sets a real count instead.
        user.TriesLeft = -1;
    }
    // Kind 0 is answered with the buttons, kind 1 in the scene. Points is what can still be earned
    // and shrinks with wrong scene answers, so it starts equal to FullPoints. Reset has to come
    // before the assignments, or it would undo them.
    void Offer(int right, int points, int16_t kind) {
        q.Reset();
        q.RightAnswer = right;
        q.Points = q.FullPoints = points;
        user.QuestionKind = kind;
    }
};

TEST_F(ScoringFixture, RightButtonAnswerOnFirstTry) {
    Offer(3, 10, 0);
    q.ChosenAnswer = 3;
    const AnswerOutcome o = ScoreAnswer(user, log, q, 1012, 0);
    EXPECT_TRUE(o.Right);
    EXPECT_EQ(o.Marked, 3);
    EXPECT_EQ(o.Then, AfterAnswer::EnableNext);
    EXPECT_EQ(log.Points[1], 10);
    EXPECT_EQ(log.MaxPoints[1], 10);
    EXPECT_EQ(log.Seconds[1], 12);
    EXPECT_EQ(log.States[1], 3);
    EXPECT_EQ(user.Score, 10);
    EXPECT_EQ(user.MaxScore, 10);
}

// Scoring a button question twice replaces its Points (0, then 10) but adds to its maximum (10,
// then 20), so the second attempt costs another 10 attainable points.
TEST_F(ScoringFixture, WrongButtonAnswerCountsAgainAfterStepBack) {
    Offer(3, 10, 0);
    q.ChosenAnswer = 1;
    AnswerOutcome o = ScoreAnswer(user, log, q, 1000, 0);
    EXPECT_FALSE(o.Right);
    EXPECT_EQ(o.Marked, 1);
    EXPECT_EQ(log.Points[1], 0);
    EXPECT_EQ(user.Retries, 0);
    q.ChosenAnswer = 3;
    o = ScoreAnswer(user, log, q, 1000, 0);
    EXPECT_EQ(log.Points[1], 10);
    EXPECT_EQ(log.MaxPoints[1], 20);
    EXPECT_EQ(user.MaxScore, 20);
}

// Halving is in whole numbers: 9 becomes 4, then 2, and the right third answer gains those 2. The
// maximum still rises by the full 9, once for all three calls.
TEST_F(ScoringFixture, SceneQuestionHalvedByWrongAnswers) {
    Offer(2, 9, 1);
    q.ChosenAnswer = 1;
    EXPECT_EQ(ScoreAnswer(user, log, q, 1000, 0).Then, AfterAnswer::RetryScene);
    EXPECT_EQ(q.Points, 4);
    EXPECT_EQ(ScoreAnswer(user, log, q, 1000, 0).Marked, 1);
    EXPECT_EQ(q.Points, 2);
    EXPECT_EQ(user.Retries, 2);
    q.ChosenAnswer = 2;
    const AnswerOutcome o = ScoreAnswer(user, log, q, 1000, 0);
    EXPECT_EQ(o.Marked, 2);
    EXPECT_EQ(o.Gained, 2);
    EXPECT_EQ(o.Then, AfterAnswer::NextQuestion);
    // Solving turns kind 1 into 2 and clears the retries, so the next scene question is not taken
    // for a retry.
    EXPECT_EQ(user.QuestionKind, 2);
    EXPECT_EQ(user.Retries, 0);
    EXPECT_EQ(user.MaxScore, 9);
    EXPECT_EQ(log.MaxPoints[1], 9);
    EXPECT_EQ(log.Points[1], 2);
    // A later scene question keeps the solved kind and earns its full points.
    Offer(1, 5, user.QuestionKind);
    q.ChosenAnswer = 1;
    EXPECT_EQ(ScoreAnswer(user, log, q, 1000, 0).Gained, 5);
}

// Three reads against an allowance of 1 leave two over; at 3 points each they would take 6 from
// the 4 on offer, so the gain stops at 0.
TEST_F(ScoringFixture, ReadPenaltyNeverGoesBelowZero) {
    Offer(1, 4, 1);
    q.ReadAllowance = 1;
    q.ReadPenalty = 3;
    q.ChosenAnswer = 1;
    EXPECT_EQ(ScoreAnswer(user, log, q, 1000, 3).Gained, 0);
    EXPECT_EQ(log.Points[1], 0);
}

TEST_F(ScoringFixture, TriesRunDownOnlyWhenScoredAfresh) {
    struct Answer {
        const char* what;
        int16_t kind;
        int chosen;
        int32_t triesLeft;
    };
    const Answer answers[] = {
        {"a wrong scene answer takes a try", 1, 2, 1},
        {"its retry takes none", 1, 2, 1},
        {"nor does the right answer on a retry", 1, 1, 1},
        {"a wrong button answer takes the last", 0, 2, 0},
        {"answered again after Prev, with no try left", 0, 1, 0},
    };
    user.TriesLeft = 2;
    Offer(1, 9, 1);
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        // A new offer is made when the kind changes, so the second and third rows continue the
        // first as retries. The right scene answer leaves kind 2, which makes the fourth row a
        // fresh button question. The last row finds 0 tries and must stay there, as -1 would mean
        // no limit.
        if (a.kind != user.QuestionKind) Offer(1, 9, a.kind);
        q.ChosenAnswer = a.chosen;
        ScoreAnswer(user, log, q, 1000, 0);
        EXPECT_EQ(user.TriesLeft, a.triesLeft);
    }
}

// The index is one past the last block's successor, so the user's totals take the 7 points while
// the log, probed at its last entry, stays untouched.
TEST_F(ScoringFixture, QuestionOutsideTheBlocksTouchesNoBlock) {
    user.StepBase = UserLogQuestions;
    Offer(1, 7, 0);
    q.ChosenAnswer = 1;
    const AnswerOutcome o = ScoreAnswer(user, log, q, 1000, 0);
    EXPECT_EQ(o.Gained, 7);
    EXPECT_EQ(user.Score, 7);
    EXPECT_EQ(log.States[UserLogQuestions - 1], 0);
}

TEST_F(ScoringFixture, HostileRecordNumbersNeitherOverflowNorReachABlock) {
    struct Case {
        const char* what;
        int32_t stepBase, question, questionStart, score, retries;
        int16_t kind;
    };
    // In 32 bits the second row's sum would wrap round to 4, an index inside the blocks. In the
    // third, 1012 less INT32_MIN is 2147484660 seconds, more than an int32 holds.
    const Case cases[] = {
        {"index beyond int32", INT32_MAX, INT32_MAX, 1000, 0, 0, 0},
        {"index below int32, wrapping into the blocks", INT32_MIN, INT32_MIN + 5, 1000, 0, 0, 0},
        {"start far in the past, score at the top", 0, 2, INT32_MIN, INT32_MAX, 0, 0},
        {"wrong scene answer at the top of the retries", 0, 2, 1000, 0, INT32_MAX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserLog fresh;
        user.StepBase = c.stepBase;
        user.Question = c.question;
        user.QuestionStart = c.questionStart;
        user.Score = c.score;
        user.MaxScore = c.score;
        user.Retries = c.retries;
        Offer(1, 7, c.kind);
        q.ChosenAnswer = c.kind == 0 ? 1 : 2;
        ScoreAnswer(user, fresh, q, 1012, 0);
        const int32_t index = QuestionIndex(user);
        EXPECT_TRUE(index == -1 || index == int32_t(int64_t{c.stepBase} + c.question - 1));
        // A total that starts at INT32_MAX has no room for 7 more points, so the check asks that
        // it does not fall; an overflow would show as a negative number.
        EXPECT_GE(user.Score, c.score);
        EXPECT_GE(user.MaxScore, c.score);
        EXPECT_GE(user.Retries, c.retries);
        if (UserLog::IsQuestionIndex(index)) {
            EXPECT_GE(fresh.Seconds[index], 0);
        }
        for (int32_t i = 0; i < UserLogQuestions; ++i) {
            if (i == index) continue;
            EXPECT_EQ(fresh.States[i], 0) << i;
        }
    }
    user.StepBase = INT32_MAX;
    user.Question = INT32_MAX;
    EXPECT_EQ(QuestionIndex(user), -1);
    user.StepBase = 3;
    user.Question = 2;
    EXPECT_EQ(QuestionIndex(user), 4);
}

// Starts from a wrong answer, which does want a line, and then breaks one condition at a time.
// Jumped goes back to 0 before RightAnswer is cleared, so that the last refusal is due to
// RightAnswer alone.
TEST(RunScoringTest, HistoryLineConditions) {
    QuestionState q;
    q.RightAnswer = 2;
    q.ChosenAnswer = 1;
    EXPECT_TRUE(WantsHistoryLine(0, q));
    EXPECT_FALSE(WantsHistoryLine(OPT_AUTO, q));
    EXPECT_FALSE(WantsHistoryLine(OPT_FIXEDRUN, q));
    q.Jumped = 1;
    EXPECT_FALSE(WantsHistoryLine(0, q));
    q.Jumped = 0;
    q.RightAnswer = 0;
    EXPECT_FALSE(WantsHistoryLine(0, q));
}

}  // namespace
