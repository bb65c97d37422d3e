// Windows-form paths on a Linux file system.
// Program code keeps paths as the program builds them ("MSG\GB\COMMON.MSG", "C:\ORV\X.DAT",
// "?:\..."); they are mapped to host paths only here, at the system-call boundary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The four parts of a path, as the runtime's path splitter gives them: drive "C:",
// folder with its trailing separator, name, extension with its dot. Both separators count.
struct PathParts {
    std::string drive;
    std::string dir;
    std::string name;
    std::string ext;
};
PathParts SplitPath(std::string_view path);
std::string MakePath(std::string_view drive, std::string_view dir, std::string_view name, std::string_view ext);

// Maps a Windows-form path to a host path: '\' and '/' separate, any "X:" drive is the
// root, '?' as first character stands for the program's drive, ".." is collapsed lexically,
// each existing component is found exactly, else case-insensitively; missing components
// stay as written. Relative paths stay relative to the working folder.
std::string HostPath(std::string_view winPath);

bool PathExists(std::string_view winPath);
bool IsRegularFile(std::string_view winPath);
bool IsFolder(std::string_view winPath);
// Creates one folder; false (last error set) when it cannot.
bool MakeFolder(std::string_view winPath);
// Creates every missing folder of a folder path; a file on the way fails it with last error 3
// and errno ENOTDIR.
bool MakeFolders(std::string_view winFolder);

// GetShortPathNameA: an existence test that copies the path unchanged. Returns the length
// copied, the size needed (with the terminator) when the buffer is too small, or 0 with last
// error 2 (file) or 3 (path) when it does not exist.
uint32_t GetShortPathNameA(const char* longPath, char* shortPath, uint32_t size);

// GetFullPathNameA: the path made absolute against the working folder, in Windows form with
// its drive letter ('?' and a missing drive give the program's), "." and ".." settled.
std::string FullPathName(std::string_view winPath);

// The program's own path in Windows form, "C:\...\orvane.exe" from /proc/self/exe.
std::string ProgramPath();
// Folder of the program path, without the trailing backslash.
std::string ProgramFolder();
// The drive letter the program runs from ('C').
char ProgramDrive();
// Tests place the program in a folder of their own (a host path to the would-be executable);
// an empty path goes back to /proc/self/exe. A name without ".exe" gets it appended.
void SetProgramPath(std::string_view hostExecutablePath);

// Directory search: entries of a folder whose names match a pattern with '*' and '?'
// (case-insensitive), as the runtime's find-first/find-next give them; "." and ".." omitted.
struct FoundFile {
    std::string name;
    bool isFolder = false;
    uint64_t size = 0;
};
std::vector<FoundFile> FindFiles(std::string_view winPattern);

// Confinement of names taken from data files (catalogues, scripts, context files, server
// replies, INI values used as path parts), for reading and for writing: true when the path
// lies inside an allowed root (the program folder, the product directory, roots tests
// add); otherwise false with last error 2, as if the file did not exist. A root at "/" or
// above the program folder is no root: such a product directory allows only its own
// folders, the ones given with it.
bool IsConfined(std::string_view winPath);
void SetProductRoot(std::string_view winFolder, std::vector<std::string> ownFolders = {});
void AddAllowedRoot(std::string_view winFolder);
void ResetAllowedRoots();

// GetDriveTypeA: DRIVE_CDROM when the program folder lies on iso9660 or udf, else DRIVE_FIXED.
constexpr uint32_t DRIVE_UNKNOWN = 0;
constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
constexpr uint32_t DRIVE_FIXED = 3;
constexpr uint32_t DRIVE_CDROM = 5;
uint32_t GetDriveTypeA(const char* rootPath);
// Tests can make the program's drive report another type.
void SetDriveTypeOverride(uint32_t type);
void ClearDriveTypeOverride();

}  // namespace rt
