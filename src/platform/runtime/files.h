// Files on Windows-form paths: buffered streams, attributes, low-level descriptors,
// renames. Every failing call sets the last error (Windows numbering) and keeps errno for
// callers that report the runtime's own numbers; a call that succeeds leaves the last error as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

namespace rt {

// Opens a buffered stream with a runtime mode: "r", "r+", "w", "w+", "a", "a+", each with
// "b" (binary) or "t"/nothing (text). Text reads absorb a CR before LF; text writes write LF;
// positions are byte offsets in the file. Null on failure. Close with fclose.
FILE* OpenStream(std::string_view winPath, const char* mode);

// File attributes, Windows bits.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
// Read-only comes from the permission bits (no write bit for anyone), never from access().
uint32_t GetFileAttributes(std::string_view winPath);
// Read-only clears or restores the write bits; hidden goes to the hidden provider.
bool SetFileAttributes(std::string_view winPath, uint32_t attributes);
// Linux has no hidden attribute; tests replace the provider to exercise hidden files.
struct HiddenProvider {
    std::function<bool(std::string_view hostPath)> isHidden;
    std::function<bool(std::string_view hostPath, bool hidden)> setHidden;
};
void SetHiddenProvider(HiddenProvider provider);
void ResetHiddenProvider();

// Low-level descriptors (opened O_CLOEXEC; calls retried on EINTR).
constexpr unsigned OF_READ = 0x01;
constexpr unsigned OF_WRITE = 0x02;
constexpr unsigned OF_READWRITE = OF_READ | OF_WRITE;
constexpr unsigned OF_CREATE = 0x04;  // create when missing
constexpr unsigned OF_TRUNCATE = 0x08;
constexpr unsigned OF_EXCL = 0x10;                       // fail when it exists
constexpr unsigned OF_NOFOLLOW = 0x20;                   // refuse a symbolic link as the last component
int FileOpen(std::string_view winPath, unsigned flags);  // descriptor, or -1
bool FileClose(int fd);
int64_t FileSeek(int fd, int64_t offset, int whence);  // new position, or -1
// Reads up to count bytes (fewer only at the end of the file); -1 on failure.
int64_t FileRead(int fd, void* buffer, size_t count);
// Writes all count bytes; the count written (short only on failure, then errno is set) or -1.
int64_t FileWrite(int fd, const void* buffer, size_t count);
int64_t FileReadAt(int fd, void* buffer, size_t count, int64_t offset);
int64_t FileWriteAt(int fd, const void* buffer, size_t count, int64_t offset);
int64_t FileSize(int fd);
bool FileSync(int fd);
// The file's bytes only: its size and times are left for a later sync, as they are when
// the bytes go to room the file already has.
bool FileSyncData(int fd);
bool FileTruncate(int fd, int64_t length);

// A shared read-only view of a file's first bytes: another opener's writes show in it at
// once, without a system call. A file cut short by another opener fails the reads past its
// new end (EIO) instead of raising SIGBUS.
struct FileView {
    int fd = -1;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
};
// Bytes null (errno set) when the file is shorter than length or cannot be mapped.
FileView FileMapView(int fd, size_t length);
void FileUnmapView(FileView& view);
// Copies count bytes at offset out of the view, asking the fault hook first as a read does;
// -1 (errno set) on failure.
int64_t FileViewRead(const FileView& view, void* buffer, size_t count, size_t offset);

bool FileDelete(std::string_view winPath);
// Moves a file to a new name; refuses (last error 80, errno EEXIST) when the target exists.
bool FileRename(std::string_view fromWinPath, std::string_view toWinPath);
// Moves a file over another atomically (temporary file made good, then put in place).
bool FileReplace(std::string_view fromWinPath, std::string_view toWinPath);
// Syncs the folder that holds winPath's entry, so that the names created, moved or removed
// in it survive a power cut.
bool FolderSyncOf(std::string_view winPath);
int ProcessId();

// Fault injection for tests: when set, each low-level read, write or sync asks the hook
// first; returning an errno value makes that call fail with it, 0 lets it run. A folder's
// sync passes the folder's own descriptor.
enum class IoOp { Read, Write, Sync, FolderSync };
void SetIoFaultHook(std::function<int(IoOp op, int fd)> hook);

}  // namespace rt
