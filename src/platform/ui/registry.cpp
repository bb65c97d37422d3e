/*
 * Answers registry lookups from a small table built on demand around one program, the desktop
 * opener. TRegistry turns a key into a normalized path, checks it against that table and remembers
 * the open key, while FindExecutableA reports the same opener for any file that exists. The table
 * is rebuilt on every lookup, so changing the opener takes effect at once, even for a key that is
 * already open.
 */
#include "platform/ui/registry.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/runtime/paths.h"

namespace ui {

namespace {

constexpr size_t MaxPath = 260;
// What the system returns on success is an instance handle; any value above 32 says found.
constexpr intptr_t Found = 42;
// Links the lookups: ".htm" has this name as its default value, and the key of this name holds the
// open command.
constexpr const char* WebPageType = "htmlfile";

// No value means the PATH search decides; an empty string is a real setting that means no opener.
std::optional<std::string>& OpenerOverride() {
    static std::optional<std::string> opener;
    return opener;
}

// Changes only the letters A to Z, whatever the locale; other bytes stay as they are.
std::string Lower(std::string text) {
    for (char& c : text) c = char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return text;
}

// A key path without leading, trailing or doubled backslashes, in small letters.
std::string Normalized(const std::string& key) {
    std::string out;
    for (char c : key) {
        // Drops a backslash at the start or after another one, so "\Mailto\\Shell\" ends up as
        // "mailto\shell".
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == '\\') out.pop_back();
    return Lower(out);
}

// Returns the first match in PATH order. Empty and relative entries are skipped.
std::string FoundOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = folder + "/" + name;
            if (rt::IsRegularFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// The command the opener is registered with: the program in quotes and the target as %1,
// so callers that take the text between the quotes get the program alone.
std::string OpenCommand() {
    std::string opener = DesktopOpener();
    return opener.empty() ? std::string() : "\"" + opener + "\" %1";
}

// The default values of the keys that exist; every key on the way to one exists too.
std::vector<std::pair<std::string, std::string>> Keys(HKEY root) {
    // Only HKEY_CLASSES_ROOT has keys. TRegistry starts with HKEY_CURRENT_USER, so a caller must
    // set RootKey before it can find any of them.
    if (root != HKEY_CLASSES_ROOT || DesktopOpener().empty()) return {};
    std::string command = OpenCommand();
    std::string type = WebPageType;
    return {
        {".htm", type},
        {".html", type},
        {type + "\\shell\\open\\command", command},
        {"mailto\\shell\\open\\command", command},
    };
}

bool KeyExistsUnder(HKEY root, const std::string& normalized) {
    // The empty path is the root itself, which exists even when it has no keys.
    if (normalized.empty()) return true;
    for (const auto& [key, value] : Keys(root)) {
        // The added backslash makes only whole parts match: "mailto\shell" exists because of the
        // longer key, but "mail" does not.
        if (key == normalized || key.rfind(normalized + "\\", 0) == 0) return true;
    }
    return false;
}

// A key that exists only as a step on the way to another has no default value.
std::optional<std::string> DefaultValue(HKEY root, const std::string& normalized) {
    for (const auto& [key, value] : Keys(root)) {
        if (key == normalized) return value;
    }
    return std::nullopt;
}

}  // namespace

std::string TRegistry::Resolve(const std::string& key) const {
    bool absolute = !key.empty() && key.front() == '\\';
    // Normalized also strips the leading backslash of an absolute key.
    if (absolute || !open_ || current_.empty()) return Normalized(key);
    return Normalized(current_ + "\\" + key);
}

bool TRegistry::OpenKey(const std::string& key, bool) {
    std::string path = Resolve(key);
    // An open key keeps the root it was opened under, so a new RootKey counts only after CloseKey.
    HKEY root = open_ ? openRoot_ : RootKey;
    // On failure the key that was open before stays open.
    if (!KeyExistsUnder(root, path)) return false;
    open_ = true;
    openRoot_ = root;
    current_ = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) { return OpenKey(key, false); }

bool TRegistry::KeyExists(const std::string& key) const {
    return KeyExistsUnder(open_ ? openRoot_ : RootKey, Resolve(key));
}

void TRegistry::CloseKey() {
    open_ = false;
    openRoot_ = 0;
    current_.clear();
}

bool TRegistry::ValueExists(const std::string& name) const {
    // Only default values exist, so any name other than the empty one is missing.
    return open_ && name.empty() && DefaultValue(openRoot_, current_).has_value();
}

std::string TRegistry::ReadString(const std::string& name) const {
    if (!ValueExists(name)) return {};
    return *DefaultValue(openRoot_, current_);
}

void SetDesktopOpener(const std::string& hostProgramPath) { OpenerOverride() = hostProgramPath; }

void ResetDesktopOpener() { OpenerOverride().reset(); }

std::string DesktopOpener() {
    if (OpenerOverride()) return *OpenerOverride();
    return FoundOnPath("xdg-open");
}

intptr_t FindExecutableA(const char* file, const char* directory, char* result) {
    // Cleared first, so that every failure leaves the caller an empty string.
    if (result != nullptr) result[0] = '\0';
    if (file == nullptr) return SE_ERR_FNF;
    bool found = rt::IsRegularFile(file);
    if (!found && directory != nullptr && *directory != '\0') {
        std::string folder = directory;
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        found = rt::IsRegularFile(folder + file);
    }
    // The file is checked before the opener, so a missing file gives SE_ERR_FNF even when no
    // opener is registered.
    if (!found) return SE_ERR_FNF;
    std::string opener = DesktopOpener();
    // A path of 259 characters just fits with its terminator; one of 260 is refused.
    if (opener.empty() || opener.size() >= MaxPath) return SE_ERR_NOASSOC;
    if (result != nullptr) std::memcpy(result, opener.c_str(), opener.size() + 1);
    return Found;
}

}  // namespace ui
