// What the main window knows of the question on screen, read from its context line.
#pragma once

#include <cstdint>
#include <string>

#include "app/context_line.h"

struct QuestionState {
    int32_t RightAnswer = 0;
    int32_t ChosenAnswer = 0;
    int32_t Points = 0;      // halved by wrong scene answers
    int32_t FullPoints = 0;  // as read
    int32_t ReadAllowance = 0;
    int32_t ReadPenalty = 0;
    std::string ScriptName = "-";
    int32_t HistoryF = 0;
    int32_t Page = 0;
    std::string DocName = "-";
    uint32_t DataVersion[2] = {0, 0};
    // After a random step choice or an unsolved scene question: no history line, no totals.
    uint8_t Jumped = 0;

    void Reset() { *this = QuestionState{}; }
    void Take(const ContextLine& line) {
        DataVersion[0] = line.DataVersion[0];
        DataVersion[1] = line.DataVersion[1];
        RightAnswer = line.RightAnswer;
        Points = FullPoints = line.Points;
        ScriptName = line.ScriptName;
        HistoryF = line.HistoryF;
        Page = line.Page;
        DocName = line.DocName;
    }
};
