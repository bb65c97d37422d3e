// The user-in-use lock: one byte of the user file's lock file, at
// 0x80000000 + group * 256 + user (both cut to 8 bits), held while that user works.
// It lies above the ISAM engine's ranges (isam/islock.cpp), so the two never meet.
#include "records/user_session_lock.h"

#include "platform/runtime/files.h"
#include "platform/runtime/locks.h"

UserSessionLock UserSession;

namespace {

uint64_t SessionByte(int32_t group, int32_t user) {
    return SessionLockBase + (static_cast<uint64_t>(group & 0xFF) << 8) + static_cast<uint64_t>(user & 0xFF);
}

}  // namespace

UserSessionLock::~UserSessionLock() { Release(); }

SessionClaim UserSessionLock::Claim(std::string_view userFileBase, int32_t group, int32_t user) {
    const std::string lockFile = std::string(userFileBase) + ".lck";
    const uint64_t offset = SessionByte(group, user);
    if (fd_ >= 0 && lockFile == lockFile_ && offset == offset_) return SessionClaim::Taken;
    Release();
    const int fd = rt::FileOpen(lockFile, rt::OF_READWRITE | rt::OF_CREATE | rt::OF_NOFOLLOW);
    if (fd < 0) return SessionClaim::Unavailable;
    switch (rt::RangeLock(fd, offset, 1)) {
    case rt::LockResult::Granted:
        fd_ = fd;
        lockFile_ = lockFile;
        offset_ = offset;
        return SessionClaim::Taken;
    case rt::LockResult::Busy: rt::FileClose(fd); return SessionClaim::InUse;
    case rt::LockResult::Failed: break;
    }
    rt::FileClose(fd);
    return SessionClaim::Unavailable;
}

void UserSessionLock::Release() {
    if (fd_ < 0) return;
    // Closing the only descriptor of the open gives its locks back.
    rt::FileClose(fd_);
    fd_ = -1;
    lockFile_.clear();
    offset_ = 0;
}
