/*
 * Opens, builds and erases local ISAM files and passes record operations to the engine through one
 * handle. Open checks the path and then goes through OpenFile, which closes the previous file
 * first; Build does so through Erase. Close, Flush, Read, Rewrite and Start call Enter first and
 * test Handle only afterwards, so a change the AccessHook makes to Handle counts. Build and Start
 * take their key from Key, which must be filled beforehand.
 */
#include "records/io_isam.h"

#include <cerrno>
#include <string>

#include "isam/isam.h"
#include "platform/runtime/paths.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Access denied covers a lock file that cannot be made; a read-only file system as well.
bool CallsForReadOnly(int error) { return error == EACCES || error == EROFS; }

}  // namespace

ioIsam::~ioIsam() {
    Flush();
    Close();
}

int ioIsam::Open(std::string_view path, int mode, int recordLength) {
    if (path.empty()) return -1;
    rt::PathParts parts = rt::SplitPath(path);
    std::string dir = parts.dir;
    std::string fullPath = parts.drive + parts.dir + parts.name + ".dat";
    while (!dir.empty() && IsSeparator(dir.back())) dir.pop_back();
    // Nothing in the object has changed yet, so a path refused here leaves a file that is already
    // open untouched.
    if (parts.drive.size() > DriveChars || parts.name.size() > NameChars || dir.size() > DirChars ||
        fullPath.size() > FullPathChars)
        return -1;

    OpenMode = mode;
    if (rt::IsRegularFile(fullPath)) {
        Missing = 0;
    } else {
        // A folder of that name fails the open too, but does not count as missing.
        Missing = rt::PathExists(fullPath) ? 0 : 1;
        return -1;
    }
    // The last dot is the one of the ".dat" added above, so dots in folder names stay.
    std::string basePath = fullPath.substr(0, fullPath.rfind('.'));

    int handle = OpenFile(basePath, OpenMode);
    if (handle < 0 && CallsForReadOnly(is_error)) {
        // The flag goes into OpenMode itself, so the object keeps the mode of the second try.
        OpenMode |= ISM_NOLOCK;
        handle = OpenFile(basePath, OpenMode);
    }
    if (handle >= 0 && recordLength > 0 && isrecordlength(handle) != recordLength) {
        isclose(handle);
        // Set after the close, so that closing cannot replace the reason for the refusal.
        is_error = ISE_BADARG;
        handle = Handle = -1;
    }
    if (handle >= 0) {
        Drive = parts.drive;
        Dir = dir;
        Name = parts.name;
        FullPath = basePath;
    }
    return handle;
}

int ioIsam::OpenFile(std::string_view basePath, int mode) {
    Close();
    Handle = isopen(std::string(basePath).c_str(), mode);
    return Handle;
}

int ioIsam::Build(std::string_view basePath, int recordLength, int mode) {
    if (Key.nparts <= 0) return -1;
    Erase(basePath);
    iskeyspec key = EngineKey();
    Handle = isbuild(std::string(basePath).c_str(), recordLength, &key, mode);
    return Handle;
}

int ioIsam::Close() {
    Enter();
    if (Handle < 0) return -1;
    int result = isclose(Handle);
    if (result == 0) Handle = -1;
    return result;
}

int ioIsam::Erase(std::string_view basePath) {
    Close();
    std::string name(basePath.empty() ? std::string_view(FullPath) : basePath);
    if (name.empty()) return -1;
    return iserase(name.c_str());
}

int ioIsam::Flush() {
    Enter();
    if (Handle < 0) return -1;
    return isflush(Handle);
}

int ioIsam::Read(void* record, int mode) {
    Enter();
    if (Handle < 0) return -1;
    return isread(Handle, record, mode);
}

int ioIsam::Rewrite(const void* record) {
    Enter();
    if (Handle < 0) return -1;
    return isrewrite(Handle, record);
}

int ioIsam::Start(int keyLength, void* record, int mode) {
    Enter();
    if (Handle < 0 || Key.nparts <= 0) return -1;
    iskeyspec key = EngineKey();
    return isstart(Handle, &key, keyLength, record, mode);
}
