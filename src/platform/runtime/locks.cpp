/*
 * Locks, unlocks and probes byte ranges of a descriptor with fcntl commands that return at once.
 * Each operation has MakeRange check and fill the flock, then passes it to Control, and both set
 * errno and the last error when they fail. The wait limit is a process-wide setting that the lock
 * calls here do not consult.
 */
#include "platform/runtime/locks.h"

#include <fcntl.h>

#include <cerrno>
#include <limits>

#include "platform/runtime/errors.h"

namespace rt {

namespace {

int lockWaitLimitMs = 5000;

bool MakeRange(uint64_t offset, uint64_t length, short type, struct flock& range) {
    constexpr uint64_t maxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    // A zero length would mean "to the end of all files" to the system.
    if (length == 0 || offset > maxOffset || length > maxOffset - offset) {
        // The offset is checked before the subtraction so that it cannot wrap, and subtracting
        // avoids an overflowing sum. With offset maxOffset - 10, a length of 10 passes and 11 is
        // refused.
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(length);
    range.l_pid = 0;  // required by open-file-description locks
    return true;
}

// Retried when interrupted; a failure sets the last error and leaves errno as fcntl set it.
int Control(int fd, int command, struct flock& range) {
    int result;
    do {
        result = fcntl(fd, command, &range);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Kept across the call because RangeLock tells a busy range from a failure by errno.
        int err = errno;
        SetLastErrorFromErrno(err);
        errno = err;
    }
    return result;
}

}  // namespace

LockResult RangeLock(int fd, uint64_t offset, uint64_t length, bool exclusive) {
    struct flock range;
    if (!MakeRange(offset, length, exclusive ? F_WRLCK : F_RDLCK, range)) return LockResult::Failed;
    if (Control(fd, F_OFD_SETLK, range) == 0) return LockResult::Granted;
    // POSIX allows either code for a conflicting lock. Control has already set a last error from
    // it, which is replaced here.
    if (errno == EAGAIN || errno == EACCES) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return LockResult::Busy;
    }
    return LockResult::Failed;
}

bool RangeUnlock(int fd, uint64_t offset, uint64_t length) {
    struct flock range;
    if (!MakeRange(offset, length, F_UNLCK, range)) return false;
    return Control(fd, F_OFD_SETLK, range) == 0;
}

bool RangeHeldByOther(int fd, uint64_t offset, uint64_t length) {
    struct flock range;
    // A write-lock probe conflicts with shared and exclusive locks alike. False is also the answer
    // when the range is refused or the query fails.
    if (!MakeRange(offset, length, F_WRLCK, range)) return false;
    if (Control(fd, F_OFD_GETLK, range) != 0) return false;
    // The query overwrites range with a conflicting lock, or sets the type to F_UNLCK when there
    // is none.
    return range.l_type != F_UNLCK;
}

int LockWaitLimitMs() { return lockWaitLimitMs; }

void SetLockWaitLimitMs(int ms) { lockWaitLimitMs = ms < 0 ? 0 : ms; }

}  // namespace rt
