// orv-lde SOURCE OUT: assembles a scene script; a bad line is reported as "SOURCE:LINE:
// reason" and nothing is written.
#include <string>
#include <string_view>

#include "tools/common/maker_files.h"
#include "tools/lde/lde_assembler.h"

namespace {

// Backslashes are doubled so that the printed help shows each escape as an author types it: \\n in
// the literal prints as \n.
constexpr const char* Usage =
    "usage: orv-lde SOURCE OUT\n"
    "SOURCE, one instruction a line ('#' starts a comment):\n"
    "  Name operand, operand ... [@id/kind] [-> var]   a command (object commands take @id/kind)\n"
    "  Name operand, ...                               a keyword: If, Loop, GoTo, Numline ...\n"
    "  label:                                          a jump target for keywords\n"
    "Operands: integers, reals (1.5), \"texts\" (\\n \\t \\\\ \\\"; UTF-8, stored in cp1252), $n\n"
    "variables, constant names (RED, LOOP, YESNO ...) and labels. Object kinds: 0 background,\n"
    "1 panel, 2 picture, 3 clip, 4 variable. Names of pictures, clips, sounds, scripts and\n"
    "catalogues are plain ASCII. OUT is the compiled script, named without extension.\n"
    "The instructions and an example: docs/authoring.md.\n";

}  // namespace

// Each stage returns on failure with the helper's exit code, and WriteOutput comes last, so a
// refused source does not reach the output path.
int main(int argc, char** argv) {
    if (argc != 3) return maker::ShowUsage(Usage, maker::AsksForHelp(argc, argv));
    std::string text;
    std::string error;
    if (!maker::ReadSource(argv[1], text, error)) return maker::Refuse("orv-lde", error);
    // Zero lets the text through; any other value is the bad line's number, handed to RefuseLine
    // just as ErrorLine is below.
    if (const int bad = maker::PrepareUtf8Source(text, error); bad != 0) return maker::RefuseLine(argv[1], bad, error);
    const lde::AssembleResult result = lde::Assemble(text);
    if (!result.Ok) return maker::RefuseLine(argv[1], result.ErrorLine, result.Error);
    // The view borrows the buffer of result without copying, so result has to stay alive and
    // unchanged until WriteOutput returns.
    const std::string_view bytes(reinterpret_cast<const char*>(result.Bytes.data()), result.Bytes.size());
    if (!maker::WriteOutput(argv[2], bytes, error)) return maker::Refuse("orv-lde", error);
    return 0;
}
