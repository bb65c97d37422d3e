#include "forms/folder_path.h"

#include <cstdio>

std::string FormatFolderPath(const char* pattern, const std::string& folder, int first, int second) {
    const int length = std::snprintf(nullptr, 0, pattern, folder.c_str(), first, second);
    if (length < 0) return "";
    std::string path(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(path.data(), path.size(), pattern, folder.c_str(), first, second);
    path.pop_back();
    return path;
}

std::string FormatFolderPath3(const char* pattern, const std::string& a, const std::string& b, const std::string& c) {
    const int length = std::snprintf(nullptr, 0, pattern, a.c_str(), b.c_str(), c.c_str());
    if (length < 0) return "";
    std::string path(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(path.data(), path.size(), pattern, a.c_str(), b.c_str(), c.c_str());
    path.pop_back();
    return path;
}
