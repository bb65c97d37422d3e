// Counting through a run's steps and questions: what Next does, the random step groups and
// the step back shared by Prev, Stop, closing and the options dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "records/training_records.h"
#include "records/user_log.h"

enum class Advance {
    NextInStep,    // the next question of the step
    FirstOfStep,   // the step's first question: the step is loaded
    StepFinished,  // its questions are done or no tries are left
};
Advance NextAdvance(const UserRecord& user, const UserLog& log);

// Draws from 0..n-1; the program's rand() mod n.
using StepDraw = std::function<int(int n)>;
// Question count of a step's catalogue, negative when it does not load.
using StepCounter = std::function<int32_t(int32_t step)>;

struct StepChoice {
    int32_t Step = 0;
    bool Jumped = false;
    bool GroupApplied = false;
    int32_t GroupEnd = 0;  // hi of the group used
};
// Random= fields "lo-hi" separated by ';': the first group with lo <= step <= hi + 1 picks a
// step of the group not yet finished, starting at a drawn one; none left: hi + 1. Fields that
// do not read as two numbers are ignored.
StepChoice ChooseRandomStep(std::string_view randomGroups, int32_t step, const UserLog& log, const StepDraw& draw);

// Marks the step finished and moves on, through the random groups; the counts of the steps
// of a group used are read again.
void FinishStep(UserRecord& user, UserLog& log, std::string_view randomGroups, bool& jumped, const StepDraw& draw,
                const StepCounter& count);

// The step's first question: its count, tries (Evaluate=, 0 = no limit) and totals. False
// when the catalogue does not load; nothing changes then.
bool BeginStep(UserRecord& user, UserLog& log, int32_t evaluate, bool jumped, const StepCounter& count);

// Moves back count questions, leaving the step when it must, then passes back over
// questions never scored. The question number never goes below 0.
void StepBack(UserRecord& user, const UserLog& log, int32_t count);

// Tries of a step: Evaluate= as a number, -1 (no limit) when 0.
int32_t TriesOf(int32_t evaluate);
