/*
 * Maps Windows-form paths to host paths, splits, joins and completes them, and tests or creates
 * what they name. HostPath is the centre: ParseWinPath settles drive and dots by text alone, then
 * each part is looked up on disk. The existence tests and folder makers reach it through
 * ResolveHost and turn a failed system call into a last error with SetLastErrorForPath. SplitPath,
 * MakePath and FullPathName never look at the files a path names.
 */
#include "platform/runtime/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstring>

#include "platform/runtime/errors.h"
#include "platform/runtime/host_errors.h"

namespace rt {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && (std::isalpha(static_cast<unsigned char>(path[0])) || path[0] == '?');
}

// Case folding of cp1252 letters, so accented names match the way Windows matches them.
unsigned char FoldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // In both ranges the small letter lies 32 above the capital, as 0xC9 to 0xE9. 0xD7 is the
    // multiplication sign, not a letter, and the pairs in the switch do not follow that offset.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Parts hold no separators, empty strings or "."; a ".." can stand only at the front of a relative
// path.
struct ParsedPath {
    bool absolute = false;
    std::vector<std::string> parts;
};

// Drive, separators and ".." are settled lexically, as Windows does before it looks.
ParsedPath ParseWinPath(std::string_view path) {
    ParsedPath parsed;
    size_t pos = 0;
    if (HasDrive(path)) {
        // A drive makes the path absolute even without a separator, so "C:X.DAT" parses like
        // "C:\X.DAT".
        parsed.absolute = true;
        pos = 2;
    } else if (!path.empty() && IsSeparator(path[0])) {
        parsed.absolute = true;
    }
    while (pos < path.size()) {
        while (pos < path.size() && IsSeparator(path[pos])) ++pos;
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::string_view part = path.substr(pos, end - pos);
        pos = end;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." removes the part before it, is dropped at the root, and is kept where a
            // relative path climbs above its start: "A\..\..\B" gives "..", "B", while "C:\..\B"
            // gives "B".
            if (!parsed.parts.empty() && parsed.parts.back() != "..")
                parsed.parts.pop_back();
            else if (!parsed.absolute)
                parsed.parts.emplace_back("..");
            continue;
        }
        parsed.parts.emplace_back(part);
    }
    return parsed;
}

std::string JoinHost(const std::string& base, std::string_view part) {
    if (base.empty()) return std::string(part);
    if (base.back() == '/') return base + std::string(part);
    return base + "/" + std::string(part);
}

// The entry of a folder whose name matches case-insensitively; the smallest such name
// when several do, so the choice does not depend on the order the folder lists them.
bool FindNoCase(const std::string& folder, const std::string& part, std::string& found) {
    // An empty folder is the start of a relative path, which means the working folder.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!EqualNoCase(name, part)) continue;
        if (!any || name < found) found = std::string(name);
        any = true;
    }
    closedir(dir);
    return any;
}

// Follows links, so a dangling link fails here although HostEntryExists finds it.
bool StatHost(std::string_view winPath, struct stat& st) {
    std::string host;
    if (!ResolveHost(winPath, host)) return false;
    if (stat(host.c_str(), &st) != 0) {
        SetLastErrorForPath(errno, host);
        return false;
    }
    return true;
}

}  // namespace

bool ResolveHost(std::string_view winPath, std::string& host) {
    // HostPath returns an empty string only for an empty name. A missing file therefore still
    // resolves, and the caller's own system call has to report it.
    host = HostPath(winPath);
    if (!host.empty()) return true;
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
}

bool HostEntryExists(const std::string& hostPath) {
    struct stat st;
    return lstat(hostPath.c_str(), &st) == 0;
}

std::string HostParent(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

void SetLastErrorForPath(int err, const std::string& hostPath) {
    // ENOENT does not say whether the last name or a folder above it is missing, so the parent is
    // tested. The code comes in as an argument because this stat may overwrite errno.
    if (err == ENOENT) {
        struct stat st;
        std::string parent = HostParent(hostPath);
        bool folderThere = stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        SetLastError(folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return;
    }
    SetLastErrorFromErrno(err);
}

// "C:\ORV\X.DAT" gives "C:", "\ORV\", "X" and ".DAT"; the parts joined in order restore the input.
// The folder is removed before the dot is searched, so a dot in a folder name never starts the
// extension. ".cfg" has an empty name and the extension ".cfg".
PathParts SplitPath(std::string_view path) {
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    size_t lastSep = path.find_last_of("\\/");
    if (lastSep != std::string_view::npos) {
        parts.dir = std::string(path.substr(0, lastSep + 1));
        path.remove_prefix(lastSep + 1);
    }
    size_t dot = path.find_last_of('.');
    if (dot != std::string_view::npos) {
        parts.ext = std::string(path.substr(dot));
        path = path.substr(0, dot);
    }
    parts.name = std::string(path);
    return parts;
}

// Adds only the punctuation that is missing, and uses just the first character of the drive, so
// "C" and "C:" do the same. A folder gets no leading separator: "C", "ORV", "X", "DAT" give
// "C:ORV\X.DAT".
std::string MakePath(std::string_view drive, std::string_view dir, std::string_view name, std::string_view ext) {
    std::string path;
    if (!drive.empty()) {
        path += drive[0];
        path += ':';
    }
    if (!dir.empty()) {
        path += dir;
        if (!IsSeparator(dir.back())) path += '\\';
    }
    path += name;
    if (!ext.empty()) {
        if (ext[0] != '.') path += '.';
        path += ext;
    }
    return path;
}

std::string HostPath(std::string_view winPath) {
    if (winPath.empty()) return "";
    ParsedPath parsed = ParseWinPath(winPath);
    std::string host = parsed.absolute ? "/" : "";
    // Stays true while everything joined so far was found. With only "/ORV" on disk,
    // "C:\orv\New\a.dat" takes the real spelling of the first part and keeps the rest, giving
    // "/ORV/New/a.dat".
    bool lookingUp = true;
    for (const std::string& part : parsed.parts) {
        if (lookingUp && part != "..") {
            std::string exact = JoinHost(host, part);
            // The exact name goes first: it wins over entries that differ only in case and saves
            // reading the folder.
            if (HostEntryExists(exact)) {
                host = exact;
                continue;
            }
            std::string found;
            if (FindNoCase(host, part, found)) {
                host = JoinHost(host, found);
                continue;
            }
            // Nothing below a missing component can exist.
            lookingUp = false;
        }
        // Reached by missing parts and by leading ".." parts; the latter are joined without a
        // lookup, and lookups go on after them.
        host = JoinHost(host, part);
    }
    // Nothing is left when a relative path cancels itself out, as "." or "A\.." does; that is the
    // working folder.
    return host.empty() ? "." : host;
}

std::string FullPathName(std::string_view winPath) {
    if (winPath.empty()) return "";
    std::string path(winPath);
    if (!ParseWinPath(path).absolute) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr) return "";
        // The working folder goes in front before the second parse so that a leading ".." can
        // collapse into it: in /home/x, "..\a.dat" becomes "C:\home\a.dat".
        path = std::string(cwd) + "\\" + path;
    }
    // Read from winPath, since path may by now start with the working folder and carry no drive.
    const char letter = HasDrive(winPath) && winPath[0] != '?'
                            ? static_cast<char>(std::toupper(static_cast<unsigned char>(winPath[0])))
                            : ProgramDrive();
    std::string full = std::string(1, letter) + ":";
    const ParsedPath parsed = ParseWinPath(path);
    for (const std::string& part : parsed.parts) full += "\\" + part;
    // The root has no parts and would otherwise come out as a bare "C:".
    if (parsed.parts.empty()) full += "\\";
    return full;
}

bool PathExists(std::string_view winPath) {
    struct stat st;
    return StatHost(winPath, st);
}

// When the entry exists but is of another kind, the result is false and the last error stays as it
// was; IsFolder does the same.
bool IsRegularFile(std::string_view winPath) {
    struct stat st;
    return StatHost(winPath, st) && S_ISREG(st.st_mode);
}

bool IsFolder(std::string_view winPath) {
    struct stat st;
    return StatHost(winPath, st) && S_ISDIR(st.st_mode);
}

// A folder that already exists counts as a failure here, unlike in MakeFolders.
bool MakeFolder(std::string_view winPath) {
    std::string host;
    if (!ResolveHost(winPath, host)) return false;
    if (mkdir(host.c_str(), 0777) != 0) {
        SetLastErrorForPath(errno, host);
        return false;
    }
    return true;
}

bool MakeFolders(std::string_view winFolder) {
    std::string host;
    if (!ResolveHost(winFolder, host)) return false;
    // Existing components are already resolved, so each missing prefix is made as written.
    for (size_t slash = host.find('/', 1);; slash = host.find('/', slash + 1)) {
        // The search starts at 1 to skip the root slash. "/a/b" yields "/a", then, with no slash
        // left, the whole path, after which the loop returns.
        std::string prefix = host.substr(0, slash);
        struct stat st;
        if (stat(prefix.c_str(), &st) != 0) {
            // EEXIST is accepted because another process may create the folder between the stat
            // and this call.
            if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
                // SetLastErrorForPath may call stat, which can change errno, so the code is put
                // back for the caller.
                const int err = errno;
                SetLastErrorForPath(err, prefix);
                errno = err;
                return false;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            errno = ENOTDIR;
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

uint32_t GetShortPathNameA(const char* longPath, char* shortPath, uint32_t size) {
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!PathExists(longPath)) return 0;
    size_t length = std::strlen(longPath);
    // Nothing is copied in this case. The 12 characters of "C:\ORV\X.DAT" with size 12 return 13;
    // a copy returns 12, so a non-zero result below size means success.
    if (!shortPath || size < length + 1) return static_cast<uint32_t>(length + 1);
    // memmove lets the caller pass the same buffer as source and target.
    std::memmove(shortPath, longPath, length + 1);
    return static_cast<uint32_t>(length);
}

}  // namespace rt
