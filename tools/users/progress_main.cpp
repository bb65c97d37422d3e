// orv-progress DESCRIPTION OUTDIR: writes a trainee's run in progress, the score file and the
// saved scene that a run leaves when it is interrupted (tools/users/progress_builder.h). A
// refused description is reported as "DESCRIPTION:LINE: reason" and no file is written.
#include <string>
#include <vector>

#include "tools/common/maker_files.h"
#include "tools/users/progress_builder.h"

namespace {

constexpr const char* Usage = "usage: orv-progress DESCRIPTION OUTDIR\n"
                              "DESCRIPTION, one line each ('#' starts a comment; paths inside OUTDIR):\n"
                              "  score PATH STEPQ1 STEPQ2 DONE1 DONE2   the score file and its per-step values\n"
                              "  question POINTS MAX SECONDS VIEWS STATE one per question of the run, in order\n"
                              "  scene PATH                             a saved scene of the bmp objects below\n"
                              "  bmp ID NAME X Y WIDTH HEIGHT           a picture object drawn from BMP\\NAME.BMP\n"
                              "The files of a run: docs/authoring.md.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return maker::ShowUsage(Usage, maker::AsksForHelp(argc, argv));
    std::string description;
    std::string error;
    if (!maker::ReadSource(argv[1], description, error)) return maker::Refuse("orv-progress", error);
    if (const int bad = maker::PrepareUtf8Source(description, error); bad != 0)
        return maker::RefuseLine(argv[1], bad, error);
    progress::ProgressFiles files;
    const progress::ReadResult read = progress::ReadDescription(description, files);
    if (!read.ok) return maker::RefuseLine(argv[1], read.line, read.error);
    const std::string outDir = std::string(argv[2]) + "/";
    std::vector<maker::OutputFile> outputs;
    if (!files.scorePath.empty()) outputs.push_back({outDir + files.scorePath, files.score});
    if (!files.scenePath.empty()) outputs.push_back({outDir + files.scenePath, files.scene});
    // The score file and its scene are one run's: both are written, or neither.
    if (!maker::WriteOutputs(outputs, error)) return maker::Refuse("orv-progress", error);
    return 0;
}
