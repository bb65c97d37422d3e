/*
 * Turns an answer into points, time and state in the user record and the per-question log, and
 * decides whether it earns a history line. ScoreAnswer first charges the points on offer, then
 * adds the time, then the gain, and last picks what follows. That choice reads QuestionKind after
 * a solved scene has raised it, so the order matters. Sums are formed in 64 bits and cut to the
 * int32 range.
 */
#include "app/run_scoring.h"

#include <algorithm>
#include <limits>

#include "foundation/options.h"

namespace {

// Sums of record values: a hostile record makes them large, never undefined.
int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t QuestionIndex(const UserRecord& user) {
    const int64_t index = int64_t{user.StepBase} + user.Question - 1;
    // StepBase 10 and Question 3 give 12. A sum that changes when cut to int32 does not fit and
    // gives -1.
    return index == Saturated(index) ? static_cast<int32_t>(index) : -1;
}

void AddQuestionSeconds(UserLog& log, const UserRecord& user, int32_t now) {
    const int32_t i = QuestionIndex(user);
    if (UserLog::IsQuestionIndex(i)) log.Seconds[i] = Saturated(int64_t{log.Seconds[i]} + now - user.QuestionStart);
}

AnswerOutcome ScoreAnswer(UserRecord& user, UserLog& log, QuestionState& question, int32_t now, int32_t readCount) {
    const int32_t i = QuestionIndex(user);
    const bool inBlocks = UserLog::IsQuestionIndex(i);
    // Points are offered once per question: wrong scene answers raise Retries, so with 10 full
    // points a question solved at the third try adds 10 to MaxScore, not 30.
    if (user.Retries == 0) {
        if (user.TriesLeft > 0) --user.TriesLeft;
        user.MaxScore = Saturated(int64_t{user.MaxScore} + question.FullPoints);
        if (inBlocks) {
            log.MaxPoints[i] = Saturated(int64_t{log.MaxPoints[i]} + question.FullPoints);
            // A negative entry is raised to 0 first, so the gain is added to zero.
            if (log.Points[i] < 0) log.Points[i] = 0;
        }
    }
    AddQuestionSeconds(log, user, now);

    AnswerOutcome outcome;
    outcome.Kind = user.QuestionKind;
    outcome.Right = question.ChosenAnswer == question.RightAnswer;
    outcome.Marked = user.QuestionKind == 0 ? question.ChosenAnswer : (outcome.Right ? 2 : 1);
    if (outcome.Right) {
        int64_t a = question.FullPoints;
        if (user.QuestionKind == 0) {
            a = question.Points;
        } else if (user.QuestionKind == 1) {
            // With 10 points, an allowance of 5 and a penalty of 2, 5 reads still gain 10 and 7
            // reads gain 6. 12 reads would give -4, which is cut to 0 below.
            a = readCount < question.ReadAllowance
                    ? question.Points
                    : question.Points - (int64_t{readCount} - question.ReadAllowance) * question.ReadPenalty;
            ++user.QuestionKind;
        }
        outcome.Gained = Saturated(std::max<int64_t>(a, 0));
        if (inBlocks) log.Points[i] = Saturated(int64_t{log.Points[i]} + outcome.Gained);
        user.Score = Saturated(int64_t{user.Score} + outcome.Gained);
        user.Retries = 0;
    } else if (user.QuestionKind == 1) {
        // Whole-number halving: 10 becomes 5, then 2. FullPoints keeps the value as read.
        question.Points /= 2;
        user.Retries = Saturated(int64_t{user.Retries} + 1);
    }
    if (inBlocks) log.States[i] = 3;

    if (user.QuestionKind == 0)
        outcome.Then = AfterAnswer::EnableNext;
    else if (user.QuestionKind == 1)
        outcome.Then = AfterAnswer::RetryScene;
    else
        outcome.Then = AfterAnswer::NextQuestion;
    return outcome;
}

bool WantsHistoryLine(uint32_t options, const QuestionState& question) {
    return (options & (OPT_AUTO | OPT_FIXEDRUN)) == 0 && question.Jumped == 0 && question.RightAnswer != 0 &&
           question.ChosenAnswer != 0;
}

HistoryLine AnswerHistoryLine(const UserRecord& user, const QuestionState& question, std::string_view directory) {
    HistoryLine line;
    line.F = question.HistoryF;
    line.Step = user.Step;
    line.Question = user.Question;
    line.RightAnswer = question.RightAnswer;
    line.ChosenAnswer = question.ChosenAnswer;
    line.Tag = user.HistoryTag;
    line.Directory = directory;
    return line;
}
