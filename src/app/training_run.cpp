/*
 * Takes a run from question to question on its record, log and question state. Open comes first:
 * it makes the RunLog that MoveOn, Finish, Presented and Answer use without a test. For each
 * question MoveOn chooses it, Presented starts its time and Answer scores it, while Finish or
 * Abandon ends the sequence.
 */
#include "app/training_run.h"

#include "app/history_line.h"
#include "app/run_catalogue.h"
#include "foundation/options.h"
#include "records/record_files.h"
#include "records/user_log.h"

uint8_t RunFromCD = 0;

void TrainingRun::Open(int32_t evaluate) {
    UserFileBase = UserFile != nullptr ? UserFile->FullPath : std::string();
    DataFolder = UserFile != nullptr ? UserFile->Dir : std::string();
    UserRec.HistoryTag = 3;
    UserRec.Retries = 0;
    RunLog = std::make_unique<UserLog>();
    // A record with a run in progress keeps its position and totals; only the fields above are set
    // afresh.
    if (UserRec.RunState != RunNone) return;
    UserRec.RunState = RunSetUp;
    UserRec.Step = 1;
    UserRec.Question = 0;
    UserRec.QuestionTotal = 0;
    UserRec.StepBase = 0;
    UserRec.Score = 0;
    UserRec.MaxScore = 0;
    UserRec.TriesLeft = TriesOf(evaluate);
    RunLog->SetStepQuestionCount(1, 0);
    RunLog->SetStepFinished(1, false);
}

bool TrainingRun::MoveOn(std::string_view randomGroups, int32_t evaluate, const StepDraw& draw,
                         const StepCounter& count) {
    UserRecord& u = UserRec;
    UserLog& log = *RunLog;
    Question.Reset();
    bool loadStep = false;
    switch (NextAdvance(u, log)) {
    case Advance::NextInStep:
        ++u.Question;
        Question.Jumped = u.QuestionKind == 1 ? 1 : 0;
        break;
    case Advance::FirstOfStep: loadStep = true; break;
    case Advance::StepFinished: {
        bool jumped = false;
        FinishStep(u, log, randomGroups, jumped, draw, count);
        if (jumped) Question.Jumped = 1;
        loadStep = true;
        break;
    }
    }
    // After a random jump FinishStep has already rebuilt the totals, so BeginStep is told not to
    // add to them.
    const bool begun = !loadStep || BeginStep(u, log, evaluate, Question.Jumped != 0, count);
    if (u.Step > u.MaxStep) u.MaxStep = u.Step;
    return begun;
}

bool TrainingRun::IsOver(bool loaded, bool stepsApart) const {
    return UserRec.Step > 1 || (UserRec.Step > UserRec.FirstStep && stepsApart) || !loaded;
}

void TrainingRun::Finish() {
    UserRecord& u = UserRec;
    // Taken before the step is lowered: a run ending on step 2 stores FirstStep 2 and Step 1. A
    // Start= of 1 then differs from it, and SetUpSteps counts anew.
    u.FirstStep = u.Step;
    if (u.Step > 1) --u.Step;
    u.Question = RunLog->StepQuestionCount(u.Step);
    RunLog->SetStepFinished(u.Step, true);
    u.RunState = RunNone;
}

void TrainingRun::Presented(int32_t now) {
    UserRec.QuestionStart = now;
    const int32_t i = QuestionIndex(UserRec);
    if (UserLog::IsQuestionIndex(i) && RunLog->Views[i] < INT32_MAX) ++RunLog->Views[i];
}

AnswerOutcome TrainingRun::Answer(int32_t now, int32_t readCount) {
    return ScoreAnswer(UserRec, *RunLog, Question, now, readCount);
}

void TrainingRun::WriteHistory(TBFile& file, uint32_t options, std::string_view directory) const {
    // Reads the state of the answered question, so it must run before MoveOn resets it.
    if (WantsHistoryLine(options, Question)) WriteHistoryLine(file, AnswerHistoryLine(UserRec, Question, directory));
}

void TrainingRun::StepBack(int32_t count) {
    if (RunLog) ::StepBack(UserRec, *RunLog, count);
}

bool TrainingRun::Abandon(int32_t now, rmIsam* server) {
    if (!RunLog) return true;
    // The time is added while the record still names the question being left; stepping back comes
    // before saving, so the saved record holds the earlier position.
    AddQuestionSeconds(*RunLog, UserRec, now);
    StepBack(1);
    SaveProgress(server);
    return SaveScore();
}
