/*
 * Works out where the program runs from and derives its Windows-form path, its folder and the type
 * of its drive. All three rest on one stored host path, which SetProgramPath sets or ProgramHost
 * reads from the system on first use. The drive type override is separate state and applies only
 * to the program's own drive.
 */
#include "platform/runtime/paths.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <cctype>
#include <climits>

#include "platform/runtime/errors.h"

namespace rt {

namespace {

constexpr long Iso9660Magic = 0x9660;
constexpr long UdfMagic = 0x15013346;
constexpr uint32_t NoDriveOverride = 0xFFFFFFFF;

std::string programHost;  // host path of the executable; empty until first asked
uint32_t driveTypeOverride = NoDriveOverride;

const std::string& ProgramHost() {
    if (programHost.empty()) {
        char buffer[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        // readlink writes no terminator, so the length bounds the copy. After a failure the string
        // stays empty and the next call tries again.
        if (length > 0) programHost.assign(buffer, static_cast<size_t>(length));
    }
    return programHost;
}

bool EndsWithExeNoCase(const std::string& path) {
    // On a shorter path, size() - 4 would wrap around.
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".exe";
}

uint32_t DriveTypeOf(const std::string& hostFolder) {
    struct statfs info;
    // A folder that cannot be queried counts as a fixed disk.
    if (statfs(hostFolder.c_str(), &info) != 0) return DRIVE_FIXED;
    long type = static_cast<long>(info.f_type);
    return (type == Iso9660Magic || type == UdfMagic) ? DRIVE_CDROM : DRIVE_FIXED;
}

}  // namespace

std::string ProgramPath() {
    const std::string& host = ProgramHost();
    if (host.empty()) return "";
    // The name ends in ".exe" so that "path without extension" means what it does on Windows.
    std::string path = std::string(1, ProgramDrive()) + ":" + host;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    // "/opt/x/run" becomes "C:\opt\x\run.exe", while a name ending in ".EXE" stays as it is.
    if (!EndsWithExeNoCase(path)) path += ".exe";
    return path;
}

std::string ProgramFolder() {
    std::string path = ProgramPath();
    size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash);
}

char ProgramDrive() { return 'C'; }

void SetProgramPath(std::string_view hostExecutablePath) { programHost = std::string(hostExecutablePath); }

uint32_t GetDriveTypeA(const char* rootPath) {
    char drive = ProgramDrive();
    if (rootPath && rootPath[0]) {
        // Index 2 is read only after index 1 proved to be ':', so a one-character string is not
        // read past its end. "C:", "C:\" and "C:/" pass, as does anything after that separator.
        if (rootPath[1] != ':' || (rootPath[2] != '\0' && rootPath[2] != '\\' && rootPath[2] != '/'))
            return DRIVE_NO_ROOT_DIR;
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rootPath[0])));
        if (drive == '?') drive = ProgramDrive();
    }
    // HostPath maps every drive letter to the host root, so another drive is judged by the file
    // system there.
    if (drive != ProgramDrive()) return DriveTypeOf("/");
    if (driveTypeOverride != NoDriveOverride) return driveTypeOverride;
    // Empty only when the program path is unknown; the root then stands in.
    std::string folder = HostPath(ProgramFolder());
    return DriveTypeOf(folder.empty() ? "/" : folder);
}

void SetDriveTypeOverride(uint32_t type) { driveTypeOverride = type; }

void ClearDriveTypeOverride() { driveTypeOverride = NoDriveOverride; }

}  // namespace rt
