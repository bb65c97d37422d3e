#include "platform/runtime/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/runtime/errors.h"

namespace rt {

namespace {

std::string productRoot;
std::vector<std::string> addedRoots;

// The host path as the system will reach it: absolute, with every existing part's
// symbolic links resolved. Empty when it cannot be told safely (a dangling link on the way,
// whose target a create would follow).
std::string ResolveHost(std::string host) {
    if (host.empty()) return "";
    if (host[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return "";
        host = (host == ".") ? std::string(cwd) : std::string(cwd) + "/" + host;
    }
    std::string missingTail;
    std::string existing = host;
    for (;;) {
        char resolved[PATH_MAX];
        if (realpath(existing.c_str(), resolved)) {
            std::string result = resolved;
            if (!missingTail.empty()) result += (result == "/" ? "" : "/") + missingTail;
            return result;
        }
        struct stat st;
        if (lstat(existing.c_str(), &st) == 0) return "";  // there, yet not resolvable
        size_t slash = existing.find_last_of('/');
        if (slash == std::string::npos) return "";
        std::string part = existing.substr(slash + 1);
        missingTail = missingTail.empty() ? part : part + "/" + missingTail;
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
}

bool IsInside(const std::string& path, const std::string& root) {
    if (root.empty() || path.empty()) return false;
    if (root == "/") return true;
    if (path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

bool InsideWinRoot(const std::string& path, const std::string& winRoot) {
    if (winRoot.empty()) return false;
    return IsInside(path, ResolveHost(HostPath(winRoot)));
}

}  // namespace

bool IsConfined(std::string_view winPath) {
    std::string path = ResolveHost(HostPath(winPath));
    bool inside = !path.empty() &&
                  (InsideWinRoot(path, ProgramFolder()) || InsideWinRoot(path, productRoot));
    for (size_t i = 0; !inside && i < addedRoots.size(); ++i) inside = InsideWinRoot(path, addedRoots[i]);
    if (!inside) SetLastError(ERROR_FILE_NOT_FOUND);
    return inside;
}

void SetProductRoot(std::string_view winFolder) { productRoot = std::string(winFolder); }

void AddAllowedRoot(std::string_view winFolder) { addedRoots.emplace_back(winFolder); }

void ResetAllowedRoots() {
    productRoot.clear();
    addedRoots.clear();
}

}  // namespace rt
