// orv-isamcheck NAME: prints a one-line verdict on one ISAM file; exit 0 when sound.
#include "tools/isamcheck/isam_check.h"

#include <cstdio>

#include "tools/common/maker_files.h"

// A wrong argument count or a call for help returns before any file is opened. The exit code is
// taken from the sound flag rather than the verdict's wording, so that wording can change without
// affecting callers.
int main(int argc, char** argv) {
    if (argc != 2 || maker::AsksForHelp(argc, argv))
        return maker::ShowUsage("usage: orv-isamcheck NAME\n"
                                "NAME: an ISAM file's path without extension (NAME.idx, NAME.dat). Prints a one-line\n"
                                "verdict; exit code 0 when the file is sound, 1 when it is not.\n",
                                maker::AsksForHelp(argc, argv));
    IsamCheckResult result = IsamCheckFile(argv[1]);
    std::printf("%s\n", result.verdict.c_str());
    return result.sound ? 0 : 1;
}
