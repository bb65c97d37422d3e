/*
 * Builds both file names by filling a NameTable pattern with folder, user and group, in that
 * order.
 */
#include "records/record_paths.h"

#include <string>

#include "foundation/format_text.h"
#include "foundation/name_table.h"

namespace {

std::string FormatUserPath(int slot, std::string_view folder, int user, int group) {
    // The pattern needs a NUL-terminated folder, which a string_view does not promise; the
    // temporary string lives until the call returns.
    return FormattedText(NameTable[slot], std::string(folder).c_str(), user, group);
}

}  // namespace

std::string ScoreFilePath(std::string_view userFileFolder, int user, int group) {
    return FormatUserPath(NtScoreFile, userFileFolder, user, group);
}

std::string HistoryFilePath(std::string_view groupFileFolder, int user, int group) {
    return FormatUserPath(NtHistoryFile, groupFileFolder, user, group);
}
