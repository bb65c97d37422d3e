/*
 * Checks byte-range locks on one lock file, between processes and between separate opens in the
 * same process. A lock belongs to the open and not to the process or the descriptor number: a
 * second open conflicts, while a duplicated descriptor does not. The ranges lie far beyond the end
 * of the empty file, since a lock needs no bytes under it.
 */
#include "platform/runtime/locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/files.h"
#include "support/temp_folder.h"

namespace {

using orv_test::TempFolder;

constexpr uint64_t Record7 = 0x40000007;
// Past the signed 32-bit range, so offsets must travel as 64-bit values.
constexpr uint64_t High = 0xC0000000;

class RuntimeLocksTest : public ::testing::Test {
protected:
    // Each call is a new open of the same file, and so a new lock owner.
    int Open() { return rt::FileOpen(tmp.Win("file.lck"), rt::OF_READWRITE | rt::OF_CREATE); }
    TempFolder tmp;
};

// Runs first, before anything in this process could have started a thread.
TEST_F(RuntimeLocksTest, AForkedChildSeesTheParentsLocks) {
    int fd = Open();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(rt::RangeLock(fd, Record7, 1), rt::LockResult::Granted);
    ASSERT_EQ(rt::RangeLock(fd, High, 0x10), rt::LockResult::Granted);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child needs its own open: the inherited descriptor shares the parent's and would see
        // no conflict.
        int own = rt::FileOpen(tmp.Win("file.lck"), rt::OF_READWRITE);
        // High + 8 falls inside the 16 bytes locked from High, and Record7 + 1 just after a
        // one-byte lock, so both the extent and the exact end are checked.
        bool ok = own >= 0 && rt::RangeHeldByOther(own, Record7, 1) && rt::RangeHeldByOther(own, High + 8, 1) &&
                  !rt::RangeHeldByOther(own, Record7 + 1, 1) &&
                  rt::RangeLock(own, Record7, 1) == rt::LockResult::Busy &&
                  rt::RangeLock(own, Record7 + 1, 1) == rt::LockResult::Granted;
        // _exit leaves at once, without running the test program's exit handlers a second time.
        // The exit code carries the verdict to the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    rt::FileClose(fd);
}

TEST_F(RuntimeLocksTest, TwoOpensConflictOneDescriptorDoesNot) {
    int a = Open();
    int b = Open();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(rt::RangeLock(a, 0x20000000, 0x20000000), rt::LockResult::Granted);
    // Locking a range again through the same open is granted, not refused.
    EXPECT_EQ(rt::RangeLock(a, 0x20000000, 0x20000000), rt::LockResult::Granted);
    EXPECT_FALSE(rt::RangeHeldByOther(a, 0x20000004, 1));
    EXPECT_EQ(rt::RangeLock(b, 0x20000004, 1), rt::LockResult::Busy);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_TRUE(rt::RangeHeldByOther(b, 0x20000004, 1));
    // The first lock covers 0x20000000 to 0x3FFFFFFF, so this is the first byte beyond it.
    EXPECT_EQ(rt::RangeLock(b, 0x40000000, 1), rt::LockResult::Granted);

    // A duplicate is the same open: no conflict, and the lock lives until the last closes.
    int copy = dup(a);
    EXPECT_EQ(rt::RangeLock(copy, 0x20000004, 1), rt::LockResult::Granted);
    rt::FileClose(a);
    EXPECT_TRUE(rt::RangeHeldByOther(b, 0x20000004, 1));
    rt::FileClose(copy);
    EXPECT_FALSE(rt::RangeHeldByOther(b, 0x20000004, 1));
    EXPECT_EQ(rt::RangeLock(b, 0x20000004, 1), rt::LockResult::Granted);
    rt::FileClose(b);
}

TEST_F(RuntimeLocksTest, SharedLocksShareAndUnlockReleases) {
    int a = Open();
    int b = Open();
    ASSERT_EQ(rt::RangeLock(a, 4, 1, false), rt::LockResult::Granted);
    EXPECT_EQ(rt::RangeLock(b, 4, 1, false), rt::LockResult::Granted);
    // An exclusive lock over 0 to 0x1FFFFFFF takes in byte 4, where the other open still holds a
    // shared lock.
    EXPECT_EQ(rt::RangeLock(b, 0, 0x20000000), rt::LockResult::Busy);
    EXPECT_TRUE(rt::RangeUnlock(a, 4, 1));
    EXPECT_TRUE(rt::RangeUnlock(b, 4, 1));
    EXPECT_EQ(rt::RangeLock(b, 0, 0x20000000), rt::LockResult::Granted);
    // Sharing works only among shared locks: the exclusive range now held by b covers byte 5.
    EXPECT_EQ(rt::RangeLock(a, 5, 1, false), rt::LockResult::Busy);
    rt::FileClose(a);
    rt::FileClose(b);
}

TEST_F(RuntimeLocksTest, BadRangesAndDescriptorsFail) {
    int fd = Open();
    EXPECT_EQ(rt::RangeLock(fd, 10, 0), rt::LockResult::Failed);
    EXPECT_EQ(errno, EINVAL);
    // Four bytes from UINT64_MAX - 1 would run past the largest offset, so the range is refused
    // instead of wrapping round.
    EXPECT_EQ(rt::RangeLock(fd, UINT64_MAX - 1, 4), rt::LockResult::Failed);
    rt::FileClose(fd);
    EXPECT_EQ(rt::RangeLock(fd, 10, 1), rt::LockResult::Failed);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(rt::RangeUnlock(fd, 10, 1));
}

TEST(RuntimeLockWaitLimitTest, DefaultsToFiveSecondsAndCanBeSet) {
    EXPECT_EQ(rt::LockWaitLimitMs(), 5000);
    rt::SetLockWaitLimitMs(50);
    EXPECT_EQ(rt::LockWaitLimitMs(), 50);
    // The limit holds for the whole process, so the default is put back for later tests.
    rt::SetLockWaitLimitMs(5000);
}

}  // namespace
