// Reading INI files into a configuration table.
#pragma once

#include <string>

class Config;

// The program's INI file: the program path cut before the last '.' of its file name
// (nothing cut when the name has none), followed by ".INI".
std::string ProgramIniPath();

// Applies every non-empty line of an INI file to the table (a trailing CR is not part of a
// value). 0 when read; -1 when the file cannot be opened, without a box (group and user INI
// files are optional).
int ApplyIniFile(Config& config, const char* path);

// The sixteen lines "key=value\n" in slot order, as every INI file is written.
std::string IniFileText(const Config& config);

// Reads the program's INI file into AppConfig: 0; -1 after the system-error box (code 2)
// when it cannot be opened. The box is drawn, so this is in orv_foundation, not the core.
int LoadIniFile();
