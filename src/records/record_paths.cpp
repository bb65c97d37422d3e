#include "records/record_paths.h"

#include <cstdio>

#include "foundation/name_table.h"

namespace {

std::string FormatUserPath(int slot, std::string_view folder, int user, int group) {
    const std::string folderText(folder);
    const char* pattern = NameTable[slot];
    const int length = std::snprintf(nullptr, 0, pattern, folderText.c_str(), user, group);
    if (length < 0) return {};
    std::string path(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(path.data(), path.size(), pattern, folderText.c_str(), user, group);
    path.resize(static_cast<size_t>(length));
    return path;
}

}  // namespace

std::string ScoreFilePath(std::string_view userFileFolder, int user, int group) {
    return FormatUserPath(NT_SCORE_FILE, userFileFolder, user, group);
}

std::string HistoryFilePath(std::string_view groupFileFolder, int user, int group) {
    return FormatUserPath(NT_HISTORY_FILE, groupFileFolder, user, group);
}
