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
    // When none does: "PATH:N is not read as Key=: why" for the first line that holds the key
    // where it does not count, "PATH:1: why" for UTF-16 text, "PATH: the system's reason" for
    // a file that cannot be opened; empty when no line comes near.
    std::string unread;

    // One line for a box: "PATH:N sets Key= to "value"", else unread, else
    // "no line of PATH sets Key=".
    std::string Note() const;
};

IniKeyLine FindIniKeyLine(const std::string& path, int slot);
