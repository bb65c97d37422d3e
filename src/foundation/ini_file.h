// Reading INI files into a configuration table.
#pragma once

#include <functional>
#include <string>

class Config;

// The program's INI file: the program path cut before the last '.' of its file name
// (nothing cut when the name has none), followed by ".INI".
std::string ProgramIniPath();

// What reading an INI file came to. Neither failure shows a box: group and user INI files
// are optional.
enum IniFileResult : int {
    IniFileRead = 0,
    IniFileUnopened = -1,
    // It gave no line: UTF-16 text (TLogerr::Utf16Reason).
    IniFileUtf16 = -2,
};

// Hands each line of an INI file, with its number (from 1), to `each` as every reader of the
// file takes it: without a trailing CR. An IniFileResult.
int ReadIniLines(const char* path, const std::function<void(int number, const std::string& line)>& each);

// Applies every line of an INI file to the table through Config::ParseLine; an IniFileResult.
int ApplyIniFile(Config& config, const char* path);

// The sixteen lines "key=value\n" in slot order, as every INI file is written.
std::string IniFileText(const Config& config);

// The box for what ApplyIniFile read, when it failed: the code given (negative: the last
// error) for a file that cannot be opened, or why the file gave no line.
void IniFileErrorBox(int read, const std::string& path, int unopenedCode);

// Reads the program's INI file into AppConfig: 0; -1 after the system-error box (code 2)
// when it cannot be opened, or the box of why it gave no line. The box is drawn, so this is
// in orv_foundation, not the core.
int LoadIniFile();
