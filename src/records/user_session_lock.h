// Marks a user as being in a training session, so that no other workstation starts him
// while his run is open. The mark is a byte-range lock in the user file's lock file, in a
// range of its own beyond the engine's: it never hinders the engine's reads and rewrites,
// and it goes with the process that holds it, however that process ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The session range: one byte per group and user.
inline constexpr uint64_t SessionLockBase = 0x80000000;

enum class SessionClaim {
    Taken,        // this object holds the user now
    InUse,        // another session holds him
    Unavailable,  // no lock file can be had (read-only media): nothing to keep apart
};

class UserSessionLock {
public:
    UserSessionLock() = default;
    ~UserSessionLock();
    UserSessionLock(const UserSessionLock&) = delete;
    UserSessionLock& operator=(const UserSessionLock&) = delete;

    // For the ISAM user file of that base path (no extension). Claiming the user this object
    // holds already is Taken at once; any other user it held is given up first.
    SessionClaim Claim(std::string_view userFileBase, int32_t group, int32_t user);
    void Release();

private:
    int fd_ = -1;
    std::string lockFile_;
    uint64_t offset_ = 0;
};

// The session of this program's workstation.
extern UserSessionLock UserSession;
