/*
 * Carries out file work on host descriptors for callers that pass Windows-form paths, turning each
 * host failure into both errno and a Windows last error. Path calls convert the name first and
 * then make the system call, while reads and writes meet in Transfer, which loops until the count
 * is met, the file ends or an error stops it. Reads, writes and syncs ask one shared fault hook
 * before they touch the file. Mapped views follow their own path: FileMapView checks and maps,
 * FileViewRead copies through a guard, and FileUnmapView releases.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/runtime/host_errors.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/view_guard.h"

namespace rt {

namespace {

// A function-local static is built on first use, so the hook can be set or asked during static
// initialisation too.
std::function<int(IoOp, int)>& FaultHook() {
    static std::function<int(IoOp, int)> hook;
    return hook;
}

// The injected failure for this call, 0 when none.
int InjectedFault(IoOp op, int fd) {
    if (!FaultHook()) return 0;
    return FaultHook()(op, fd);
}

// errno is written last so that it holds err whatever the call before it does. The result is
// always -1, so "Fail(err) == 0" in the bool functions is a way to set both errors and return
// false.
int64_t Fail(int err) {
    SetLastErrorFromErrno(err);
    errno = err;
    return -1;
}

// A negative offset means the descriptor's own position, which moves; any other offset leaves that
// position alone. The hook is asked once per call, not once per chunk. If 60 of 100 bytes are
// moved and the next write fails, the result is 60 with errno and the last error set, so callers
// must compare the count and not only look for -1.
int64_t Transfer(IoOp op, int fd, void* buffer, size_t count, int64_t offset) {
    if (int err = InjectedFault(op, fd)) return Fail(err);
    char* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t moved;
        size_t rest = count - done;
        if (op == IoOp::Read) {
            moved = offset < 0 ? read(fd, bytes + done, rest)
                               : pread(fd, bytes + done, rest, offset + static_cast<int64_t>(done));
        } else {
            moved = offset < 0 ? write(fd, bytes + done, rest)
                               : pwrite(fd, bytes + done, rest, offset + static_cast<int64_t>(done));
        }
        if (moved < 0) {
            // A signal came before any byte of this chunk moved, so the same chunk is tried again.
            if (errno == EINTR) continue;
            int err = errno;
            if (done == 0) return Fail(err);
            SetLastErrorFromErrno(err);
            errno = err;
            return static_cast<int64_t>(done);
        }
        if (moved == 0) {
            if (op == IoOp::Read) break;  // end of the file
            // A write that moves nothing without an error would keep the loop going forever, so it
            // counts as a full disk.
            return done > 0 ? static_cast<int64_t>(done) : Fail(ENOSPC);
        }
        done += static_cast<size_t>(moved);
    }
    return static_cast<int64_t>(done);
}

bool HostFromWin(std::string_view winPath, std::string& host) {
    if (ResolveHost(winPath, host)) return true;
    errno = ENOENT;
    return false;
}

}  // namespace

int OpenHostFile(std::string_view winPath, int openFlags) {
    std::string host;
    if (!HostFromWin(winPath, host)) return -1;
    int fd;
    do {
        fd = open(host.c_str(), openFlags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // errno is kept aside because later calls may overwrite it before the caller reads it.
        int err = errno;
        SetLastErrorForPath(err, host);
        errno = err;
        return -1;
    }
    struct stat st;
    // Linux lets a folder be opened for reading. It is refused here with EISDIR, which becomes
    // ERROR_ACCESS_DENIED.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return static_cast<int>(Fail(EISDIR));
    }
    return fd;
}

int FileOpen(std::string_view winPath, unsigned flags) {
    int access;
    // OF_READWRITE is both access bits, so it serves as the mask; flags with neither bit fail with
    // EINVAL.
    switch (flags & OF_READWRITE) {
    case OF_READ: access = O_RDONLY; break;
    case OF_WRITE: access = O_WRONLY; break;
    case OF_READWRITE: access = O_RDWR; break;
    default: return static_cast<int>(Fail(EINVAL));
    }
    int openFlags = access | O_CLOEXEC;
    if (flags & OF_CREATE) openFlags |= O_CREAT;
    if (flags & OF_TRUNCATE) openFlags |= O_TRUNC;
    // O_EXCL has a defined meaning only together with O_CREAT, so OF_EXCL implies creation even
    // without OF_CREATE.
    if (flags & OF_EXCL) openFlags |= O_CREAT | O_EXCL;
    if (flags & OF_NOFOLLOW) openFlags |= O_NOFOLLOW;
    return OpenHostFile(winPath, openFlags);
}

bool FileClose(int fd) {
    // Linux releases the descriptor even when close is interrupted: never retry it.
    if (close(fd) != 0 && errno != EINTR) return Fail(errno) == 0;
    return true;
}

int64_t FileSeek(int fd, int64_t offset, int whence) {
    off_t position = lseek(fd, offset, whence);
    if (position < 0) return Fail(errno);
    return position;
}

int64_t FileRead(int fd, void* buffer, size_t count) { return Transfer(IoOp::Read, fd, buffer, count, -1); }

int64_t FileWrite(int fd, const void* buffer, size_t count) {
    return Transfer(IoOp::Write, fd, const_cast<void*>(buffer), count, -1);
}

int64_t FileReadAt(int fd, void* buffer, size_t count, int64_t offset) {
    // Transfer would take a negative offset as a request to use the descriptor's position, so it
    // must be stopped here.
    if (offset < 0) return Fail(EINVAL);
    return Transfer(IoOp::Read, fd, buffer, count, offset);
}

int64_t FileWriteAt(int fd, const void* buffer, size_t count, int64_t offset) {
    if (offset < 0) return Fail(EINVAL);
    return Transfer(IoOp::Write, fd, const_cast<void*>(buffer), count, offset);
}

int64_t FileSize(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return Fail(errno);
    return st.st_size;
}

// FileSyncData asks the hook with the same IoOp::Sync, so a hook cannot tell the two calls apart
// by the operation.
bool FileSync(int fd) {
    if (int injected = InjectedFault(IoOp::Sync, fd)) return Fail(injected) == 0;
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || Fail(errno) == 0;
}

bool FileSyncData(int fd) {
    if (int injected = InjectedFault(IoOp::Sync, fd)) return Fail(injected) == 0;
    int result;
    do {
        result = fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || Fail(errno) == 0;
}

bool FileTruncate(int fd, int64_t length) {
    int result;
    do {
        result = ftruncate(fd, length);
    } while (result != 0 && errno == EINTR);
    return result == 0 || Fail(errno) == 0;
}

// The view does not take over the descriptor: fd is kept only to be passed to the fault hook, and
// FileUnmapView leaves it open. Every failure returns the default view, whose bytes are null.
FileView FileMapView(int fd, size_t length) {
    FileView view;
    int64_t size = FileSize(fd);
    if (size < 0) return view;
    // Pages wholly past the end of a file can be mapped but not read, so the file must already
    // hold length bytes; mmap refuses a length of zero.
    if (length == 0 || size < static_cast<int64_t>(length)) {
        Fail(EINVAL);
        return view;
    }
    // Without the handler a file cut short by another program would end this one.
    if (!InstallViewFaultHandler()) {
        Fail(ENOTSUP);
        return view;
    }
    void* bytes = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (bytes == MAP_FAILED) {
        Fail(errno);
        return view;
    }
    view.fd = fd;
    view.bytes = static_cast<const uint8_t*>(bytes);
    view.length = length;
    return view;
}

void FileUnmapView(FileView& view) {
    if (view.bytes) munmap(const_cast<uint8_t*>(view.bytes), view.length);
    // Clearing the view makes a second unmap do nothing and later reads fail with EINVAL.
    view = FileView{};
}

int64_t FileViewRead(const FileView& view, void* buffer, size_t count, size_t offset) {
    // Subtracting avoids the overflow that offset + count could have. With length 100 and offset
    // 90, a count of 20 is over the 10 bytes left and is refused.
    if (!view.bytes || offset > view.length || count > view.length - offset) return Fail(EINVAL);
    if (int err = InjectedFault(IoOp::Read, view.fd)) return Fail(err);
    // A short read, as a read past the end of a shortened file gives, is a failure to callers.
    if (!GuardedViewCopy(buffer, view.bytes, view.length, offset, count)) return Fail(EIO);
    return static_cast<int64_t>(count);
}

bool FileDelete(std::string_view winPath) {
    std::string host;
    if (!HostFromWin(winPath, host)) return false;
    if (unlink(host.c_str()) != 0) {
        int err = errno;
        SetLastErrorForPath(err, host);
        errno = err;
        return false;
    }
    return true;
}

bool FileRename(std::string_view fromWinPath, std::string_view toWinPath) {
    std::string from, to;
    if (!HostFromWin(fromWinPath, from) || !HostFromWin(toWinPath, to)) return false;
    // RENAME_NOREPLACE makes the check for an existing target and the move one step, so no other
    // program can create the target in between.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // File systems without the no-replace rename: a link fails on an existing target.
        if (link(from.c_str(), to.c_str()) == 0) {
            // Both names lead to the file until the old one is removed here.
            unlink(from.c_str());
            return true;
        }
        err = errno;
    }
    // A missing source is told apart from a missing target folder.
    SetLastErrorForPath(err, err == ENOENT && !HostEntryExists(from) ? from : to);
    errno = err;
    return false;
}

// Unlike FileRename, this takes the place of an existing target. The folder is not synced, so a
// caller that needs the new name to survive a power cut calls FolderSyncOf afterwards.
bool FileReplace(std::string_view fromWinPath, std::string_view toWinPath) {
    std::string from, to;
    if (!HostFromWin(fromWinPath, from) || !HostFromWin(toWinPath, to)) return false;
    // The new contents reach the disk before they take the old name.
    int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        SetLastErrorForPath(err, from);
        errno = err;
        return false;
    }
    // fsync works on a descriptor opened only for reading, and it covers data written earlier
    // through other descriptors.
    bool synced = FileSync(fd);
    close(fd);
    if (!synced) return false;
    if (rename(from.c_str(), to.c_str()) != 0) {
        int err = errno;
        SetLastErrorForPath(err, err == ENOENT && !HostEntryExists(from) ? from : to);
        errno = err;
        return false;
    }
    return true;
}

// Syncing a file does not by itself save its entry in the folder, so the parent folder is opened
// and synced.
bool FolderSyncOf(std::string_view winPath) {
    std::string host;
    if (!HostFromWin(winPath, host)) return false;
    std::string folder = HostParent(host);
    int fd;
    do {
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int err = errno;
        SetLastErrorForPath(err, host);
        errno = err;
        return false;
    }
    int result = 0;
    if (int injected = InjectedFault(IoOp::FolderSync, fd)) {
        // An injected failure goes through errno like a real one, so that the descriptor is closed
        // on the same path.
        errno = injected;
        result = -1;
    } else {
        do {
            result = fsync(fd);
        } while (result != 0 && errno == EINTR);
    }
    // Taken before close, which may change errno.
    int err = errno;
    close(fd);
    return result == 0 || Fail(err) == 0;
}

int ProcessId() { return static_cast<int>(getpid()); }

void SetIoFaultHook(std::function<int(IoOp op, int fd)> hook) { FaultHook() = std::move(hook); }

}  // namespace rt
