/*
 * Expresses Windows file attributes through Linux permission bits and a replaceable provider for
 * the hidden flag. Both public calls resolve and stat the name first through StatNamed, then work
 * with the permission bits, and ask the provider last, handing it the host path. The provider is
 * shared by the whole process.
 */
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/runtime/host_errors.h"
#include "platform/runtime/paths.h"

namespace rt {

namespace {

HiddenProvider DefaultHiddenProvider() {
    // Linux files are never hidden; asking to hide one succeeds and changes nothing.
    return HiddenProvider{[](std::string_view) { return false; }, [](std::string_view, bool) { return true; }};
}

HiddenProvider& Hidden() {
    static HiddenProvider provider = DefaultHiddenProvider();
    return provider;
}

// The host path and its status; false with the last error set when the name leads nowhere.
bool StatNamed(std::string_view winPath, std::string& host, struct stat& st) {
    host = HostPath(winPath);
    if (!host.empty() && stat(host.c_str(), &st) == 0) return true;
    // errno says nothing about an empty host path, as stat was not called, so ENOENT stands in.
    SetLastErrorForPath(host.empty() ? ENOENT : errno, host);
    return false;
}

mode_t CurrentUmask() {
    // umask returns the current mask only while setting a new one, so the old value is put back at
    // once.
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

uint32_t GetFileAttributes(std::string_view winPath) {
    std::string host;
    struct stat st;
    if (!StatNamed(winPath, host, st)) return INVALID_FILE_ATTRIBUTES;
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (Hidden().isHidden && Hidden().isHidden(host)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL is given only when no other bit applies: a visible file with mode 0644 gives NORMAL,
    // one with 0444 gives READONLY.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool SetFileAttributes(std::string_view winPath, uint32_t attributes) {
    std::string host;
    struct stat st;
    if (!StatNamed(winPath, host, st)) return false;
    mode_t mode = st.st_mode & 07777;
    mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    // Stays equal to mode when nothing has to change, which skips chmod. Restoring 0444 under
    // umask 022 shifts the read bits to 0222, masks them to 0200 and gives 0644; the owner's write
    // bit returns even if the umask bars it.
    mode_t wanted = mode;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        wanted = mode & ~writeBits;
    } else if ((mode & writeBits) == 0) {
        // Write comes back wherever read is allowed, as far as the umask lets it.
        wanted = mode | (((mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 1) & ~CurrentUmask()) | S_IWUSR;
    }
    if (wanted != mode && chmod(host.c_str(), wanted) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    bool hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    // The mode has already been changed here, so a refusal by the provider leaves the new
    // permission bits in place.
    if (Hidden().setHidden && !Hidden().setHidden(host, hidden)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

void SetHiddenProvider(HiddenProvider provider) { Hidden() = std::move(provider); }

void ResetHiddenProvider() { Hidden() = DefaultHiddenProvider(); }

}  // namespace rt
