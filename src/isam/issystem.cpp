// Operating-system access of the engine: file names, descriptors, transfers, range locks.
#include "isam/isops.h"

#include "platform/runtime/files.h"
#include "platform/runtime/locks.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

// Carries out the engine's file operations on the index, data and lock file of a handle, and turns
// system errors into raises that combine the file kind with the operation. Names come from the
// handle's base plus an extension; a link file can redirect the base. Reads and writes pass
// through the staging, so a write operation sees its own changes before they reach the files.
// Locks that are busy are tried again until a time limit.
const char* extension(int kind) {
    switch (kind) {
    case IskIndex: return ".idx";
    case IskData: return ".dat";
    default: return ".lck";
    }
}

[[noreturn]] void raise_os(isctx* ctx, int err, int code) { is_raise(ctx, is_os_errno(err), code); }

}  // namespace

// Without a link file the name stands as it is. A link file that gives no name leaves the link's
// own name as the base, so for "a" the index would be sought as a.lnk.idx.
std::string is_link_resolve(const std::string& name) {
    std::string link = name + ".lnk";
    FILE* stream = rt::OpenStream(link, "r");
    if (!stream) return name;
    // Room for a mark before a name of 254 characters and its line end.
    char line[3 + 256];
    std::string base = link;
    if (std::fgets(line, sizeof line, stream)) {
        // An editor's byte-order mark is no part of the name; UTF-16 text names nothing.
        const rt::TextFileStart start = rt::ExamineTextStart(std::string_view(line).substr(0, 3));
        const char* name = start.utf16 ? "" : line + start.markLength;
        size_t length = std::strcspn(name, "\r\n");
        if (length > 254) length = 254;
        if (length > 0) base.assign(name, length);
    }
    std::fclose(stream);
    return base;
}

std::string is_file_name(const isctx* ctx, int kind) { return ctx->base + extension(kind); }

bool is_file_create(isctx* ctx, int kind) {
    errno = 0;
    // OF_EXCL makes the test for an existing file and its creation one step. The descriptor is
    // closed again; is_file_open_fd opens the file for use.
    int fd = rt::FileOpen(is_file_name(ctx, kind), rt::OF_READWRITE | rt::OF_CREATE | rt::OF_EXCL);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0) raise_os(ctx, errno, kind + IsioCreate);
    rt::FileClose(fd);
    return true;
}

int is_file_open_fd(isctx* ctx, int kind) {
    unsigned flags = rt::OF_READWRITE;
    // The lock file is opened for writing, and created if absent, whatever the mode; ISM_NOLOCK
    // makes the other two read-only.
    if (kind == IskLock)
        flags |= rt::OF_CREATE | rt::OF_NOFOLLOW;
    else if (ctx->mode & ISM_NOLOCK)
        flags = rt::OF_READ;
    errno = 0;
    int fd = rt::FileOpen(is_file_name(ctx, kind), flags);
    if (fd < 0) raise_os(ctx, errno, kind + IsioOpen);
    return fd;
}

void is_file_read(isctx* ctx, int kind, void* buffer, size_t length, int64_t offset) {
    errno = 0;
    int64_t got = rt::FileReadAt(ctx->fd(kind), buffer, length, offset);
    if (got == static_cast<int64_t>(length) && !is_journal_staged(ctx)) return;
    if (got < 0) raise_os(ctx, errno, kind + IsioRead);
    // A short read is no error if staged bytes fill the rest: at the end of a 1000-byte file,
    // reading 100 bytes at 1000 gets 0 and succeeds when 1000-1100 is staged.
    if (!is_journal_overlay(ctx, kind, static_cast<uint8_t*>(buffer), length, offset, got))
        raise_os(ctx, EIO, kind + IsioRead);
}

bool is_write_at(int fd, const void* bytes, size_t length, int64_t offset) {
    is_step();
    // Cleared so that a short write, which sets no error, does not report one left from an earlier
    // call.
    errno = 0;
    return rt::FileWriteAt(fd, bytes, length, offset) == static_cast<int64_t>(length);
}

void is_file_write(isctx* ctx, int kind, const void* buffer, size_t length, int64_t offset) {
    // Counts staged writes too, so dataSize may run ahead of the file during an operation. A
    // negative size is left alone.
    if (kind == IskData && ctx->dataSize >= 0)
        ctx->dataSize = std::max(ctx->dataSize, offset + static_cast<int64_t>(length));
    if (kind != IskLock && is_journal_staging(ctx)) {
        is_journal_stage(ctx, kind, buffer, length, offset);
        return;
    }
    if (!is_write_at(ctx->fd(kind), buffer, length, offset)) raise_os(ctx, errno, kind + IsioWrite);
}

void is_file_sync(isctx* ctx, int kind) {
    int fd = ctx->fd(kind);
    if (fd < 0) return;
    is_step();
    errno = 0;
    if (!rt::FileSync(fd)) raise_os(ctx, errno, kind + IsioWrite);
}

namespace {
IsStepHook stepHook = nullptr;
}

void is_set_step_hook(IsStepHook hook) { stepHook = hook; }

void is_step() {
    if (stepHook) stepHook();
}

bool is_file_remove(isctx* ctx, int kind) {
    is_step();
    errno = 0;
    // A file that is already gone counts as removed.
    return rt::FileDelete(is_file_name(ctx, kind)) || errno == ENOENT;
}

void is_file_rename(isctx* ctx, int kind, const std::string& newName) {
    std::string target = is_link_resolve(newName) + extension(kind);
    is_step();
    errno = 0;
    if (!rt::FileRename(is_file_name(ctx, kind), target)) raise_os(ctx, errno, kind + IsioErase);
}

bool is_retry_within_limit(const std::function<bool()>& granted) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rt::LockWaitLimitMs());
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (granted()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        // The pause doubles from 0.2 ms and stops growing at 6.4 ms, the first value not below 5.
        // The deadline is tested after an attempt, so even a limit of 0 gives one try.
        if (pause < std::chrono::milliseconds(5)) pause *= 2;
    }
}

// Gives 1 when granted, 0 when busy and not waiting; a wait that runs out raises busyError.
// Without a descriptor there is nothing to lock and the answer is 1.
int is_range_lock(isctx* ctx, int kind, uint64_t offset, uint64_t length, bool wait, int busyError) {
    int fd = ctx->fd(kind);
    if (fd < 0) return 1;
    auto granted = [&] {
        for (;;) {
            errno = 0;
            rt::LockResult result = rt::RangeLock(fd, offset, length, true);
            if (result == rt::LockResult::Granted) return true;
            if (result == rt::LockResult::Busy) return false;
            if (errno != EINTR && errno != EDEADLK) raise_os(ctx, errno, kind + IsioLock);
        }
    };
    if (granted()) return 1;
    if (!wait) return 0;
    if (!is_retry_within_limit(granted)) is_raise(ctx, busyError);
    return 1;
}

bool is_range_held(isctx* ctx, int kind, uint64_t offset, uint64_t length) {
    int fd = ctx->fd(kind);
    if (fd < 0) return false;
    errno = 0;
    if (rt::RangeHeldByOther(fd, offset, length)) return true;
    // A false answer can mean a free range or a failed query; errno, cleared before the call,
    // tells which.
    if (errno != 0) raise_os(ctx, errno, kind + IsioLock);
    return false;
}

void is_range_unlock(isctx* ctx, int kind, uint64_t offset, uint64_t length) {
    int fd = ctx->fd(kind);
    if (fd < 0) return;
    errno = 0;
    if (!rt::RangeUnlock(fd, offset, length)) raise_os(ctx, errno, kind + IsioLock);
}
