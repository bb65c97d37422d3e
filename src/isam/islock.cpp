// The lock-file protocol: opener ids, open and per-operation locks, record locks, lock modes.
//
// N.lck holds one stored field; the rest is byte ranges that are locked, never written:
//   0                 4           opener counter (big-endian, last id given), locked while
//                                 an id is taken
//   id                1           shared open lock of opener id (4 <= id < 0x20000000)
//   0                 0x20000000  exclusive open lock; a build holds it until its file is
//                                 whole (isfile.cpp)
//   0x20000000 + id   1           per-operation read lock
//   0x20000000        0x20000000  per-operation write lock
//   0x40000000 + n    1           lock of record n
//   0x40000000        0x40000000  whole-file record lock
//   0x80000000 + group * 256 + user  1  user in use, on the user file's lock file only
//                                       (records/user_session_lock.cpp)
// An exclusive lock covers its whole class, so it conflicts with every shared byte of it.
#include "isam/isframe.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <functional>

constexpr uint64_t OpenBase = 0;
constexpr uint64_t OpBase = 0x20000000;
constexpr uint64_t ClassLength = 0x20000000;
constexpr uint64_t RecordBase = 0x40000000;
constexpr uint64_t RecordLength = 0x40000000;
constexpr uint64_t CounterLength = 4;
constexpr int32_t FirstId = 4;

namespace {

bool no_locks(const isctx* ctx) { return (ctx->mode & ISM_NOLOCK) || ctx->fd(IskLock) < 0; }

void release_class(isctx* ctx, uint64_t base, uint8_t sharedBit, uint8_t exclBit) {
    // A change reported done that the files do not carry yet keeps the operation write
    // range locked, whichever handle of this process took it (isjournal.h).
    if (base == OpBase && ctx->phys && ctx->phys->journal.keepsWriteLock()) {
        ctx->lockState &= ~(sharedBit | exclBit);
        return;
    }
    if (ctx->lockState & exclBit) {
        ctx->lockState &= ~exclBit;
        is_range_unlock(ctx, IskLock, base, ClassLength);
    }
    if (ctx->lockState & sharedBit) {
        ctx->lockState &= ~sharedBit;
        is_range_unlock(ctx, IskLock, base + static_cast<uint64_t>(ctx->openerId), 1);
    }
}

bool take_class(isctx* ctx, uint64_t base, uint8_t sharedBit, uint8_t exclBit, bool exclusive, bool wait) {
    int32_t id = is_lock_id(ctx);
    release_class(ctx, base, sharedBit, exclBit);
    bool granted = exclusive ? is_range_lock(ctx, IskLock, base, ClassLength, wait, ISE_FILELOCKED)
                             : is_range_lock(ctx, IskLock, base + static_cast<uint64_t>(id), 1, wait, ISE_FILELOCKED);
    if (granted) ctx->lockState |= exclusive ? exclBit : sharedBit;
    return granted;
}

// An opener that held the operation lock while this one asked may have ended holding a
// change its call reported done and the files lack: the files' counter would not show it,
// so the next operation looks at the ring first.
void take_op_class(isctx* ctx, bool exclusive) {
    if (take_class(ctx, OpBase, IslOpRead, IslOpWrite, exclusive, false)) return;
    if (ctx->phys) ctx->phys->journal.lockWasBusy();
    take_class(ctx, OpBase, IslOpRead, IslOpWrite, exclusive, true);
}

int free_slot(isctx* ctx) {
    for (int i = ctx->recLockCap - 1; i >= 0; --i)
        if (ctx->recLocks[i] == 0) return i;
    int grown = ctx->recLockCap + 10;
    if (grown > 32767) is_raise(ctx, ISE_LOCKTABLE);
    ctx->recLocks = static_cast<int32_t*>(
        is_realloc(ctx, ctx->recLocks, sizeof(int32_t) * ctx->recLockCap, sizeof(int32_t) * grown));
    int slot = ctx->recLockCap;
    ctx->recLockCap = static_cast<int16_t>(grown);
    return slot;
}

// With the counter's bytes locked: the next opener id, written back.
int32_t next_id(isctx* ctx) {
    uint8_t counter[4];
    uint32_t id = FirstId;
    errno = 0;
    int64_t got = rt::FileReadAt(ctx->fd(IskLock), counter, 4, 0);
    // The first id in place of a counter that cannot be read would be one a live opener
    // may hold; a new lock file (nothing to read) starts there.
    if (got < 0) is_raise(ctx, is_os_errno(errno), IskLock + IsioRead);
    if (got == 4) {
        uint32_t next = is_get_be32(counter) + 1u;
        if (next >= FirstId && next < ClassLength) id = next;
    }
    is_put_be32(counter, id);
    is_file_write(ctx, IskLock, counter, 4, 0);
    return static_cast<int32_t>(id);
}

// Runs work with the counter's bytes, locked before, and unlocks them however it ends.
void with_counter_locked(isctx* ctx, const std::function<void()>& work) {
    try {
        work();
    } catch (const IsRaised&) {
        try {
            is_range_unlock(ctx, IskLock, 0, CounterLength);
        } catch (const IsRaised&) {
            // work's error is rethrown below; it is the one the caller needs.
        }
        throw;
    }
    is_range_unlock(ctx, IskLock, 0, CounterLength);
}

}  // namespace

int32_t is_lock_id(isctx* ctx) {
    if (no_locks(ctx)) return 0;
    if (ctx->openerId != 0) return ctx->openerId;
    is_range_lock(ctx, IskLock, 0, CounterLength, true, ISE_FILELOCKED);
    with_counter_locked(ctx, [&] { ctx->openerId = next_id(ctx); });
    return ctx->openerId;
}

bool is_open_excl_barred(isctx* ctx, const std::function<void()>& look) {
    if (no_locks(ctx)) {
        look();
        return true;
    }
    if (!is_range_lock(ctx, IskLock, 0, CounterLength, false, ISE_FILELOCKED)) return false;
    with_counter_locked(ctx, [&] {
        if (ctx->openerId == 0) ctx->openerId = next_id(ctx);
        look();
    });
    return true;
}

// A build holds the exclusive lock when it registers, and turns it into the shared one
// only once the file is whole.
void is_open_lock(isctx* ctx) {
    if (no_locks(ctx) || (ctx->lockState & (IslOpenShared | IslOpenExcl))) return;
    if (!take_class(ctx, OpenBase, IslOpenShared, IslOpenExcl, false, false)) is_raise(ctx, ISE_FILELOCKED);
}

bool is_open_lock_try_excl(isctx* ctx) {
    if (no_locks(ctx) || (ctx->lockState & IslOpenExcl)) return true;
    return take_class(ctx, OpenBase, IslOpenShared, IslOpenExcl, true, false);
}

void is_open_lock_excl(isctx* ctx) {
    if (!is_open_lock_try_excl(ctx)) is_raise(ctx, ISE_FILELOCKED);
}

// The exclusive range is asked for while the own byte is still held, so a refusal leaves
// the shared lock in place.
void is_open_lock_upgrade(isctx* ctx) {
    if (no_locks(ctx) || (ctx->lockState & IslOpenExcl)) return;
    if (!is_range_lock(ctx, IskLock, OpenBase, ClassLength, false, ISE_FILELOCKED)) is_raise(ctx, ISE_FILELOCKED);
    ctx->lockState = static_cast<uint8_t>((ctx->lockState & ~IslOpenShared) | IslOpenExcl);
}

// Unlocking all but the own byte turns the exclusive lock into the shared one at once:
// there is no moment in which the file is not locked by this opener.
void is_open_lock_downgrade(isctx* ctx) {
    if (no_locks(ctx) || !(ctx->lockState & IslOpenExcl)) return;
    uint64_t id = static_cast<uint64_t>(is_lock_id(ctx));
    if (id > 0) is_range_unlock(ctx, IskLock, OpenBase, id);
    is_range_unlock(ctx, IskLock, OpenBase + id + 1, ClassLength - id - 1);
    ctx->lockState = static_cast<uint8_t>((ctx->lockState & ~IslOpenExcl) | IslOpenShared);
}

void is_open_unlock(isctx* ctx) {
    if (no_locks(ctx)) return;
    release_class(ctx, OpenBase, IslOpenShared, IslOpenExcl);
}

void is_op_lock_read(isctx* ctx) {
    if (no_locks(ctx) || (ctx->lockState & (IslOpenExcl | IslOpRead))) return;
    take_op_class(ctx, false);
}

void is_op_lock_write(isctx* ctx) {
    if (no_locks(ctx) || (ctx->lockState & (IslOpenExcl | IslOpWrite))) return;
    take_op_class(ctx, true);
}

void is_op_unlock(isctx* ctx) {
    if (no_locks(ctx) || (ctx->lockState & IslOpenExcl)) return;
    release_class(ctx, OpBase, IslOpRead, IslOpWrite);
}

bool is_rec_in_table(const isctx* ctx, int32_t n) {
    for (int i = ctx->recLockCap - 1; i >= 0; --i)
        if (ctx->recLocks[i] == n) return true;
    return false;
}

bool is_rec_any_in_table(const isctx* ctx) {
    for (int i = ctx->recLockCap - 1; i >= 0; --i)
        if (ctx->recLocks[i] != 0) return true;
    return false;
}

bool is_rec_held(isctx* ctx, int32_t n) {
    return (ctx->lockState & (IslOpenExcl | IslFileRecs)) || is_rec_in_table(ctx, n);
}

bool is_rec_free(isctx* ctx, int32_t n) {
    // With the file open exclusively no other opener can hold a record.
    if (no_locks(ctx) || (ctx->lockState & (IslFileRecs | IslOpenExcl)) || is_rec_in_table(ctx, n)) return true;
    if (is_held_by_other(ctx, n)) return false;
    // One question in place of a lock and its release: the answer is the same, and no other
    // opener's try meets a lock that was only ever a test.
    return !is_range_held(ctx, IskLock, RecordBase + static_cast<uint64_t>(n), 1);
}

bool is_rec_lock(isctx* ctx, int32_t n, bool wait) {
    if (no_locks(ctx) || (ctx->lockState & IslOpenExcl) || is_rec_in_table(ctx, n)) return true;
    int slot = free_slot(ctx);
    if (is_held_by_other(ctx, n)) return false;
    if (!is_range_lock(ctx, IskLock, RecordBase + static_cast<uint64_t>(n), 1, wait, ISE_LOCKED)) return false;
    ctx->recLocks[slot] = n;
    return true;
}

void is_rec_unlock(isctx* ctx, int32_t n) {
    if (ctx->lockState & IslOpenExcl) return;
    for (int i = ctx->recLockCap - 1; i >= 0; --i) {
        if (ctx->recLocks[i] != n) continue;
        ctx->recLocks[i] = 0;
        is_range_unlock(ctx, IskLock, RecordBase + static_cast<uint64_t>(n), 1);
        return;
    }
}

void is_rec_unlock_all(isctx* ctx) {
    if (ctx->lockState & IslOpenExcl) return;
    if (ctx->lockState & IslFileRecs) {
        ctx->lockState &= ~IslFileRecs;
        is_range_unlock(ctx, IskLock, RecordBase, RecordLength);
        return;
    }
    for (int i = ctx->recLockCap - 1; i >= 0; --i) {
        int32_t n = ctx->recLocks[i];
        if (n == 0) continue;
        ctx->recLocks[i] = 0;
        is_range_unlock(ctx, IskLock, RecordBase + static_cast<uint64_t>(n), 1);
    }
}

int isgetmode(int handle, int* mode) {
    isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return -1;
    }
    if (mode) *mode = ctx->mode;
    return ctx->mode;
}

int issetmode(int handle, int lockBits) {
    return is_handle_call(handle, [&](isctx* ctx) {
        is_enter(ctx, ISOP_CONTROL);
        is_op_lock_read(ctx);
        is_refresh(ctx);
        if ((lockBits & ISM_AUTOLOCK) && ctx->recordLength == 0) is_raise(ctx, ISE_BADARG);
        if ((ctx->mode | lockBits) & ISM_EXCLUSIVE) is_raise(ctx, ISE_BADARG);
        // Without a lock file (or with one) the descriptors were opened for that mode.
        if ((ctx->mode ^ lockBits) & ISM_NOLOCK) is_raise(ctx, ISE_BADARG);
        if ((ctx->mode & ISM_AUTOLOCK) && (lockBits & ISM_MANLOCK)) is_rec_unlock_all(ctx);
        ctx->mode = (lockBits & 0xFF00) | (ctx->mode & 0x00FF);
        is_op_unlock(ctx);
        return 0;
    });
}
