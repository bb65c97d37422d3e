/*
 * Cuts the texts of catalogues and configuration into their parts and builds the file names of a
 * run. SplitAt is the common cutter: ReadAnswerLines uses it for lines and SplitExplanations for
 * explanations. The functions keep no state, and text that does not fit its pattern gives an
 * empty, zero or "-" result instead of an error.
 */
#include "app/run_texts.h"

#include <cstdlib>

#include "foundation/format_text.h"

namespace {

// The text from behind the n-th '#' up to the next one; empty when there are fewer.
std::string_view StartField(std::string_view start, int n) {
    // For "3#A#X1" field 0 is "3", field 1 is "A" and field 2 is "X1".
    size_t from = 0;
    for (int k = 0; k < n; ++k) {
        const size_t hash = start.find('#', from);
        if (hash == std::string_view::npos) return {};
        from = hash + 1;
    }
    const size_t end = start.find('#', from);
    return start.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

}  // namespace

unsigned QuestionMessage(int32_t question, QuestionPart part) {
    // A number below 1 is answered with the messages of question 1. Question 3 has its
    // explanations in message 4 * 2 + 2 = 10.
    if (question < 1) return static_cast<unsigned>(part);
    return 4u * static_cast<unsigned>(question - 1) + static_cast<unsigned>(part);
}

int32_t QuestionCountOf(uint32_t messageCount) { return static_cast<int32_t>(messageCount / 4); }

std::vector<std::string> SplitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at the same place again and again, and the loop below
    // would not end.
    if (separator.empty()) return pieces;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    // "a;;b;" gives "a", "" and "b": the inner empty piece stays, the one after the last separator
    // does not.
    if (from < text.size()) pieces.emplace_back(text.substr(from));
    return pieces;
}

AnswerLines ReadAnswerLines(std::string_view answersMessage) {
    AnswerLines answers;
    const std::vector<std::string> lines = SplitAt(answersMessage, "\n");
    if (lines.empty() || lines.front().empty()) {
        // Starts at 1 to leave out the empty first line: "\nYes\nNo" shows "Yes" and "No".
        for (size_t k = 1; k < lines.size() && answers.Shown.size() < AnswerSlots; ++k)
            answers.Shown.push_back(lines[k]);
        return answers;
    }
    answers.SceneQuestion = true;
    return answers;
}

int16_t NextQuestionKind(const AnswerLines& answers, int16_t currentKind) {
    if (!answers.SceneQuestion) return 0;
    return currentKind != 0 ? currentKind : int16_t{1};
}

std::vector<std::string> SplitExplanations(std::string_view explanationsMessage) {
    // The separator begins with a line break, so a "## " inside a line does not cut.
    return SplitAt(explanationsMessage, "\n## ");
}

InfoPosition ReadInfoPosition(std::string_view position) {
    InfoPosition p;
    if (position.empty()) return p;
    // sscanf needs a terminated string, which a view does not promise.
    const std::string text(position);
    int x = 0, y = 0, w = 0;
    if (std::sscanf(text.c_str(), "X%d Y%d W%d", &x, &y, &w) == 3) return {x, y, w};
    x = y = 0;
    if (std::sscanf(text.c_str(), "X%d Y%d", &x, &y) == 2) return {x, y, 0};
    y = 0;
    // "X10" alone fits none of the three forms and leaves the whole position at 0.
    if (std::sscanf(text.c_str(), "Y%d", &y) == 1) p.Y = y;
    return p;
}

std::string SceneEntryScript(std::string_view line) {
    if (line.substr(0, 3) != "LDE") return "-";
    std::string_view rest = line.substr(3);
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return "-";
    rest = rest.substr(start);
    // "LDE intro TPS5" gives "intro"; stopping at a carriage return or line feed too keeps line
    // ends out of the name.
    return std::string(rest.substr(0, rest.find_first_of(" \t\r\n")));
}

int32_t SceneEntryAnswer(std::string_view script) {
    const std::string text(script);
    int answer = 0;
    if (std::sscanf(text.c_str(), "#%d", &answer) != 1) return 0;
    return answer;
}

std::string StepCataloguePath(std::string_view language, std::string_view directory, int32_t step) {
    // The lengths go with the views because these need not be terminated. Nothing is put between
    // directory and STEP, so the directory must bring its own backslash. Step 7 becomes STEP07.
    return FormattedText("MSG\\%.*s\\%.*sSTEP%02d.MSG", static_cast<int>(language.size()), language.data(),
                         static_cast<int>(directory.size()), directory.data(), step);
}

std::string SceneObjectCataloguePath(std::string_view language, std::string_view directory,
                                     std::string_view objectName) {
    return FormattedText("MSG\\%.*s\\%.*s%.*s.MSG", static_cast<int>(language.size()), language.data(),
                         static_cast<int>(directory.size()), directory.data(), static_cast<int>(objectName.size()),
                         objectName.data());
}

std::string UserContextPath(std::string_view productDirectory, int32_t user, int32_t group) {
    return FormattedText("%.*s\\CTX\\CTX%03d.%03d", static_cast<int>(productDirectory.size()), productDirectory.data(),
                         user, group);
}

std::string QuestionContextPath(std::string_view productDirectory, std::string_view directory, int32_t step,
                                int32_t question) {
    return FormattedText("%.*s\\CTX\\%.*sS%02dQ%02dN%d.CTX", static_cast<int>(productDirectory.size()),
                         productDirectory.data(), static_cast<int>(directory.size()), directory.data(), step, question,
                         1);
}

float ScorePercent(int32_t score, int32_t maxScore) {
    if (maxScore == 0) return 0.0f;
    // Full marks give 99.9, not 100; 40 of 80 gives 49.95.
    return static_cast<float>(score) * 99.9f / static_cast<float>(maxScore);
}

int32_t StartFirstStep(std::string_view start) {
    // atol gives 0 for an empty or non-numeric field; SetUpSteps raises that to 1.
    return static_cast<int32_t>(std::atol(std::string(StartField(start, 0)).c_str()));
}

bool StartCountsStepApart(std::string_view start) {
    const std::string_view field = StartField(start, 2);
    return !field.empty() && field.front() == 'X';
}
