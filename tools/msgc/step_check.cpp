#include "tools/msgc/step_check.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "app/context_line.h"
#include "app/run_texts.h"
#include "foundation/messages.h"

namespace msgc {
namespace {

constexpr const char* LineForm = "K[2100:0200] BR1 PT10 LDEscript F0 P0:[document]";

constexpr std::string_view PdfExtension = ".PDF";

// Whether a document name ends in the extension the program puts after it, in any case.
bool NamesExtension(std::string_view doc) {
    return doc.size() > PdfExtension.size() &&
           std::equal(PdfExtension.begin(), PdfExtension.end(), doc.end() - PdfExtension.size(),
                      [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); });
}

// What the field that stopped the reading needs; ValuesRead names it.
std::string MissingField(int valuesRead) {
    switch (valuesRead) {
    case 0: return "K: the data version \"K[2100:0200]\" is missing or not hexadecimal";
    case 1: return "K: the second word of the data version is missing or not hexadecimal";
    case 2: return "BR: the right answer is missing or not a number";
    case 3: return "PT: the points are missing or not a number";
    case 4: return "LDE: the script name is missing or longer than 20 characters (\"LDE-\" for none)";
    case 5: return "F: the history value is missing or not a number";
    case 6: return "P: the page is missing or not a number";
    default:
        return "[...]: the document name is missing, longer than 23 characters or not closed by ']' "
               "(\":[-]\" for none)";
    }
}

// The answers the run shows for this answers message, and whether the scene answers instead.
AnswerLines Answers(std::string text) {
    TMessages::FixLineEnds(text);
    return ReadAnswerLines(text);
}

// What the run would lose of an answers message, with the offset of the line at fault from
// the message's "#N" line; empty when it shows every line. After an empty first line come at
// most six answers; a first line that is not empty makes a scene question, which shows none.
std::string AnswersFault(std::string text, int& offset) {
    TMessages::FixLineEnds(text);
    const std::vector<std::string> lines = SplitAt(text, "\n");
    const bool more = std::any_of(lines.begin() + (lines.empty() ? 0 : 1), lines.end(),
                                  [](const std::string& line) { return !line.empty(); });
    if (!lines.empty() && !lines.front().empty() && more) {
        offset = 1;
        return "the first line \"" + lines.front().substr(0, 20) +
               "\" is not empty, so this is a scene question, answered in its scene, and the lines after it "
               "are never shown: answers begin with an empty line";
    }
    const int given = static_cast<int>(lines.size()) - 1;
    if (given <= AnswerSlots) return {};
    // The seventh answer's line: the empty first line is the line after "#N".
    offset = 2 + AnswerSlots;
    return std::to_string(given) + " answers, but a question shows at most " + std::to_string(AnswerSlots) +
           " (the program drops those after the sixth)";
}

std::string RightAnswerFault(const ContextLine& context, const AnswerLines& answers) {
    const int32_t br = context.RightAnswer;
    const int count = static_cast<int>(answers.Shown.size());
    if (answers.SceneQuestion) {
        if (br >= 1 && br <= AnswerSlots) return {};
        return "BR" + std::to_string(br) + ": a scene question's right answer is 1 to 6";
    }
    if (count == 0) {
        if (br == 0) return {};
        return "BR" + std::to_string(br) + ": an information page gives no answer (BR0)";
    }
    if (br >= 1 && br <= count) return {};
    return "BR" + std::to_string(br) + ": the question gives " + std::to_string(count) + " answer" +
           (count == 1 ? "" : "s") + ", so BR is 1 to " + std::to_string(count);
}

std::string ContextFault(const std::string& line, const AnswerLines& answers) {
    const ContextLineResult read = ParseContextLine(line);
    if (read.Empty) return {};
    if (read.ValuesRead < ContextLineValues)
        return MissingField(read.ValuesRead) + " (" + std::to_string(read.ValuesRead) +
               " of the 8 values read; the form is " + LineForm + ")";
    const ContextLine& context = read.Fields;
    if (!context.HasCurrentDataVersion()) return "K: the data version must be 2100:0200, the one the program plays";
    if (std::string fault = RightAnswerFault(context, answers); !fault.empty()) return fault;
    if (context.Points < 0) return "PT" + std::to_string(context.Points) + ": points are 0 or more";
    if (context.Page < 0) return "P" + std::to_string(context.Page) + ": the page is 0 or more";
    if (const std::string& doc = context.DocName; NamesExtension(doc))
        return "[" + doc + "]: the document is named without its extension, since the program opens NAME.PDF: write [" +
               doc.substr(0, doc.size() - PdfExtension.size()) + "]";
    return {};
}

}  // namespace

bool CheckStepCatalogue(const Source& source, SourceError& error) {
    const size_t count = source.texts.size();
    const auto lineOf = [&source](size_t message) {
        // A gap has no "#N" line: the next message that has one stands for it.
        for (size_t m = message; m < source.lines.size(); ++m)
            if (source.lines[m] != 0) return source.lines[m];
        return source.lines.empty() ? 1 : source.lines.back();
    };
    if (count == 0 || count % 4 != 0) {
        const size_t whole = count / 4 * 4;
        error = {count == 0 ? 1 : lineOf(whole),
                 count == 0 ? "a step catalogue holds at least one question of four messages"
                            : "messages #" + std::to_string(whole) + " to #" + std::to_string(count - 1) +
                                  " make no whole question: a question is four messages (text, answers, "
                                  "explanations, context line)"};
        return false;
    }
    for (int32_t q = 1; q <= QuestionCountOf(static_cast<uint32_t>(count)); ++q) {
        const unsigned context = QuestionMessage(q, QuestionPart::Context);
        const unsigned answersMessage = QuestionMessage(q, QuestionPart::Answers);
        const AnswerLines answers = Answers(source.texts[answersMessage]);
        int offset = 0;
        if (const std::string lost = AnswersFault(source.texts[answersMessage], offset); !lost.empty()) {
            error = {lineOf(answersMessage) + offset, "message #" + std::to_string(answersMessage) +
                                                          " (answers of question " + std::to_string(q) + "): " + lost};
            return false;
        }
        const std::string fault = ContextFault(source.texts[context], answers);
        if (fault.empty()) continue;
        // The context line is the one line after its "#N".
        error = {lineOf(context) + 1, "message #" + std::to_string(context) + " (context line of question " +
                                          std::to_string(q) + "): " + fault};
        return false;
    }
    return true;
}

}  // namespace msgc
