// The training run without a window: the one-step product on disk, the manual clock and a
// seeded generator.
#include "app/training_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/context_line.h"
#include "app/one_step_product_test.h"
#include "app/run_catalogue.h"
#include "foundation/options.h"
#include "isam/isam.h"
#include "platform/runtime/clock.h"
#include "records/record_access.h"
#include "records/record_files.h"

namespace {

// BR2 makes answer 2 the right one, PT10 gives it ten points and F7 ends up in HistoryF, which the
// history line prints.
constexpr const char* ValveLine = "K[2100:200] BR2 PT10 LDE- F7 P0:[-]";
constexpr const char* PressureLine = "K[2100:200] BR2 PT5 LDE- F8 P0:[-]";

class TrainingRunTest : public OneStepProductTest {
protected:
    // A fatal assertion in the base SetUp returns only from that function, so the wrapper is
    // needed to stop here before a run is started on a half-built product.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OneStepProductTest::SetUp());
        ASSERT_TRUE(StartRun(run));
    }

    static int32_t Now() { return static_cast<int32_t>(rt::WallTime()); }

    // User 1 of group 1 read from the file and set up as the window starts a run.
    bool StartRun(TrainingRun& r) {
        r.UserRec = BlankUserRecord();
        if (!ReadUserRecord(*UserFile, r.UserRec)) return false;
        r.Open(0);
        // Only a record in the set-up state starts with a fresh score. In another state the score
        // file must be read back, after Open, and a failure there makes the start fail.
        if (r.UserRec.RunState == RunSetUp)
            r.UserRec.RunState = RunInProgress;
        else if (!r.RestoreScore())
            return false;
        r.SetUpSteps(ConfigText(CfgStart), false, [this](int32_t step) { missingSteps.push_back(step); });
        return true;
    }
    // The next question, presented now with its context line; false when the run is over.
    bool Next(TrainingRun& r, const std::string& contextLine) {
        // The move comes before Take because it starts the question with cleared fields; a context
        // line taken earlier would be lost. The generator returns a number from 0 to n - 1.
        r.MoveOn(
            ConfigText(CfgRandom), 0, [](int n) { return rt::Rand() % n; }, CountStepQuestions);
        // A negative count stands for a step without a catalogue, and IsOver is told whether the
        // step the run has moved to has one.
        if (r.IsOver(CountStepQuestions(r.UserRec.Step) >= 0, false)) return false;
        if (!contextLine.empty()) r.Question.Take(ParseContextLine(contextLine).Fields);
        r.Presented(Now());
        return true;
    }
    AnswerOutcome Choose(int32_t answer, int32_t readCount = 0) {
        // Answer takes the choice from the question state and not as an argument, so it has to be
        // set first.
        run.Question.ChosenAnswer = answer;
        return run.Answer(Now(), readCount);
    }

    TrainingRun run;
    std::vector<int32_t> missingSteps;
};

TEST_F(TrainingRunTest, AnswersAreScoredAndTheRunMovesOnToItsEnd) {
    EXPECT_EQ(run.UserRec.QuestionTotal, 3);
    EXPECT_TRUE(missingSteps.empty());
    ASSERT_TRUE(Next(run, ValveLine));
    EXPECT_EQ(run.UserRec.Question, 1);
    // The log arrays count from 0 while Question counts from 1, so question 1 is entry 0.
    EXPECT_EQ(run.RunLog->Views[0], 1);
    rt::AdvanceClock(12000);
    AnswerOutcome o = Choose(2);
    EXPECT_TRUE(o.Right);
    EXPECT_EQ(o.Gained, 10);
    EXPECT_EQ(o.Then, AfterAnswer::EnableNext);
    EXPECT_EQ(run.RunLog->Points[0], 10);
    // The clock is advanced in milliseconds and the log keeps seconds: 12000 becomes 12.
    EXPECT_EQ(run.RunLog->Seconds[0], 12);

    ASSERT_TRUE(Next(run, PressureLine));
    EXPECT_EQ(run.UserRec.Question, 2);
    EXPECT_EQ(run.Question.ChosenAnswer, 0) << "each question starts afresh";
    EXPECT_EQ(run.Question.HistoryF, 8);
    o = Choose(1);
    EXPECT_FALSE(o.Right);
    EXPECT_EQ(o.Marked, 1);
    EXPECT_EQ(run.RunLog->Points[1], 0);
    EXPECT_EQ(run.UserRec.Score, 10);
    // The maximum grows by the points on offer even for a wrong answer: 10 + 5 = 15, while the
    // score stays at 10.
    EXPECT_EQ(run.UserRec.MaxScore, 15);

    ASSERT_TRUE(Next(run, ""));
    EXPECT_EQ(run.Question.HistoryF, 0);
    EXPECT_EQ(run.Question.RightAnswer, 0);
    // Question 3 was the last of step 1, so this move goes on to step 2 and the run is over.
    EXPECT_FALSE(Next(run, "")) << "step 2 has no catalogue";
    run.Finish();
    EXPECT_EQ(run.UserRec.RunState, RunNone);
    // FirstStep keeps the step the run would go on to, while Step and Question return to the last
    // question presented.
    EXPECT_EQ(run.UserRec.FirstStep, 2);
    EXPECT_EQ(run.UserRec.Step, 1);
    EXPECT_EQ(run.UserRec.Question, 3);
}

TEST_F(TrainingRunTest, SceneAnswersAreHalvedUntilSolvedAndReadsCostPoints) {
    struct Case {
        const char* what;
        int wrongAnswers;
        int32_t readCount, allowance, penalty;
        int32_t gained;
    };
    // Each wrong answer halves the points in whole numbers, 9 to 4 to 2. Reads beyond the
    // allowance are then charged: 5 reads with 3 allowed at 2 each cost 4, leaving 5. In the last
    // row 9 reads at 3 cost 27 against 4 points, and the result stops at 0.
    const Case cases[] = {
        {"right at once", 0, 0, 0, 0, 9},
        {"right after two wrong answers: 9, 4, 2", 2, 0, 0, 0, 2},
        {"reads within the allowance", 0, 2, 3, 4, 9},
        {"two reads beyond the allowance", 0, 5, 3, 2, 5},
        {"a penalty beyond the points gives none", 1, 9, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrainingRun scene;
        ASSERT_TRUE(StartRun(scene));
        ASSERT_TRUE(Next(scene, "K[2100:200] BR2 PT9 LDE- F1 P0:[-]"));
        // Kind 1 makes this a scene question without a scene being loaded. It is set after Next,
        // as are the allowance and the penalty, because the move to a question clears its fields.
        scene.UserRec.QuestionKind = 1;
        scene.Question.ReadAllowance = c.allowance;
        scene.Question.ReadPenalty = c.penalty;
        const int32_t maxBefore = scene.UserRec.MaxScore;
        for (int k = 0; k < c.wrongAnswers; ++k) {
            scene.Question.ChosenAnswer = 1;
            // A wrong scene answer keeps the same question open, so the loop can answer again
            // without calling Next.
            EXPECT_EQ(scene.Answer(Now(), 0).Then, AfterAnswer::RetryScene);
        }
        scene.Question.ChosenAnswer = 2;
        const AnswerOutcome o = scene.Answer(Now(), c.readCount);
        EXPECT_EQ(o.Gained, c.gained);
        EXPECT_EQ(o.Then, AfterAnswer::NextQuestion);
        EXPECT_EQ(scene.UserRec.MaxScore, maxBefore + 9) << "the maximum grows once";
        EXPECT_EQ(scene.UserRec.Retries, 0);
        scene.Close();
    }
}

TEST_F(TrainingRunTest, StepBackPresentsTheQuestionAgainAndScoresItAfresh) {
    ASSERT_TRUE(Next(run, ValveLine));
    Choose(1);
    ASSERT_TRUE(Next(run, PressureLine));
    // Going back from question 2 sets the number to 0, one before the question wanted, because the
    // next move adds one and presents question 1.
    run.StepBack(2);
    EXPECT_EQ(run.UserRec.Question, 0);
    ASSERT_TRUE(Next(run, ValveLine));
    EXPECT_EQ(run.UserRec.Question, 1);
    EXPECT_EQ(run.RunLog->Views[0], 2);
    Choose(2);
    EXPECT_EQ(run.UserRec.Score, 10);
    // Question 1 was answered twice at ten points each, so its maximum counts twice. Question 2
    // was presented but not answered and adds nothing.
    EXPECT_EQ(run.UserRec.MaxScore, 20);
    EXPECT_EQ(run.RunLog->MaxPoints[0], 20);
}

TEST_F(TrainingRunTest, AbandonedQuestionCountsItsTimeAndIsPresentedAgainAfterARestore) {
    ASSERT_TRUE(Next(run, ValveLine));
    Choose(2);
    ASSERT_TRUE(Next(run, PressureLine));
    rt::AdvanceClock(7000);
    EXPECT_TRUE(run.Abandon(Now(), nullptr));
    run.Close();
    EXPECT_FALSE(run.IsOpen());

    const UserRecord stored = Stored();
    // Question 2 was on show, but 1 is stored, so that the first move after a restore presents
    // question 2 again.
    EXPECT_EQ(stored.Question, 1);
    EXPECT_EQ(stored.Score, 10);
    EXPECT_EQ(stored.RunState, RunInProgress);
    ASSERT_EQ(ScoreFile().size(), UserLog::ScoreFileSize(3));

    TrainingRun resumed;
    ASSERT_TRUE(StartRun(resumed));
    EXPECT_EQ(resumed.RunLog->Points[0], 10);
    // The seven seconds spent on the abandoned question are kept, although it was not answered.
    EXPECT_EQ(resumed.RunLog->Seconds[1], 7);
    EXPECT_EQ(resumed.UserRec.Score, 10);
    ASSERT_TRUE(Next(resumed, PressureLine));
    EXPECT_EQ(resumed.UserRec.Question, 2);
}

TEST_F(TrainingRunTest, SavingIsSkippedOrReportedAsTheRunDemands) {
    struct Case {
        const char* what;
        uint32_t options;
        uint8_t fromCd;
        int32_t questionTotal;
        bool saved;  // what Abandon answers
        bool written;
    };
    const Case cases[] = {
        {"an ordinary run", 0, 0, 3, true, true},
        {"a fixed run saves nothing", OPT_FIXEDRUN, 0, 3, true, false},
        {"a run from a CD saves nothing", 0, 1, 3, true, false},
        {"no questions: the score file cannot be written", 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A score file left by the row before would make the check for a written file pass without
        // a save.
        std::filesystem::remove(temp.Host(std::string(DataFolder) + "/SCO001.001"));
        TrainingRun r;
        ASSERT_TRUE(StartRun(r));
        ASSERT_TRUE(Next(r, ValveLine));
        // OptionFlags and RunFromCD are global. They are changed only after the run has started
        // and put back before the next row, so they act on the save alone.
        const uint32_t options = OptionFlags;
        OptionFlags |= c.options;
        RunFromCD = c.fromCd;
        r.UserRec.QuestionTotal = c.questionTotal;
        // 77 is a score no answer here could give, so finding it in the stored record proves that
        // the record was written. With no questions the record and a score file are still written,
        // but the save reports failure.
        r.UserRec.Score = 77;
        EXPECT_EQ(r.Abandon(Now(), nullptr), c.saved);
        EXPECT_EQ(r.SaveScore(), c.saved);
        EXPECT_EQ(temp.Exists(std::string(DataFolder) + "/SCO001.001"), c.written);
        EXPECT_EQ(Stored().Score == 77, c.written);
        OptionFlags = options;
        RunFromCD = 0;
        UserRecord fresh = Stored();
        fresh.Score = 0;
        // Abandon stores the run as in progress. Without this reset the next row would try to
        // restore the score file that has just been removed, and StartRun would fail.
        fresh.RunState = RunSetUp;
        ASSERT_TRUE(RewriteUserRecord(*UserFile, fresh));
    }
}

TEST_F(TrainingRunTest, RestoringAMissingScoreFileFailsButARunFromACdNeedsNone) {
    UserRecord started = Stored();
    started.RunState = RunInProgress;
    ASSERT_TRUE(RewriteUserRecord(*UserFile, started));
    TrainingRun r;
    r.UserRec = Stored();
    r.Open(0);
    EXPECT_FALSE(r.RestoreScore());
    RunFromCD = 1;
    // With no score file on disk the same call now succeeds, because a run from a CD does not look
    // for one.
    EXPECT_TRUE(r.RestoreScore());
}

TEST_F(TrainingRunTest, MissingStepCatalogueIsReportedWhenTheRunContinuesOrWithDebug) {
    struct Case {
        const char* what;
        const char* start;
        bool debug;
        std::vector<int32_t> reported;
    };
    const Case cases[] = {
        {"the run continues at its first step", "1", false, {1}},
        {"set up anew", "2", false, {}},
        {"set up anew with debug", "2", true, {1}},
    };
    std::filesystem::remove(temp.Host("MSG/GB/PMPSTEP01.MSG"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrainingRun r;
        r.UserRec = Stored();
        r.Open(0);
        std::vector<int32_t> reported;
        // SetUpSteps is called directly because the start text and the debug flag change by row,
        // and each row needs its own list of reported steps.
        r.SetUpSteps(c.start, c.debug, [&](int32_t step) { reported.push_back(step); });
        EXPECT_EQ(reported, c.reported);
        // A step without a catalogue counts as having no questions, whether or not it was
        // reported.
        EXPECT_EQ(r.RunLog->StepQuestionCount(1), 0);
    }
}

TEST_F(TrainingRunTest, RandomStepChoiceDrawsFromTheGivenGeneratorAndMarksTheQuestion) {
    ASSERT_TRUE(Next(run, ValveLine));
    // Two more questions use up the three of step 1, so the next move has to choose a step.
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(Next(run, ""));
    std::vector<int> draws;
    const bool begun = run.MoveOn(
        "1-2", 0,
        [&](int n) {
            draws.push_back(n);
            return 0;
        },
        CountStepQuestions);
    // The generator is asked once, for one of two steps. Its 0 would stand for step 1, but that
    // step is done and the choice passes to step 2.
    EXPECT_EQ(draws, std::vector<int>{2});
    EXPECT_EQ(run.Question.Jumped, 1);
    EXPECT_EQ(run.UserRec.Step, 2) << "step 1 is done, so the group's other step";
    EXPECT_FALSE(begun) << "it has no catalogue";
}

TEST_F(TrainingRunTest, HistoryLineOnlyForAnOwnRunInOrder) {
    HistoryFile.Open(temp.Win(std::string(DataFolder) + "/HST001.001"), IOF_TRUNC, IOF_SHARE_DEFAULT);
    ASSERT_NE(HistoryFile.IsOpen, 0);
    ASSERT_TRUE(Next(run, ValveLine));
    Choose(2);
    run.WriteHistory(HistoryFile, 0, "PMP");
    // With OPT_AUTO nothing is added, so the file below holds one line after two calls.
    run.WriteHistory(HistoryFile, OPT_AUTO, "PMP");
    // The text is read back through a separate open of the file, so buffered output must be
    // written out first.
    HistoryFile.Flush();
    EXPECT_EQ(temp.Read(std::string(DataFolder) + "/HST001.001"), "#F7 E1 Q1 2:2 N3 PMP\n");
}

}  // namespace
