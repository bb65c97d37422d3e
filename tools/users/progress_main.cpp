// orv-progress DESCRIPTION OUTDIR: writes a trainee's run in progress, the score file and the
// saved scene that a run leaves when it is interrupted, from a description ('#' starts a
// comment line; paths relative to OUTDIR):
//   score PATH STEPQ1 STEPQ2 DONE1 DONE2   the score file and its per-step values
//   question POINTS MAX SECONDS VIEWS STATE one per question of the run, in order
//   scene PATH                             a scene context file of the picture objects below
//   bmp ID NAME X Y WIDTH HEIGHT           a picture object drawn from BMP\NAME.BMP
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
    std::istringstream in(description);
    const std::filesystem::path outDir = argv[2];
    std::string scorePath, scenePath, scene;
    int32_t steps[4] = {};
    std::vector<Question> questions;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        bool ok = false;
        std::string path;
        if (kind == "score") {
            ok = static_cast<bool>(words >> path >> steps[0] >> steps[1] >> steps[2] >> steps[3]);
            scorePath = path;
        } else if (kind == "question") {
            Question q{};
            ok = static_cast<bool>(words >> q.values[0] >> q.values[1] >> q.values[2] >> q.values[3] >> q.values[4]);
            questions.push_back(q);
        } else if (kind == "scene") {
            ok = static_cast<bool>(words >> path);
            scenePath = path;
        } else if (kind == "bmp") {
            int32_t id = 0, x = 0, y = 0, width = 0, height = 0;
            std::string name;
            ok = static_cast<bool>(words >> id >> name >> x >> y >> width >> height) && !scenePath.empty() &&
                 width > 0 && height > 0;
            if (ok && PicturePath(name).size() >= sizeof(Data::BitmapName))
                return maker::RefuseLine(argv[1], number, "the picture name " + name + " is too long");
            if (ok) scene += PictureRecord(id, name, x, y, width, height);
        }
        // A word left over, such as the "x" of "5x", is a mistyped line, not a comment.
        if (ok && !(words >> std::ws).eof()) ok = false;
        if (ok && !path.empty() && !maker::StaysInside(path)) ok = false;
        if (!ok) return maker::RefuseLine(argv[1], number, "expected score, question, scene or bmp with their values");
    }
    // The score file is read only for 1..1023 questions.
    if ((scorePath.empty() && scenePath.empty()) ||
        (!scorePath.empty() && (questions.empty() || questions.size() > 1023)))
        return maker::Refuse("orv-progress", std::string(argv[1]) +
                                                 ": a score line with 1 to 1023 question lines, or a scene, is needed");
    const std::string scoreBytes = ScoreBytes(steps, questions);
    std::vector<maker::OutputFile> outputs;
    if (!scorePath.empty()) outputs.push_back({(outDir / scorePath).string(), scoreBytes});
    if (!scenePath.empty()) outputs.push_back({(outDir / scenePath).string(), scene});
    // The score file and its scene are one run's: both are written, or neither.
    if (!maker::WriteOutputs(outputs, error)) return maker::Refuse("orv-progress", error);
    return 0;
}
