// The arithmetic of an evaluated answer: tries, points offered and gained, halving of a
// wrong scene answer, time on the question and its answered state.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/history_line.h"
#include "app/run_question_state.h"
#include "records/training_records.h"
#include "records/user_log.h"

enum class AfterAnswer {
    EnableNext,    // an answer-button question: Next is offered
    RetryScene,    // a wrong scene answer: the trainee tries again in the scene
    NextQuestion,  // a solved scene question: the next one follows at once
};

struct AnswerOutcome {
    bool Right = false;
    // The answer label to mark: the chosen one for answer buttons, else 2 right / 1 wrong.
    int32_t Marked = 0;
    int32_t Gained = 0;
    // The kind the question had when it was answered.
    int16_t Kind = 0;
    AfterAnswer Then = AfterAnswer::EnableNext;
};

// Per-question index of the question on screen: StepBase + Question - 1; -1 when a hostile
// record's numbers give none an int32 can hold.
int32_t QuestionIndex(const UserRecord& user);

// Adds the time since the question on screen was presented (wall time now, in seconds) to
// its Seconds entry, when it has one; the sum stops at the int32 limits.
void AddQuestionSeconds(UserLog& log, const UserRecord& user, int32_t now);

// Scores question.ChosenAnswer at wall time now; readCount is the scene's ReadMetrixValue
// count. A question outside the per-question blocks is scored in the totals only.
AnswerOutcome ScoreAnswer(UserRecord& user, UserLog& log, QuestionState& question, int32_t now, int32_t readCount);

// A history line is written only for a trainee's own run and a question it reached in order.
bool WantsHistoryLine(uint32_t options, const QuestionState& question);
// The history line of the answer just scored; directory is the configuration's Directory=.
HistoryLine AnswerHistoryLine(const UserRecord& user, const QuestionState& question, std::string_view directory);
