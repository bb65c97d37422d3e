/*
 * Thin wrappers around FormattedText: the pattern's placeholders must match the arguments in order
 * and type, since texts go in as C strings.
 */
#include "forms/folder_path.h"

#include "foundation/format_text.h"

std::string FormatFolderPath(const char* pattern, const std::string& folder, int first, int second) {
    return FormattedText(pattern, folder.c_str(), first, second);
}

std::string FormatFolderPath3(const char* pattern, const std::string& a, const std::string& b, const std::string& c) {
    return FormattedText(pattern, a.c_str(), b.c_str(), c.c_str());
}
