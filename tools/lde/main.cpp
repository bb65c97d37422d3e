// orv-lde SOURCE OUT: assembles a scene script; a bad line is reported with its number and
// nothing is written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/lde/lde_assembler.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orv-lde SOURCE OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orv-lde: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const lde::AssembleResult result = lde::Assemble(text.str());
    if (!result.Ok) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], result.ErrorLine, result.Error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(result.Bytes.data()), static_cast<std::streamsize>(result.Bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "orv-lde: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
