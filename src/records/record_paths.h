// Names of a user's score and history files.
#pragma once

#include <string>
#include <string_view>

// "%s\SCO%03d.%03d": the user file's data folder, the user number, the group number.
std::string ScoreFilePath(std::string_view userFileFolder, int user, int group);
// "%s\HST%03d.%03d": the group file's folder, the user number, the group number.
std::string HistoryFilePath(std::string_view groupFileFolder, int user, int group);
