/*
 * Keeps one copy of the command line, which StartUp later reads through ProgramArguments.
 */
#include "app/program_arguments.h"

namespace {

std::vector<std::string>& Arguments() {
    // Created on first use, so a read before SetProgramArguments gives an empty list.
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

void SetProgramArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // A null entry becomes an empty string, as building a std::string from null is not allowed.
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    SetProgramArguments(std::move(arguments));
}

void SetProgramArguments(std::vector<std::string> arguments) { Arguments() = std::move(arguments); }

const std::vector<std::string>& ProgramArguments() { return Arguments(); }
