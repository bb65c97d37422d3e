// A read-only registry that answers the lookups the program makes: the programs registered
// for web pages (".htm") and mail links ("mailto") are the desktop's opener (xdg-open, when
// installed); there is no system-information tool, so its keys do not exist. Nothing is
// ever written or created. Callers start the program found with rt::Spawn and an argv.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

class TRegistry {
public:
    HKEY RootKey = HKEY_CURRENT_USER;

    // A key beginning with '\' is taken from the root, any other from the open key. Only
    // existing keys open: canCreate cannot make one here.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    bool KeyExists(const std::string& key) const;
    void CloseKey();
    const std::string& CurrentPath() const { return current_; }

    // "" names the key's default value. A missing value reads as the empty text.
    bool ValueExists(const std::string& name) const;
    std::string ReadString(const std::string& name) const;

private:
    std::string Resolve(const std::string& key) const;

    bool open_ = false;
    HKEY openRoot_ = 0;
    std::string current_;
};

// The program that opens web pages and mail links: by default xdg-open from PATH; tests set
// another, and an empty one means none is registered.
void SetDesktopOpener(const std::string& hostProgramPath);
void ResetDesktopOpener();
std::string DesktopOpener();

// FindExecutableA: the program registered for an existing file (the desktop's opener) goes to
// result (at most 260 bytes with its terminator). Returns a value above 32 on success,
// 2 when the file does not exist, 31 when no program is registered.
constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_NOASSOC = 31;
intptr_t FindExecutableA(const char* file, const char* directory, char* result);

}  // namespace ui
