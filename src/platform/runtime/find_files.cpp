/*
 * Lists the entries of one folder that match a wildcard pattern. The Windows-form argument is cut
 * into folder and pattern, HostPath maps the folder, and each name from readdir must pass Matches
 * before stat fills in its kind and size. Sorting by name makes the result independent of
 * directory order. An empty result comes with a last error that tells a folder that could not be
 * opened from one without a match.
 */
#include "platform/runtime/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/runtime/errors.h"
#include "platform/runtime/host_errors.h"

namespace rt {

namespace {

bool SameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// '*' any run of characters, '?' one character, letters without case.
bool Matches(std::string_view pattern, std::string_view name) {
    // starP and starN remember the latest '*' and where its run ends in the name; on a mismatch
    // the run grows by one character and matching resumes after the star. "a*c" against "abcc":
    // the star takes nothing, then "b", then "bc", and the last 'c' matches.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<FoundFile> FindFiles(std::string_view winPattern) {
    std::vector<FoundFile> found;
    size_t sep = winPattern.find_last_of("\\/");
    std::string_view folder;
    std::string_view pattern = winPattern;
    if (sep != std::string_view::npos) {
        folder = winPattern.substr(0, sep + 1);
        pattern = winPattern.substr(sep + 1);
    } else if (winPattern.size() >= 2 && winPattern[1] == ':') {
        // With no separator the drive alone is the folder: "C:*.txt" searches "C:" for "*.txt".
        folder = winPattern.substr(0, 2);
        pattern = winPattern.substr(2);
    }
    // "*.*" is everything on Windows, names without a dot included.
    std::string effective = pattern == "*.*" ? std::string("*") : std::string(pattern);
    std::string hostFolder = folder.empty() ? "." : HostPath(folder);
    DIR* dir = opendir(hostFolder.c_str());
    if (!dir) {
        SetLastErrorForPath(errno, hostFolder);
        // What failed to open is itself a folder, so even with its parent present the error has to
        // be "path not found".
        if (GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_PATH_NOT_FOUND);
        return found;
    }
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !Matches(effective, name)) continue;
        FoundFile file;
        file.name = std::string(name);
        struct stat st;
        std::string full = hostFolder == "/" ? "/" + file.name : hostFolder + "/" + file.name;
        // A failed stat, as on a dangling link, still lists the entry, as a non-folder of size 0.
        if (stat(full.c_str(), &st) == 0) {
            file.isFolder = S_ISDIR(st.st_mode);
            file.size = file.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
        }
        found.push_back(std::move(file));
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    if (found.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
    return found;
}

}  // namespace rt
