// The command line as main received it, for the option scan of the main window's start-up.
#pragma once

#include <string>
#include <vector>

void SetProgramArguments(int argc, char** argv);
void SetProgramArguments(std::vector<std::string> arguments);
// Word 0 is the program's name.
const std::vector<std::string>& ProgramArguments();
