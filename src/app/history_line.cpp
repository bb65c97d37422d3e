/*
 * Formats one evaluated answer as a text line and appends nothing else to it before writing and
 * flushing.
 */
#include "app/history_line.h"

#include <string>

#include "foundation/bfile.h"

// F 3, step 1, question 2, right answer 2, chosen answer 4, tag 7 and directory "DIR" give "#F3 E1
// Q2 2:4 N7 DIR" and a newline.
std::string FormatHistoryLine(const HistoryLine& line) {
    std::string text = "#F" + std::to_string(line.F) + " E" + std::to_string(line.Step) + " Q" +
                       std::to_string(line.Question) + " " + std::to_string(line.RightAnswer) + ":" +
                       std::to_string(line.ChosenAnswer) + " N" + std::to_string(line.Tag) + " ";
    text += line.Directory;
    text += '\n';
    return text;
}

bool WriteHistoryLine(TBFile& file, const HistoryLine& line) {
    const std::string text = FormatHistoryLine(line);
    // Flushed per line: an interrupted run keeps every answer it evaluated.
    return file.Write(text.data(), text.size(), 1) == 1 && file.Flush() == 1;
}
