/*
 * Tells whether a Windows-form path, once its symbolic links are followed on the host, lies in the
 * program folder, the product's folder or an added root. IsConfined resolves the path once and
 * compares it with each root in turn, resolving the roots anew on every call, so they are kept as
 * Windows names. SetProductRoot and AddAllowedRoot fill the shared root lists, and
 * ResetAllowedRoots empties them.
 */
#include "platform/runtime/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/runtime/errors.h"

namespace rt {

namespace {

std::string productRoot;
std::vector<std::string> productFolders;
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
    // realpath needs every part to exist, so missing parts move from the end of the path to this
    // tail until the rest resolves. With /a a link to /x and no b in it, /a/b/c becomes /x plus
    // b/c, giving /x/b/c.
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
    if (root == "/") return path[0] == '/';
    if (path.compare(0, root.size(), root) != 0) return false;
    // The next character must be a slash: /opt/app2 starts with /opt/app but does not lie in it.
    return path.size() == root.size() || path[root.size()] == '/';
}

std::string ResolveWin(const std::string& winPath) { return winPath.empty() ? "" : ResolveHost(HostPath(winPath)); }

// A root at "/" or above the program folder would let a name reach nearly anything.
bool IsWide(const std::string& root) {
    const std::string program = ResolveWin(ProgramFolder());
    return root == "/" || (root != program && IsInside(program, root));
}

bool InsideWinRoot(const std::string& path, const std::string& winRoot) {
    const std::string root = ResolveWin(winRoot);
    return !IsWide(root) && IsInside(path, root);
}

// A wide product root does not count as a whole; only the folders named in productFolders beneath
// it do.
bool InsideProduct(const std::string& path) {
    const std::string root = ResolveWin(productRoot);
    if (root.empty()) return false;
    if (!IsWide(root)) return IsInside(path, root);
    for (const std::string& folder : productFolders) {
        if (InsideWinRoot(path, productRoot + "\\" + folder)) return true;
    }
    return false;
}

}  // namespace

bool IsConfined(std::string_view winPath) {
    const std::string path = ResolveWin(std::string(winPath));
    bool inside = !path.empty() && (InsideWinRoot(path, ProgramFolder()) || InsideProduct(path));
    for (size_t i = 0; !inside && i < addedRoots.size(); ++i) inside = InsideWinRoot(path, addedRoots[i]);
    // A refused path reports the same error as a missing file.
    if (!inside) SetLastError(ERROR_FILE_NOT_FOUND);
    return inside;
}

void SetProductRoot(std::string_view winFolder, std::vector<std::string> ownFolders) {
    productRoot = std::string(winFolder);
    productFolders.clear();
    for (std::string& folder : ownFolders) {
        // An empty name joined to the root would name the root itself.
        if (!folder.empty()) productFolders.push_back(std::move(folder));
    }
}

void AddAllowedRoot(std::string_view winFolder) { addedRoots.emplace_back(winFolder); }

void ResetAllowedRoots() {
    productRoot.clear();
    productFolders.clear();
    addedRoots.clear();
}

}  // namespace rt
