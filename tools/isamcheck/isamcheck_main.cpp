// orv-isamcheck NAME: prints a one-line verdict on one ISAM file; exit 0 when sound.
#include "tools/isamcheck/isam_check.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orv-isamcheck NAME\n");
        return 2;
    }
    IsamCheckResult result = IsamCheckFile(argv[1]);
    std::printf("%s\n", result.verdict.c_str());
    return result.sound ? 0 : 1;
}
