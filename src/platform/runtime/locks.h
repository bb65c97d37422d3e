// Byte-range locks on descriptors: open-file-description locks (F_OFD_*), so two opens
// conflict even inside one process, one descriptor never conflicts with itself, and the
// locks go with the last descriptor of the open. Never blocking: callers do their own
// bounded waiting.
#pragma once

#include <cstdint>

namespace rt {

enum class LockResult { Granted, Busy, Failed };

// Offsets and lengths up to 0xC0000000 and beyond; errno kept on Failed.
LockResult RangeLock(int fd, uint64_t offset, uint64_t length, bool exclusive = true);
bool RangeUnlock(int fd, uint64_t offset, uint64_t length);
// True when another open description holds a lock that would conflict with an exclusive
// lock of the range (F_OFD_GETLK).
bool RangeHeldByOther(int fd, uint64_t offset, uint64_t length);

// How long the engines wait for a busy lock before giving up, in milliseconds.
int LockWaitLimitMs();
void SetLockWaitLimitMs(int ms);

}  // namespace rt
