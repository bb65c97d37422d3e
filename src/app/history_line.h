// One line of a user's history file, written per evaluated answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TBFile;

struct HistoryLine {
    int32_t F = 0;  // F of the question's context line
    int32_t Step = 0;
    int32_t Question = 0;  // within the step
    int32_t RightAnswer = 0;
    int32_t ChosenAnswer = 0;
    int32_t Tag = 0;             // the progress record's HistoryTag
    std::string_view Directory;  // Directory= of the configuration
};

// "#F%d E%d Q%d %d:%d N%d %s\n".
std::string FormatHistoryLine(const HistoryLine& line);
// Written and flushed; false when the file is not open or the write failed.
bool WriteHistoryLine(TBFile& file, const HistoryLine& line);
