// Locks between processes and between handles of one process.
#include "isam_peer.h"
#include "isam_test_support.h"

#include "platform/runtime/files.h"
#include "platform/runtime/locks.h"

#include <cerrno>

using isamtest::IsamTest;
using isamtest::Key;
using isamtest::Peer;

namespace {

// The tests judge locks from two sides: by the results of calls, and by the byte ranges held in
// the .lck file. There an opener holds the byte at its id, a running operation holds 0x20000000 to
// 0x3FFFFFFF, and a record lock is the byte at 0x40000000 plus the record number.
class IsamLocks : public IsamTest {
protected:
    void SetUp() override {
        IsamTest::SetUp();
        path_ = Path("F");
    }

    // Keys 1 to 10 go in ascending order, so record number and key agree and the tests use one for
    // the other. The handle is closed again, yet the opener id it took stays used up in the
    // counter.
    void MakeFile() {
        iskeyspec key = Key(0, {{4, 4, KT_LONG}});
        int h = isbuild(path_.c_str(), 96, &key, ISM_INOUT);
        ASSERT_GE(h, 0);
        for (int i = 1; i <= 10; ++i) {
            uint8_t record[96] = {};
            is_put_long(i, record + 4);
            ASSERT_EQ(iswrite(h, record), 0);
        }
        ASSERT_EQ(isclose(h), 0);
    }

    // Probes through a descriptor of its own, so it needs no ISAM handle; the answer is taken
    // before that descriptor is closed.
    bool HeldByOther(uint64_t offset, uint64_t length) {
        int fd = rt::FileOpen(path_ + ".lck", rt::OF_READWRITE);
        bool held = rt::RangeHeldByOther(fd, offset, length);
        rt::FileClose(fd);
        return held;
    }

    std::string path_;
};

TEST_F(IsamLocks, OpenLocksAndRecordLocksAcrossProcesses) {
    Peer peer(Path("F"));
    MakeFile();  // this process took opener id 4

    ASSERT_GE(peer.Ask("open", ISM_INOUT).result, 0);  // id 5
    // The counter is four bytes, high byte first, holding the last id given out: the build took 4,
    // so the peer's open leaves 5.
    EXPECT_EQ(isamtest::ReadBytes(path_ + ".lck"), (std::vector<uint8_t>{0, 0, 0, 5}));
    EXPECT_TRUE(HeldByOther(5, 1));
    EXPECT_FALSE(HeldByOther(4, 1));
    EXPECT_FALSE(HeldByOther(6, 1));

    ASSERT_EQ(peer.Ask("lock", 2).result, 0);
    EXPECT_TRUE(HeldByOther(0x40000000 + 2, 1));

    int h = isopen(path_.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    uint8_t record[96] = {};
    is_put_long(2, record + 4);
    // A refused read still tells the caller which record was in the way: the key stays in the
    // buffer and is_record_number becomes 2.
    EXPECT_EQ(isread(h, record, ISR_EQUAL | ISR_KEEPLOCK), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    EXPECT_EQ(is_get_long(record + 4), 2);
    EXPECT_EQ(is_record_number, 2);
    // The peer sits idle with its lock, so the wait cannot be satisfied and has to end with the
    // same error as the read without it.
    EXPECT_EQ(isread(h, record, ISR_EQUAL | ISR_WAIT), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    // Byte 50 lies outside the key at bytes 4 to 7, so the rewrite still finds record 2 and meets
    // its lock.
    record[50] = 'X';
    EXPECT_EQ(isrewrite(h, record), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    EXPECT_EQ(isdelete(h, record), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    is_put_long(3, record + 4);
    EXPECT_EQ(isread(h, record, ISR_EQUAL | ISR_KEEPLOCK), 0);
    // Record locks lie far beyond the end of the file: locking such bytes must not make it longer
    // than its counter.
    EXPECT_TRUE(isamtest::ReadBytes(path_ + ".lck").size() == 4);

    EXPECT_EQ(peer.Ask("close", 0).result, 0);
    // One close gives up both the opener byte and the kept record lock, so the read refused above
    // now succeeds.
    EXPECT_FALSE(HeldByOther(5, 1));
    EXPECT_FALSE(HeldByOther(0x40000000 + 2, 1));
    is_put_long(2, record + 4);
    EXPECT_EQ(isread(h, record, ISR_EQUAL | ISR_KEEPLOCK), 0);

    // An exclusive open needs the file to itself, and keeps everyone else out.
    EXPECT_EQ(peer.Ask("open", ISM_INOUT | ISM_EXCLUSIVE).error, ISE_FILELOCKED);
    // Even the handle of this process is enough to refuse the peer, so it has to go before the
    // second attempt.
    ASSERT_EQ(isclose(h), 0);
    ASSERT_GE(peer.Ask("open", ISM_INOUT | ISM_EXCLUSIVE).result, 0);
    // The exclusive range takes in the opener bytes and stops right below the operation range, so
    // a later opener finds its own byte taken, even for input.
    EXPECT_TRUE(HeldByOther(0, 0x20000000));
    EXPECT_EQ(isopen(path_.c_str(), ISM_INPUT), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    EXPECT_EQ(iserase(path_.c_str()), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    EXPECT_EQ(peer.Ask("close", 0).result, 0);
}

TEST_F(IsamLocks, BusyOperationLockEndsAtTheWaitLimit) {
    Peer peer(Path("F"));
    MakeFile();
    int h = isopen(path_.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    // The peer has not opened the file; it locks the raw operation range, which stands for a
    // writer that does not finish.
    ASSERT_EQ(peer.Ask("holdop", 0).result, 0);
    uint8_t record[96];
    // A read that asks for no record lock needs the operation range too. The error is
    // ISE_FILELOCKED, not ISE_LOCKED, as no single record is in dispute.
    EXPECT_EQ(isread(h, record, ISR_FIRST), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    EXPECT_EQ(iswrite(h, record), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    peer.Ask("releaseop", 0);
    // The refusals leave the handle usable: the same h reads as soon as the range is free.
    EXPECT_EQ(isread(h, record, ISR_FIRST), 0);
}

// An opener counter that cannot be read fails the open with the read's error: the first id,
// taken in its place, is one a live opener may hold, and the open would be refused as locked.
TEST_F(IsamLocks, AnOpenerCounterThatCannotBeReadFailsTheOpen) {
    Peer peer(Path("F"));
    MakeFile();
    // A new lock file: the peer takes the first id.
    ASSERT_TRUE(rt::FileDelete(path_ + ".lck"));
    ASSERT_GE(peer.Ask("open", ISM_INOUT).result, 0);
    // The hook acts in this process alone, since the peer was forked earlier. It fails reads of
    // the lock file and lets other files and operations through.
    rt::SetIoFaultHook([](rt::IoOp op, int fd) {
        return op == rt::IoOp::Read && isamtest::PathOfDescriptor(fd).ends_with(".lck") ? EIO : 0;
    });
    EXPECT_EQ(isopen(path_.c_str(), ISM_INOUT), -1);
    rt::SetIoFaultHook(nullptr);
    EXPECT_EQ(is_error, EIO);
    EXPECT_NE(is_error_detail, 0);
    // With the hook gone the open succeeds beside the live peer, so the failed attempt left
    // nothing that blocks a new one.
    EXPECT_GE(isopen(path_.c_str(), ISM_INOUT), 0) << is_error;
}

TEST_F(IsamLocks, HandlesOfOneProcessAnswerAtOnce) {
    MakeFile();
    int a = isopen(path_.c_str(), ISM_INOUT);
    int b = isopen(path_.c_str(), ISM_INOUT);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    uint8_t record[96] = {};
    is_put_long(7, record + 4);
    ASSERT_EQ(isread(a, record, ISR_EQUAL | ISR_KEEPLOCK), 0);
    // Waiting would be pointless here: the lock belongs to a, and this same thread would have to
    // release it.
    EXPECT_EQ(isread(b, record, ISR_EQUAL | ISR_WAIT), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    // Clearing the buffer makes sure that the 7 checked below was placed there for b and is not
    // left from the read through a.
    std::memset(record, 0, sizeof record);
    is_put_long(7, record + 4);
    // A kept lock stops other handles from locking or changing the record, not from plainly
    // reading it.
    EXPECT_EQ(isread(b, record, ISR_EQUAL), 0);
    EXPECT_EQ(isread(b, record, ISR_EQUAL | ISR_KEEPLOCK), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    EXPECT_EQ(is_get_long(record + 4), 7);
    EXPECT_EQ(isrewrite(b, record), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    EXPECT_EQ(isrewrite(a, record), 0);

    // Eleven kept locks grow the table; closing lets them all go.
    for (int i = 1; i <= 10; ++i) {
        // Record 7 is already locked by a, and locking it again through the same handle succeeds.
        is_put_long(i, record + 4);
        ASSERT_EQ(isread(a, record, ISR_EQUAL | ISR_KEEPLOCK), 0);
    }
    ASSERT_EQ(isclose(a), 0);
    is_put_long(7, record + 4);
    EXPECT_EQ(isread(b, record, ISR_EQUAL | ISR_KEEPLOCK), 0);
}

TEST_F(IsamLocks, LockModes) {
    MakeFile();
    int h = isopen(path_.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    int mode = 0;
    // An open that names no lock mode gets manual locking.
    EXPECT_EQ(isgetmode(h, &mode), ISM_INOUT | ISM_MANLOCK);
    // Exclusive and lock-free access can be chosen at open but not switched to later.
    EXPECT_EQ(issetmode(h, ISM_EXCLUSIVE), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    EXPECT_EQ(issetmode(h, ISM_NOLOCK), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    EXPECT_EQ(issetmode(h, ISM_AUTOLOCK), 0);
    EXPECT_EQ(isgetmode(h, &mode), ISM_INOUT | ISM_AUTOLOCK);
    int other = isopen(path_.c_str(), ISM_INOUT);
    uint8_t record[96] = {};
    is_put_long(4, record + 4);
    ASSERT_EQ(isread(h, record, ISR_EQUAL), 0);  // locks 4
    EXPECT_EQ(isrewrite(other, record), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    EXPECT_EQ(issetmode(h, ISM_MANLOCK), 0);  // lets 4 go
    EXPECT_EQ(isrewrite(other, record), 0);

    // A handle without locks cannot share the descriptors of locking ones.
    EXPECT_EQ(isopen(path_.c_str(), ISM_INPUT | ISM_NOLOCK), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    // Both locking handles must be closed before the file can be opened without locks.
    isclose(h);
    isclose(other);
    int n = isopen(path_.c_str(), ISM_INPUT | ISM_NOLOCK);
    ASSERT_GE(n, 0);
    // The reverse switch is refused as well: a handle opened without locks cannot start locking.
    EXPECT_EQ(issetmode(n, ISM_MANLOCK), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
}

}  // namespace
