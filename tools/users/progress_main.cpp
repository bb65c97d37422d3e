// orv-progress DESCRIPTION OUTDIR: writes a trainee's run in progress, the score file and the
// saved scene that a run leaves when it is interrupted, from a description ('#' starts a
// comment line; paths relative to OUTDIR; UTF-8, names stored in cp1252):
//   score PATH STEPQ1 STEPQ2 DONE1 DONE2   the score file and its per-step values
//   question POINTS MAX SECONDS VIEWS STATE one per question of the run, in order
//   scene PATH                             a scene context file of the picture objects below
//   bmp ID NAME X Y WIDTH HEIGHT           a picture object drawn from BMP\NAME.BMP
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data.h"
#include "engine/scene_context_codec.h"
#include "platform/runtime/byte_order.h"
#include "tools/common/maker_files.h"

namespace {

struct Question {
    int32_t values[5];  // points, max, seconds, views, state
};

// The six per-question blocks in file order: points, max points, reserved, seconds, views, states.
std::string ScoreBytes(const int32_t steps[4], const std::vector<Question>& questions) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) rt::AppendLe32(bytes, static_cast<uint32_t>(steps[i]));
    const int fieldOfBlock[6] = {0, 1, -1, 2, 3, 4};
    for (int field : fieldOfBlock)
        for (const Question& q : questions)
            rt::AppendLe32(bytes, field < 0 ? 0u : static_cast<uint32_t>(q.values[field]));
    return bytes;
}

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::strncpy(field, text.c_str(), N - 1);
    field[N - 1] = '\0';
}

std::string PicturePath(const std::string& name) { return "BMP\\" + name + ".BMP"; }

std::string PictureRecord(int32_t id, const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height) {
    Data record{};
    record.Id = id;
    record.Kind = 2;
    CopyText(record.BitmapName, PicturePath(name));
    record.X = record.TargetX = record.StartX = record.PrevX = x;
    record.Y = record.TargetY = record.StartY = record.PrevY = y;
    record.Width = record.TargetWidth = record.OldWidth = record.PrevWidth = width;
    record.Height = record.TargetHeight = record.OldHeight = record.PrevHeight = height;
    record.SpeedX = record.SpeedY = record.SpeedHeight = record.SpeedWidth = 5;
    record.Visible = 1;
    record.Transparent = 1;
    record.Sync = 1;
    std::string bytes(ContextRecordSize, '\0');
    EncodeContextRecord(record, ContextRecordBytes(reinterpret_cast<uint8_t*>(bytes.data()), ContextRecordSize));
    return bytes;
}

// The values a line of each kind takes after its kind; PATH and NAME are words, the others
// whole numbers.
struct LineForm {
    const char* kind;
    std::vector<std::string> fields;
};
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
        if (!maker::ParseInteger(word, INT32_MIN, INT32_MAX, value))
            return form.fields[k] + ": \"" + word + "\" is not a whole number (" + shape + ")";
        numbers.push_back(static_cast<int32_t>(value));
    }
    return {};
}

// Why the question lines do not make the score file the line announces, or empty: the file
// holds one entry per question of the steps begun, step 1's alone or both steps'.
std::string QuestionCountFault(const int32_t steps[4], size_t lines) {
    if (steps[0] < 0 || steps[1] < 0) return "STEPQ1 and STEPQ2 are 0 or more";
    const long long first = steps[0], both = first + steps[1];
    if (lines == 0 || lines > 1023)
        return "a score file holds 1 to 1023 questions, and " + std::to_string(lines) + " question lines follow";
    if (static_cast<long long>(lines) == first || static_cast<long long>(lines) == both) return {};
    std::string counts = std::to_string(first);
    if (both != first) counts += " (step 1) or " + std::to_string(both) + " (both steps)";
    return "the score line counts " + counts + " questions, but " + std::to_string(lines) +
           (lines == 1 ? " question line follows" : " question lines follow") + ": give one question line per question";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orv-progress DESCRIPTION OUTDIR\n"
                             "DESCRIPTION, one line each ('#' starts a comment; paths inside OUTDIR):\n"
                             "  score PATH STEPQ1 STEPQ2 DONE1 DONE2   the score file and its per-step values\n"
                             "  question POINTS MAX SECONDS VIEWS STATE one per question of the run, in order\n"
                             "  scene PATH                             a saved scene of the bmp objects below\n"
                             "  bmp ID NAME X Y WIDTH HEIGHT           a picture object drawn from BMP\\NAME.BMP\n"
                             "The files of a run: docs/authoring.md.\n");
        return 2;
    }
    std::string description;
    std::string error;
    if (!maker::ReadSource(argv[1], description, error)) return maker::Refuse("orv-progress", error);
    if (const int bad = maker::PrepareUtf8Source(description, error); bad != 0)
        return maker::RefuseLine(argv[1], bad, error);
    std::istringstream in(description);
    const std::filesystem::path outDir = argv[2];
    std::string scorePath, scenePath, scene;
    int scoreLine = 0;
    int32_t steps[4] = {};
    std::vector<Question> questions;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;) words.push_back(word);
        if (words.empty() || words[0][0] == '#') continue;
        const LineForm* form = nullptr;
        for (const LineForm& candidate : Forms)
            if (words[0] == candidate.kind) form = &candidate;
        if (form == nullptr)
            return maker::RefuseLine(argv[1], number,
                                     "\"" + words[0] + "\" is no line kind: score, question, scene or bmp");
        std::vector<int32_t> values;
        if (std::string fault = ReadLine(*form, words, values); !fault.empty())
            return maker::RefuseLine(argv[1], number, fault);
        const std::string kind = form->kind;
        if (kind == "score") {
            if (scoreLine != 0)
                return maker::RefuseLine(argv[1], number,
                                         "a second score line; the first is on line " + std::to_string(scoreLine));
            scorePath = words[1];
            scoreLine = number;
            std::copy(values.begin(), values.end(), steps);
        } else if (kind == "question") {
            Question q{};
            std::copy(values.begin(), values.end(), q.values);
            questions.push_back(q);
        } else if (kind == "scene") {
            scenePath = words[1];
        } else {
            std::string name;
            if (!maker::ToCp1252(words[2], name, error)) return maker::RefuseLine(argv[1], number, error);
            if (scenePath.empty()) return maker::RefuseLine(argv[1], number, "a bmp line follows its scene line");
            if (values[3] <= 0 || values[4] <= 0)
                return maker::RefuseLine(argv[1], number, "WIDTH and HEIGHT are 1 or more");
            if (PicturePath(name).size() >= sizeof(Data::BitmapName))
                return maker::RefuseLine(argv[1], number, "the picture name " + words[2] + " is too long");
            scene += PictureRecord(values[0], name, values[1], values[2], values[3], values[4]);
        }
    }
    if (scorePath.empty() && scenePath.empty())
        return maker::RefuseLine(argv[1], std::max(number, 1),
                                 "a score line with its question lines, or a scene line, is needed");
    if (!scorePath.empty())
        if (std::string fault = QuestionCountFault(steps, questions.size()); !fault.empty())
            return maker::RefuseLine(argv[1], scoreLine, fault);
    if (scorePath.empty() && !questions.empty())
        return maker::RefuseLine(argv[1], number, "question lines need the score line of their file");
    const std::string scoreBytes = ScoreBytes(steps, questions);
    std::vector<maker::OutputFile> outputs;
    if (!scorePath.empty()) outputs.push_back({(outDir / scorePath).string(), scoreBytes});
    if (!scenePath.empty()) outputs.push_back({(outDir / scenePath).string(), scene});
    // The score file and its scene are one run's: both are written, or neither.
    if (!maker::WriteOutputs(outputs, error)) return maker::Refuse("orv-progress", error);
    return 0;
}
