/*
 * Decides where a run goes after or before the present question, working on the record and log
 * passed in. NextAdvance names the kind of move. At a step's end FinishStep closes it and picks
 * the next through ChooseRandomStep; BeginStep must follow, since it sets the tries and question 1
 * and completes the totals. StepBack goes the other way, using the question counts those two left
 * in the log.
 */
#include "app/run_steps.h"

#include <cstdio>
#include <string>

#include "app/run_scoring.h"
#include "app/run_texts.h"

namespace {

bool NeverScored(const UserLog& log, int32_t index) {
    // An index outside the log counts as never scored, so StepBack passes over it without reading
    // the array.
    return !UserLog::IsQuestionIndex(index) || log.Points[index] == -1;
}

}  // namespace

Advance NextAdvance(const UserRecord& user, const UserLog& log) {
    if (user.TriesLeft != 0 && log.StepQuestionCount(user.Step) > user.Question) return Advance::NextInStep;
    if (user.TriesLeft != 0 && user.Question == 0) return Advance::FirstOfStep;
    return Advance::StepFinished;
}

StepChoice ChooseRandomStep(std::string_view randomGroups, int32_t step, const UserLog& log, const StepDraw& draw) {
    StepChoice choice{step, false, false, 0};
    for (const std::string& field : SplitAt(randomGroups, ";")) {
        if (field.empty()) continue;
        int lo = 0, hi = 0;
        if (std::sscanf(field.c_str(), "%d-%d", &lo, &hi) != 2) continue;
        // hi + 1 still belongs to the group because FinishStep has already advanced the step:
        // finishing step 6 of "3-6" asks about 7.
        if (!(lo <= step && step <= hi + 1)) continue;
        const int n = hi - lo + 1;
        int r = n > 0 ? draw(n) : 0;
        choice.GroupApplied = true;
        choice.GroupEnd = hi;
        for (int k = 0; k < n; ++k) {
            if (!log.StepFinished(lo + r)) {
                choice.Step = lo + r;
                choice.Jumped = true;
                return choice;
            }
            // With "3-6" and a draw of 2 the steps are tried in the order 5, 6, 3, 4.
            r = (r + 1) % n;
        }
        choice.Step = hi + 1;
        return choice;
    }
    return choice;
}

void FinishStep(UserRecord& user, UserLog& log, std::string_view randomGroups, bool& jumped, const StepDraw& draw,
                const StepCounter& count) {
    log.SetStepFinished(user.Step, true);
    ++user.Step;
    const StepChoice choice = ChooseRandomStep(randomGroups, user.Step, log, draw);
    if (!choice.GroupApplied) return;
    user.Step = choice.Step;
    if (choice.Jumped) jumped = true;
    user.StepBase = 0;
    user.QuestionTotal = 0;
    for (int32_t k = 0; k < choice.GroupEnd && k < UserLogSteps; ++k) {
        const int32_t questions = count(k + 1);
        if (questions < 0) continue;
        log.SetStepQuestionCount(k + 1, questions);
        user.QuestionTotal += questions;
        // Adds up the steps before Step but stops short of hi: once the group is used up, Step is
        // hi + 1 and BeginStep adds step hi itself.
        if (k > 0 && k < user.Step) user.StepBase += log.StepQuestionCount(k);
    }
}

int32_t TriesOf(int32_t evaluate) { return evaluate == 0 ? -1 : evaluate; }

bool BeginStep(UserRecord& user, UserLog& log, int32_t evaluate, bool jumped, const StepCounter& count) {
    const int32_t questions = count(user.Step);
    if (questions < 0) return false;
    log.SetStepQuestionCount(user.Step, questions);
    user.Retries = 0;
    if (!jumped) user.QuestionTotal += questions;
    if (!jumped && user.Step != 1) user.StepBase += log.StepQuestionCount(user.Step - 1);
    user.TriesLeft = TriesOf(evaluate);
    user.Question = 1;
    return true;
}

void StepBack(UserRecord& user, const UserLog& log, int32_t count) {
    if (user.Step > user.FirstStep && count >= user.Question) {
        const bool wasFirst = user.Question == 1;
        --user.Step;
        // Going back 2 from question 1 into a step of 10 questions gives 10 - 1 = 9.
        user.Question = log.StepQuestionCount(user.Step) - (wasFirst ? count - 1 : 0);
        user.StepBase = 0;
        for (int32_t s = 1; s < user.Step; ++s) user.StepBase += log.StepQuestionCount(s);
        user.QuestionTotal = log.StepQuestionCount(user.Step) + user.StepBase;
    } else {
        user.Question -= count;
    }
    if (user.Question < 0) user.Question = 0;
    while (user.Question > 1 && NeverScored(log, QuestionIndex(user))) --user.Question;
    // An unscored question 1 gives 0, from which NextAdvance starts the step again.
    if (user.Question != 0 && NeverScored(log, QuestionIndex(user))) --user.Question;
}
