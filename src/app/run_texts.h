// Texts of a question as its step catalogue holds them: message numbers, answer lines,
// explanations with their panel position, scene-entry lines and the run's file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Answer buttons and labels of the main window.
inline constexpr int AnswerSlots = 6;

// The four messages of question q (from 1) of a step catalogue.
enum class QuestionPart : unsigned { Text = 0, Answers = 1, Explanations = 2, Context = 3 };
unsigned QuestionMessage(int32_t question, QuestionPart part);
// A catalogue of m messages holds m / 4 questions.
int32_t QuestionCountOf(uint32_t messageCount);

// Cuts at every c: each piece before a c (empty ones too), the piece after the last c only
// when it is not empty.
std::vector<std::string> SplitAt(std::string_view text, std::string_view separator);

// The answers message: the first line empty (or no line) makes an answer-button question or
// an information page; any other first line a scene question.
struct AnswerLines {
    bool SceneQuestion = false;
    std::vector<std::string> Shown;  // the lines after the first, at most six
};
AnswerLines ReadAnswerLines(std::string_view answersMessage);
// The kind a presented question takes: 0 for answer buttons, a scene question keeps a
// kind that is already 1 or more, else becomes 1.
int16_t NextQuestionKind(const AnswerLines& answers, int16_t currentKind);

// Explanation 0 is the panel's position text, explanation k explains answer k.
std::vector<std::string> SplitExplanations(std::string_view explanationsMessage);

struct InfoPosition {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t W = 0;
};
// "X%d Y%d W%d", else "X%d Y%d", else "Y%d"; what is not read stays 0.
InfoPosition ReadInfoPosition(std::string_view position);

// One line of a scene object's pop-up messages: "LDE%s TPS%d MTX%s". The script name, or '#'
// and an answer number; "-" when the line is empty or does not start with "LDE".
std::string SceneEntryScript(std::string_view line);
// "#%d": the answer a scene entry chooses, 0 when the name carries none.
int32_t SceneEntryAnswer(std::string_view script);

// "MSG\%s\%sSTEP%02d.MSG" with Language=, Directory= and the step.
std::string StepCataloguePath(std::string_view language, std::string_view directory, int32_t step);
// "MSG\%s\%s%s.MSG" with Language=, Directory= and a scene object's name.
std::string SceneObjectCataloguePath(std::string_view language, std::string_view directory,
                                     std::string_view objectName);
// "%s\CTX\CTX%03d.%03d": product directory, user, group.
std::string UserContextPath(std::string_view productDirectory, int32_t user, int32_t group);
// "%s\CTX\%sS%02dQ%02dN%d.CTX": product directory, Directory=, step, question, 1.
std::string QuestionContextPath(std::string_view productDirectory, std::string_view directory, int32_t step,
                                int32_t question);

// Score × 99.9 / maximum in single precision, 0 without a maximum.
float ScorePercent(int32_t score, int32_t maxScore);

// Start= fields: field 0 the first step; field 2 beginning with 'X' counts a step apart.
int32_t StartFirstStep(std::string_view start);
bool StartCountsStepApart(std::string_view start);
