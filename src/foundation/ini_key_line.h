// Where an INI file gives a key its value, for a box about what that value led to: the
// line that sets it, or the line that looks like it but is not read so, and why.
#pragma once

#include <string>

struct IniKeyLine {
    std::string path;
    int slot = 0;
    // The last line that sets the key (from 1), and the value it gives; 0 and empty when none.
    int number = 0;
    std::string value;
    // When none does: "PATH:N: why" for the line that holds the key where it does not count,
    // or for a file the reader cannot read; empty when no line comes near.
    std::string unread;

    // One line for a box: "PATH:N sets Key= to "value"", the unread line and why, or
    // "no line of PATH sets Key=".
    std::string Note() const;
};

IniKeyLine FindIniKeyLine(const std::string& path, int slot);
