/*
 * Checks the arithmetic that moves a run between questions and steps: what follows an answer, how
 * a step begins and ends, how a random group picks a step and how Prev goes back. Question counts
 * and random draws are passed in as functions, so the fixture replaces step files and chance with
 * fixed values. Question numbers the page last presented, so 0 means that the first is still to
 * come.
 */
#include "app/run_steps.h"

#include <gtest/gtest.h>

namespace {

struct StepsFixture : ::testing::Test {
    UserRecord user = BlankUserRecord();
    UserLog log;
    // Steps 1 and 2 have four questions each; -1 says that there is no such step.
    StepCounter fourQuestions = [](int32_t step) { return step <= 2 ? 4 : -1; };
    StepDraw first = [](int) { return 0; };
};

TEST_F(StepsFixture, NextAdvanceFollowsTriesAndCount) {
    log.SetStepQuestionCount(1, 5);
    user.TriesLeft = -1;
    user.Question = 0;
    EXPECT_EQ(NextAdvance(user, log), Advance::NextInStep);
    user.Question = 5;
    EXPECT_EQ(NextAdvance(user, log), Advance::StepFinished);
    // A count of 0 marks a step whose questions are not yet known, so it has to be begun first.
    log.SetStepQuestionCount(1, 0);
    user.Question = 0;
    EXPECT_EQ(NextAdvance(user, log), Advance::FirstOfStep);
    // Evaluate= 2: after two scored questions the step ends.
    log.SetStepQuestionCount(1, 5);
    user.Question = 2;
    user.TriesLeft = 0;
    EXPECT_EQ(NextAdvance(user, log), Advance::StepFinished);
}

TEST_F(StepsFixture, BeginStepSetsTriesAndTotals) {
    user.Step = 1;
    user.QuestionTotal = 0;
    ASSERT_TRUE(BeginStep(user, log, 0, false, fourQuestions));
    EXPECT_EQ(user.TriesLeft, -1);
    EXPECT_EQ(user.Question, 1);
    EXPECT_EQ(user.QuestionTotal, 4);
    EXPECT_EQ(user.StepBase, 0);
    // Step 3 does not exist, so the call fails and must leave Question at 0.
    user.Step = 3;
    user.Question = 0;
    EXPECT_FALSE(BeginStep(user, log, 2, false, fourQuestions));
    EXPECT_EQ(user.Question, 0);
}

TEST_F(StepsFixture, RandomGroupPicksAnUnfinishedStep) {
    log.SetStepFinished(1, true);
    // 1-2 applies to step 2 (1 <= 2 <= 3); step 1 is done, so step 2 is chosen.
    StepChoice c = ChooseRandomStep("junk;1-2", 2, log, first);
    EXPECT_TRUE(c.GroupApplied);
    EXPECT_TRUE(c.Jumped);
    EXPECT_EQ(c.Step, 2);
    log.SetStepFinished(2, true);
    c = ChooseRandomStep("1-2", 2, log, first);
    // With both steps of the group finished there is nothing to draw, so the run goes to the step
    // after the group, 2 + 1 = 3, without a jump.
    EXPECT_FALSE(c.Jumped);
    EXPECT_EQ(c.Step, 3);
    c = ChooseRandomStep("5-6;", 2, log, first);
    EXPECT_FALSE(c.GroupApplied);
    EXPECT_EQ(c.Step, 2);
    // Steps the record cannot hold count as finished.
    c = ChooseRandomStep("3-9", 4, log, [](int) { return 2; });
    EXPECT_EQ(c.Step, 10);
}

TEST_F(StepsFixture, FinishStepWithoutGroupsMovesOn) {
    user.Step = 1;
    bool jumped = false;
    FinishStep(user, log, "", jumped, first, fourQuestions);
    EXPECT_EQ(user.Step, 2);
    EXPECT_TRUE(log.StepFinished(1));
    EXPECT_FALSE(jumped);
}

TEST_F(StepsFixture, FinishStepThroughAGroupRecounts) {
    user.Step = 1;
    // A deliberately wrong total: the jump must count again, 4 + 4 = 8, with the 4 questions of
    // step 1 as the base of step 2.
    user.QuestionTotal = 99;
    bool jumped = false;
    FinishStep(user, log, "1-2", jumped, first, fourQuestions);
    EXPECT_EQ(user.Step, 2);
    EXPECT_TRUE(jumped);
    EXPECT_EQ(user.QuestionTotal, 8);
    EXPECT_EQ(user.StepBase, 4);
}

TEST_F(StepsFixture, StepBackPassesOverUnscoredQuestions) {
    user.Step = user.FirstStep = 1;
    log.SetStepQuestionCount(1, 5);
    log.Points[0] = 3;
    // Prev on question 2: the first question is presented again.
    user.Question = 2;
    StepBack(user, log, 2);
    EXPECT_EQ(user.Question, 0);
    // Prev on question 4 with questions 2 and 3 never scored.
    user.Question = 4;
    // Two back from 4 is 2, but that question has no score, so the counter drops to 1, which has 3
    // points. Question 2 is then presented next.
    StepBack(user, log, 2);
    EXPECT_EQ(user.Question, 1);
    // Prev on the first question stays at the start of the blocks.
    user.Question = 1;
    StepBack(user, log, 2);
    EXPECT_EQ(user.Question, 0);
    user.Question = 0;
    StepBack(user, log, 1);
    EXPECT_EQ(user.Question, 0);
}

TEST_F(StepsFixture, StepBackLeavesTheStep) {
    user.FirstStep = 1;
    user.Step = 2;
    user.Question = 1;
    log.SetStepQuestionCount(1, 3);
    log.SetStepQuestionCount(2, 4);
    // A 0 counts as scored, so no question is passed over. Two back from question 1 is one short
    // of the start of step 2, which gives 3 - 1 = 2 in step 1.
    log.Points.fill(0);
    StepBack(user, log, 2);
    EXPECT_EQ(user.Step, 1);
    EXPECT_EQ(user.Question, 2);
    EXPECT_EQ(user.StepBase, 0);
    EXPECT_EQ(user.QuestionTotal, 3);
}

}  // namespace
