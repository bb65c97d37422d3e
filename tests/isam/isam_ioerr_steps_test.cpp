// What a change costs after one of its writes failed: the calls after it complete only
// what the files lack, report a failure of that completion as the I/O error it is, and a
// read of a settled file writes nothing. A change whose record cannot be taken back is
// there for every reader, in this process and others.
#include "isam_peer.h"
#include "isam_test_support.h"
#include "isam/isops.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <cstdio>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using isamtest::Key;
using isamtest::Peer;
using isamtest::UnsyncedIsamTest;

namespace {

constexpr int Length = 24;
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});

std::vector<uint8_t> Row(int32_t id) { return isamtest::IdRecord(Length, id, 'r'); }

bool IsJournal(int fd) { return isamtest::PathOfDescriptor(fd).ends_with(".jnl"); }

class IsamIoErrorSteps : public UnsyncedIsamTest {
protected:
    void SetUp() override {
        UnsyncedIsamTest::SetUp();
        path_ = Path("STEPS");
        int h = isbuild(path_.c_str(), Length, &ById, ISM_INOUT);
        ASSERT_GE(h, 0);
        for (int32_t id = 1; id <= 100; ++id) ASSERT_EQ(iswrite(h, Row(id).data()), 0);
        isclose(h);
        h_ = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
        ASSERT_GE(h_, 0);
    }
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        UnsyncedIsamTest::TearDown();
    }

    // The writes a call makes; those numbered in failing (from 1) fail with ENOSPC, and
    // with journalOnly only the journal's writes are numbered.
    int Writes(const std::function<int()>& call, int expected, std::set<int> failing = {}, bool journalOnly = false) {
        int writes = 0, numbered = 0;
        rt::SetIoFaultHook([&](rt::IoOp op, int fd) {
            if (op != rt::IoOp::Write) return 0;
            ++writes;
            if (journalOnly && !IsJournal(fd)) return 0;
            return failing.count(++numbered) ? ENOSPC : 0;
        });
        EXPECT_EQ(call(), expected);
        rt::SetIoFaultHook(nullptr);
        return writes;
    }

    int Find(int h, int32_t id) {
        std::vector<uint8_t> row = Row(id);
        return isstart(h, &ById, 0, row.data(), ISR_EQUAL);
    }

    // After the fault: the record as reported, in a sound file, also once reopened.
    void ExpectStored(int32_t id, bool stored) {
        EXPECT_EQ(Find(h_, id), stored ? 0 : -1);
        IsamCheckResult check = IsamCheckFile(path_);
        EXPECT_TRUE(check.sound) << check.verdict;
        isclose(h_);
        h_ = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
        ASSERT_GE(h_, 0);
        EXPECT_EQ(Find(h_, id), stored ? 0 : -1);
    }

    // Opens the file again, with power-loss durability on or off; one write first, so that
    // a durable journal has its room and the next call's writes are its own.
    void Reopen(bool durable) {
        setenv("ORV_ISAM_SYNC", durable ? "1" : "0", 1);
        isclose(h_);
        h_ = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
        ASSERT_GE(h_, 0);
        ASSERT_EQ(iswrite(h_, Row(warmUp_++).data()), 0);
    }

    std::string path_;
    int h_ = -1;
    int32_t warmUp_ = 10000;
};

constexpr int Shared = ISM_INOUT | ISM_MANLOCK;

// What another process's call gives for a change made (found) or not (not found).
void ExpectFound(const Peer::Answer& answer, bool made) {
    EXPECT_EQ(answer.result, made ? 0 : -1) << answer.error;
    if (!made) {
        EXPECT_EQ(answer.error, ISE_NOTFOUND);
    }
}

void ExpectLocked(const Peer::Answer& answer) {
    EXPECT_EQ(answer.result, -1);
    EXPECT_EQ(answer.error, ISE_FILELOCKED);
}

// A write whose progress mark fails has made its change; the next call only writes the
// mark again, and the one after it writes nothing.
TEST_F(IsamIoErrorSteps, AFailedProgressMarkCostsTheNextCallOneWrite) {
    int change = Writes([&] { return iswrite(h_, Row(200).data()); }, 0);
    // The journal's second write of the call is the mark, its last.
    EXPECT_EQ(Writes([&] { return iswrite(h_, Row(201).data()); }, 0, {2}, true), change);
    EXPECT_EQ(is_error, 0);
    int next = Writes([&] { return Find(h_, 201); }, 0);
    int after = Writes([&] { return Find(h_, 201); }, 0);
    std::printf("writes: change %d, next call %d, the call after it %d\n", change, next, after);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(after, 0);
    ExpectStored(201, true);
}

// Another process that finds the mark behind the files applies that one change again, no
// more, and its next read writes nothing.
TEST_F(IsamIoErrorSteps, AnotherOpenerCompletesOnlyTheLastChange) {
    int ready[2], go[2], result[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(result), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        is_table_clear();
        int h = isopen(path_.c_str(), ISM_INPUT | ISM_MANLOCK);
        char byte = h >= 0 ? 'y' : 'n';
        int counts[3] = {-1, -1, -1};
        if (write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1) {
            counts[0] = Writes([&] { return Find(h, 201); }, 0);
            counts[1] = Writes([&] { return Find(h, 201); }, 0);
            counts[2] = ::testing::Test::HasFailure() ? 1 : 0;
        }
        _exit(write(result[1], counts, sizeof counts) == sizeof counts ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    int change = Writes([&] { return iswrite(h_, Row(201).data()); }, 0, {2}, true);
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int counts[3] = {};
    ASSERT_EQ(read(result[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
    waitpid(child, nullptr, 0);
    std::printf("writes: change %d (its journal record, entries and mark), other opener's next call %d, "
                "the call after it %d\n",
                change, counts[0], counts[1]);
    EXPECT_EQ(counts[2], 0);
    // The change's entries and the mark: its own writes less the journal record.
    EXPECT_GE(counts[0], 2);
    EXPECT_LE(counts[0], change - 1);
    EXPECT_EQ(counts[1], 0);
    ExpectStored(201, true);
}

// Failures inside one write, by the call's write number: before the header is in the
// change is absent and the call fails with the I/O error; once it is in the change stays
// made. A completion that fails is an I/O error as well, and the call after it completes.
TEST_F(IsamIoErrorSteps, FailuresInsideOneWriteAndInItsCompletion) {
    struct Case {
        const char* name;
        std::set<int> failing;
        bool stored;
    };
    const Case cases[] = {
        {"journal record", {1}, false},
        {"header and its retry", {2, 3}, false},
        {"an entry and the retry's header", {3, 4}, true},
        {"an entry and its retry", {3, 5}, true},
    };
    int32_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        Writes([&] { return iswrite(h_, Row(id).data()); }, c.stored ? 0 : -1, c.failing);
        if (!c.stored) {
            EXPECT_EQ(is_error, ENOSPC);
            EXPECT_EQ(is_error_detail, 81);
        } else {
            EXPECT_EQ(is_error, 0);
            // Completing the change while the disk still fails: an I/O error, not damage.
            Writes([&] { return Find(h_, id); }, -1, {1});
            EXPECT_EQ(is_error, ENOSPC);
            EXPECT_TRUE(is_error_detail == 81 || is_error_detail == 82) << is_error_detail;
        }
        int next = Writes([&] { return Find(h_, id); }, c.stored ? 0 : -1);
        int after = Writes([&] { return Find(h_, id); }, c.stored ? 0 : -1);
        std::printf("writes (%s): next call %d, the call after it %d\n", c.name, next, after);
        EXPECT_EQ(after, 0);
        if (!c.stored) {
            EXPECT_EQ(next, 0);
        }
        ExpectStored(id, c.stored);
    }
}

// With power-loss durability on, a call that has to checkpoint first and cannot sync the
// files fails with the sync's error and changes nothing; the checkpoint comes with the
// next call, and nothing of the ring is lost.
TEST_F(IsamIoErrorSteps, AFailedCheckpointSyncIsTheCallsIoError) {
    setenv("ORV_ISAM_SYNC", "1", 1);
    isclose(h_);
    h_ = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
    ASSERT_GE(h_, 0);
    std::vector<int32_t> failed, stored;
    bool syncFailed = false;
    for (int32_t id = 1001; id <= 1300; ++id) {
        SCOPED_TRACE(id);
        // Only a checkpoint syncs the index file; the first one fails.
        rt::SetIoFaultHook([&syncFailed](rt::IoOp op, int fd) {
            if (syncFailed) return 0;
            syncFailed = op == rt::IoOp::Sync && isamtest::PathOfDescriptor(fd).ends_with(".idx");
            return syncFailed ? EIO : 0;
        });
        int rc = iswrite(h_, Row(id).data());
        rt::SetIoFaultHook(nullptr);
        if (rc == 0) {
            stored.push_back(id);
            continue;
        }
        EXPECT_EQ(is_error, EIO);
        EXPECT_EQ(is_error_detail, 81);
        failed.push_back(id);
        EXPECT_EQ(Find(h_, id), -1);
    }
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_GE(stored.size(), 299u);
    isclose(h_);
    h_ = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
    ASSERT_GE(h_, 0);
    for (int32_t id : stored) EXPECT_EQ(Find(h_, id), 0) << id;
    for (int32_t id : failed) EXPECT_EQ(Find(h_, id), -1) << id;
    IsamCheckResult check = IsamCheckFile(path_);
    EXPECT_TRUE(check.sound) << check.verdict;
}

// A write whose header, its retry and the take-back of its journal record all fail: the
// record stands, and every opener would replay it, so the change is made and the call
// reports it done. Until the files carry it the writer keeps the file's write lock: other
// processes meet a lock error, never the file without the change, and once they can read
// every reader finds it: another process, the writer's own next call, the next opener after
// the writer ended without closing, and a process that had the file open all along. With
// a fourth failure in a row the completion fails once, as the I/O error it is.
TEST_F(IsamIoErrorSteps, AChangeThatCannotBeTakenBackIsThereForEveryReader) {
    enum class Then { WriterReadsOn, WriterEndsNextOpenerFirst, WriterEndsOpenProcessFirst };
    struct Case {
        Then then;
        bool durable;
        int failures;
    };
    const char* thens[] = {"the writer reads on", "the writer ends, the next opener first",
                           "the writer ends, the open process first"};
    std::vector<Case> cases;
    for (Then then : {Then::WriterReadsOn, Then::WriterEndsNextOpenerFirst, Then::WriterEndsOpenProcessFirst})
        for (bool durable : {false, true})
            for (int failures : {3, 4}) cases.push_back({then, durable, failures});
    int32_t id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(thens[static_cast<int>(c.then)]) + (c.durable ? ", durable, " : ", unsynced, ") +
                     std::to_string(c.failures) + " failures");
        ++id;
        Reopen(c.durable);
        Peer other(path_, Length, 0), opener(path_, Length, 0);
        ASSERT_GE(other.Ask("open", Shared).result, 0);
        bool made = false;
        if (c.then == Then::WriterReadsOn) {
            int writes = 0;
            rt::SetIoFaultHook([&](rt::IoOp op, int) {
                return op == rt::IoOp::Write && ++writes >= 2 && writes <= 1 + c.failures ? ENOSPC : 0;
            });
            int rc = iswrite(h_, Row(id).data());
            made = rc == 0;
            EXPECT_EQ(rc, 0) << is_error << "/" << is_error_detail;
            EXPECT_EQ(is_error, 0);
            ExpectLocked(other.Ask("read", id));
            ExpectLocked(opener.Ask("open", Shared));
            if (c.failures > 3) {
                EXPECT_EQ(Find(h_, id), -1);
                EXPECT_EQ(is_error, ENOSPC);
                EXPECT_EQ(is_error_detail, 81);
            }
            EXPECT_EQ(Find(h_, id), made ? 0 : -1);
            rt::SetIoFaultHook(nullptr);
            ExpectFound(other.Ask("read", id), made);
            ASSERT_GE(opener.Ask("open", Shared).result, 0);
            ExpectFound(opener.Ask("read", id), made);
        } else {
            // The writer is a process of its own; this one has the file open all along.
            Peer writer(path_, Length, 0);
            ASSERT_GE(writer.Ask("open", Shared).result, 0);
            writer.Ask("faults", c.failures);
            Peer::Answer written = writer.Ask("write", id);
            made = written.result == 0;
            EXPECT_EQ(written.result, 0) << written.error << "/" << written.detail;
            if (c.failures > 3) {
                Peer::Answer read = writer.Ask("read", id);
                EXPECT_EQ(read.result, -1);
                EXPECT_EQ(read.error, ENOSPC);
                EXPECT_EQ(read.detail, 81);
            }
            EXPECT_EQ(Find(h_, id), -1);
            EXPECT_EQ(is_error, made ? ISE_FILELOCKED : ISE_NOTFOUND);
            ExpectLocked(other.Ask("read", id));
            writer.Die();
            if (c.then == Then::WriterEndsNextOpenerFirst) {
                ASSERT_GE(opener.Ask("open", Shared).result, 0);
                ExpectFound(opener.Ask("read", id), made);
            }
            EXPECT_EQ(Find(h_, id), made ? 0 : -1);
            ExpectFound(other.Ask("read", id), made);
        }
        ExpectStored(id, made);
    }
}

}  // namespace
