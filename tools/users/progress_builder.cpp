/*
 * Turns the text of a description into the bytes of a score file and a scene file, both held in
 * memory for the caller to write. ReadDescription splits each line into words, finds its form in
 * Forms and lets ReadLine check the words and collect the numbers. Picture lines are encoded and
 * appended to the scene as they are read. Score and question values wait until the last line,
 * since only then can the number of questions be compared with what the score line announces.
 */
#include "tools/users/progress_builder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/data.h"
#include "engine/scene_context_codec.h"
#include "records/user_log.h"
#include "tools/common/maker_files.h"

namespace progress {

namespace {

// A question line's values in the order it gives them.
enum QuestionValue { QPoints, QMax, QSeconds, QViews, QState, QuestionValues };

// Filled by position from a question line, so the enum above and the "question" entry of Forms
// must keep the same order.
struct Question {
    int32_t values[QuestionValues];
};

// Cuts a text that does not fit and fills the rest of the field with zeros. ReadDescription
// refuses a picture name that is too long beforehand, so none is cut here.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::strncpy(field, text.c_str(), N - 1);
    field[N - 1] = '\0';
}

// Adds eight characters to the name. The record and the length check in ReadDescription both use
// it, so they agree on the length.
std::string PicturePath(const std::string& name) { return "BMP\\" + name + ".BMP"; }

std::string PictureRecord(int32_t id, const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height) {
    Data record{};
    record.Id = id;
    record.Kind = KindBmp;
    CopyText(record.BitmapName, PicturePath(name));
    // Current, target, start and previous values are all the same, here and for the size below, so
    // the record describes a picture already at its target.
    record.X = record.TargetX = record.StartX = record.PrevX = x;
    record.Y = record.TargetY = record.StartY = record.PrevY = y;
    record.Width = record.TargetWidth = record.OldWidth = record.PrevWidth = width;
    record.Height = record.TargetHeight = record.OldHeight = record.PrevHeight = height;
    record.SpeedX = record.SpeedY = record.SpeedHeight = record.SpeedWidth = 5;
    record.Visible = 1;
    record.Transparent = 1;
    record.Sync = 1;
    // The string gets its full size first, because the encoder writes into its storage. Every
    // record has this one size, so records can simply be joined to make the scene.
    std::string bytes(ContextRecordSize, '\0');
    EncodeContextRecord(record, ContextRecordBytes(reinterpret_cast<uint8_t*>(bytes.data()), ContextRecordSize));
    return bytes;
}

// The score file of the per-step values (STEPQ1 STEPQ2 DONE1 DONE2) and the question lines,
// laid out as the run writes it.
std::string ScoreBytes(const int32_t steps[4], const std::vector<Question>& questions) {
    const auto log = std::make_unique<UserLog>();
    // The first half of the values are question counts, the second the done values: "score PATH 10
    // 5 1 0" gives StepQuestions 10 and 5, StepDone 1 and 0.
    for (int step = 0; step < UserLogSteps; ++step) {
        log->StepQuestions[step] = steps[step];
        log->StepDone[step] = steps[UserLogSteps + step];
    }
    for (size_t i = 0; i < questions.size(); ++i) {
        const int32_t* v = questions[i].values;
        log->Points[i] = v[QPoints];
        log->MaxPoints[i] = v[QMax];
        log->Seconds[i] = v[QSeconds];
        log->Views[i] = v[QViews];
        log->States[i] = v[QState];
    }
    return log->ScoreBytes(static_cast<int32_t>(questions.size()));
}

// The values a line of each kind takes after its kind; PATH and NAME are words, the others
// whole numbers.
struct LineForm {
    const char* kind;
    std::vector<std::string> fields;
};
// ReadLine knows PATH and NAME by their spelling and reads any other field as a number.
// ReadDescription then takes the numbers by position: for bmp, values 0 to 4 are ID, X, Y, WIDTH
// and HEIGHT, while NAME is taken from the words.
const LineForm Forms[] = {
    {"score", {"PATH", "STEPQ1", "STEPQ2", "DONE1", "DONE2"}},
    {"question", {"POINTS", "MAX", "SECONDS", "VIEWS", "STATE"}},
    {"scene", {"PATH"}},
    {"bmp", {"ID", "NAME", "X", "Y", "WIDTH", "HEIGHT"}},
};

// The numbers of a line in the order of its form (words left out); the reason, or empty.
std::string ReadLine(const LineForm& form, const std::vector<std::string>& words, std::vector<int32_t>& numbers) {
    std::string shape = form.kind;
    for (const std::string& field : form.fields) shape += " " + field;
    // The kind itself is one word more: "question 1 2 3 4" has five words where six are needed,
    // and is told it takes 5 values, not 4. A comment at the end of a line counts as words too.
    if (words.size() != form.fields.size() + 1)
        return std::string(form.kind) + " takes " + std::to_string(form.fields.size()) + " value" +
               (form.fields.size() == 1 ? "" : "s") + ", not " + std::to_string(words.size() - 1) + " (" + shape +
               "; '#' starts a comment only at the start of a line)";
    for (size_t k = 0; k < form.fields.size(); ++k) {
        const std::string& word = words[k + 1];
        if (form.fields[k] == "PATH") {
            if (!maker::StaysInside(word))
                return "the path " + word + " is not inside the output folder: give it relative to it, without ..";
            continue;
        }
        if (form.fields[k] == "NAME") continue;
        long long value = 0;
        // The range given here makes the cast below lossless.
        if (!maker::ParseInteger(word, INT32_MIN, INT32_MAX, value))
            return form.fields[k] + ": " + maker::NumberFault(word) + " (" + shape + ")";
        numbers.push_back(static_cast<int32_t>(value));
    }
    return {};
}

// Why the question lines do not make the score file the line announces, or empty: the file
// holds one entry per question of the steps begun, step 1's alone or both steps'.
std::string QuestionCountFault(const int32_t steps[4], size_t lines) {
    if (steps[0] < 0 || steps[1] < 0) return "STEPQ1 and STEPQ2 are 0 or more";
    // Added in 64 bits, as two large int32_t counts could overflow.
    const long long first = steps[0], both = first + steps[1];
    // The count is limited before the cast, so a huge one cannot wrap round to a number that
    // passes.
    if (!UserLog::IsScoreCount(static_cast<int32_t>(std::min<size_t>(lines, UserLogQuestions))))
        return "a score file holds 1 to 1023 questions, and " + std::to_string(lines) + " question lines follow";
    // With STEPQ1 10 and STEPQ2 5, 10 or 15 question lines pass and 12 are refused.
    if (static_cast<long long>(lines) == first || static_cast<long long>(lines) == both) return {};
    std::string counts = std::to_string(first);
    if (both != first) counts += " (step 1) or " + std::to_string(both) + " (both steps)";
    return "the score line counts " + counts + " questions, but " + std::to_string(lines) +
           (lines == 1 ? " question line follows" : " question lines follow") + ": give one question line per question";
}

}  // namespace

ReadResult ReadDescription(std::string_view description, ProgressFiles& files) {
    ReadResult result;
    const auto refuse = [&result](int line, std::string error) {
        result.line = line;
        result.error = std::move(error);
        return result;
    };
    // Drops whatever the caller's object held. After a refusal it may already hold paths and
    // picture records, so the caller must go by ok.
    files = ProgressFiles{};
    std::istringstream in{std::string(description)};
    // Lines count from 1, so 0 means that no such line has been seen yet.
    int scoreLine = 0, sceneLine = 0;
    int32_t steps[4] = {};
    std::vector<Question> questions;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;) words.push_back(word);
        // Splitting at white space also removes a carriage return at the line's end, and means
        // that a path or picture name cannot hold a blank.
        if (words.empty() || words[0][0] == '#') continue;
        const auto form = std::find_if(std::begin(Forms), std::end(Forms),
                                       [&](const LineForm& candidate) { return words[0] == candidate.kind; });
        if (form == std::end(Forms))
            return refuse(number, "\"" + words[0] + "\" is no line kind: score, question, scene or bmp");
        std::vector<int32_t> values;
        if (std::string fault = ReadLine(*form, words, values); !fault.empty()) return refuse(number, fault);
        const std::string kind = form->kind;
        if (kind == "score" || kind == "scene") {
            // A second one would silently take the place of the first.
            int& seen = kind == "score" ? scoreLine : sceneLine;
            if (seen != 0)
                return refuse(number, "a second " + kind + " line; the first is on line " + std::to_string(seen));
            seen = number;
            (kind == "score" ? files.scorePath : files.scenePath) = words[1];
            if (kind == "score") std::copy(values.begin(), values.end(), steps);
        } else if (kind == "question") {
            Question q{};
            std::copy(values.begin(), values.end(), q.values);
            questions.push_back(q);
        } else {
            std::string name, error;
            if (!maker::ToCp1252(words[2], name, error)) return refuse(number, error);
            if (sceneLine == 0) return refuse(number, "a bmp line follows its scene line");
            if (values[3] <= 0 || values[4] <= 0) return refuse(number, "WIDTH and HEIGHT are 1 or more");
            // Measured in cp1252, as stored, and not in the UTF-8 of the description. Equal sizes
            // are refused too, since the ending zero needs a place.
            if (PicturePath(name).size() >= sizeof(Data::BitmapName))
                return refuse(number, "the picture name " + words[2] + " is too long");
            files.scene += PictureRecord(values[0], name, values[1], values[2], values[3], values[4]);
        }
    }
    if (scoreLine == 0 && sceneLine == 0)
        return refuse(std::max(number, 1), "a score line with its question lines, or a scene line, is needed");
    // Checked after the loop, so question lines may stand before or after their score line; the
    // fault is reported on the score line, which holds the counts.
    if (scoreLine != 0)
        if (std::string fault = QuestionCountFault(steps, questions.size()); !fault.empty())
            return refuse(scoreLine, fault);
    if (scoreLine == 0 && !questions.empty()) return refuse(number, "question lines need the score line of their file");
    if (scoreLine != 0) files.score = ScoreBytes(steps, questions);
    result.ok = true;
    return result;
}

}  // namespace progress
