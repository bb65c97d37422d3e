// The step a user has reached, as the user list's status column shows it: the record's
// current step, or the next one once its question has reached the step's question count
// held in the user's score file.
#pragma once

#include <optional>
#include <string>

#include "forms/stored_records.h"

// "%s\SCO%03d.%03d": the user file's data folder, the user number, the group number.
std::string ScoreFilePathOf(const std::string& dataFolder, int user, int group);

// Nothing when the score file does not open, is shorter than its question count says, or
// the record's question count is outside 1..1023.
std::optional<int> ReachedStep(const std::string& scoreFilePath, const StoredUser& user);
