// The step set-up of a run from Start=.
#include <algorithm>
#include <vector>

#include "app/run_catalogue.h"
#include "app/run_texts.h"
#include "app/training_run.h"
#include "foundation/config.h"
#include "platform/runtime/files.h"

namespace {

// Asks for question 0 of the step, so step 2 looks for a name ending in S02Q00N1.CTX.
bool StepSceneExists(int32_t step) {
    return rt::GetFileAttributes(QuestionContextPath(ProductDirectory(), ConfigText(CfgDirectory), step, 0)) !=
           rt::INVALID_FILE_ATTRIBUTES;
}

}  // namespace

void TrainingRun::SetUpSteps(std::string_view start, bool debug, const MissingStep& missing) {
    UserRecord& u = UserRec;
    // Steps count from 1: an empty or broken Start= begins at the first.
    const int32_t n = std::max(StartFirstStep(start), int32_t{1});
    const bool apart = StartCountsStepApart(start);
    if (n == u.FirstStep) {
        u.QuestionTotal = 0;
        // Counts step 1 at most; a record whose MaxStep is 0 keeps a total of 0.
        for (int32_t i = 0; i < u.MaxStep && i < 1; ++i) {
            const int32_t count = CountStepQuestions(i + 1);
            if (count < 0) {
                missing(i + 1);
                continue;
            }
            RunLog->SetStepQuestionCount(i + 1, count);
            u.QuestionTotal += count;
        }
        return;
    }

    u.FirstStep = u.Step = n;
    u.Question = 0;
    u.StepBase = 0;
    u.RunState = RunInProgress;
    u.HistoryTag = 3;
    // One entry for each question of the steps before n: 1 for answer buttons or a page, 0 for a
    // scene question.
    std::vector<uint8_t> emptyFirstLine;
    for (int32_t i = 0; i < n && i < 1; ++i) {
        TMessages catalogue;
        if (!LoadStepCatalogue(catalogue, i + 1)) {
            if (debug) {
                missing(i + 1);
                continue;
            }
        }
        // Without debug a catalogue that did not load comes this far and counts as 0 questions.
        const int32_t count = catalogue.Status == MsgLoaded ? QuestionCountOf(catalogue.Count) : 0;
        RunLog->SetStepQuestionCount(i + 1, count);
        if (i < n - 1) {
            for (int32_t j = 0; j < count; ++j) {
                const AnswerLines answers =
                    ReadAnswerLines(MessageText(catalogue, QuestionMessage(j + 1, QuestionPart::Answers)));
                emptyFirstLine.push_back(answers.SceneQuestion ? 0 : 1);
            }
            u.StepBase += count;
        }
        // The number of log entries to clear from StepBase on. With n = 1, steps apart and 12
        // questions, entries 0 to 11 are cleared.
        const int32_t c = apart ? RunLog->StepQuestionCount(n) : u.QuestionTotal - u.StepBase;
        // Both values are held to the log's size before the sum is tested, so the loop stays
        // inside the arrays.
        if (c > 0 && u.StepBase < UserLogQuestions && c <= UserLogQuestions && u.StepBase + c <= UserLogQuestions) {
            for (int32_t k = u.StepBase; k < u.StepBase + c; ++k) {
                // -1 marks a question as never scored, which StepBack relies on; 0 would count as
                // a score.
                RunLog->Points[k] = -1;
                RunLog->MaxPoints[k] = RunLog->Reserved[k] = RunLog->Seconds[k] = 0;
                RunLog->Views[k] = RunLog->States[k] = 0;
            }
        }
        if (u.Step < 2)
            u.QuestionTotal = RunLog->StepQuestionCount(u.Step);
        else if (u.StepBase < u.QuestionTotal && apart)
            u.QuestionTotal -= c;
        else
            u.QuestionTotal = u.StepBase;
    }
    // Without a scene for the step the run goes back to the end of the step before.
    if (u.Step > 1 && !StepSceneExists(u.Step)) {
        const auto sceneQuestion = [&](int32_t q) {
            const size_t k = static_cast<size_t>(u.StepBase + q - 1);
            return k < emptyFirstLine.size() && emptyFirstLine[k] == 0;
        };
        --u.Step;
        u.Question = RunLog->StepQuestionCount(u.Step);
        // Must precede the search, because sceneQuestion adds StepBase. With 10 questions in step
        // 1 and n = 2, StepBase falls from 10 to 0 and question 10 reads entry 9.
        u.StepBase -= u.Question;
        if (u.StepBase < 0) u.StepBase = 0;
        while (u.Question > 1 && sceneQuestion(u.Question)) --u.Question;
        // If question 1 is a scene question too, the number becomes 0, before the first question.
        if (u.Question != 0 && sceneQuestion(u.Question)) --u.Question;
    }
}
