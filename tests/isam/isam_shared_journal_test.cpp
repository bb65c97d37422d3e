// Two or three processes on one file, one of them killed, or failing and then ending, at the
// worst moment for the journal's ring or for its look at another's change: every call that
// returned 0 is in the file, every one that returned -1 is not, the checker passes the file
// and it opens.
#include "isam_peer.h"
#include "isam_test_support.h"
#include "isam/isjournal_format.h"
#include "isam/isops.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <functional>
#include <set>

using isamtest::Key;
using isamtest::Peer;

namespace {

constexpr int Length = 24;
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});
const iskeyspec ByGroup = Key(KF_DUPS, {{4, 4, KT_LONG}});
constexpr int Shared = ISM_INOUT | ISM_MANLOCK;
// Of a peer's writes from its "faults" on: the header, its retry and the take-back's wipe
// fail, so that its record stands and its call reports the change made.
constexpr int HeldFaults = 3;

std::vector<uint8_t> Row(int32_t id, int32_t group = 0) {
    std::vector<uint8_t> row(Length, 0);
    is_put_long(id, row.data());
    is_put_long(group, row.data() + 4);
    return row;
}

void ExpectAnswer(const Peer::Answer& answer, int result, int error = 0) {
    EXPECT_EQ(answer.result, result) << answer.error << "/" << answer.detail;
    if (result != 0) {
        EXPECT_EQ(answer.error, error);
    }
}

class IsamSharedJournal : public isamtest::IsamTest {
protected:
    void SetUp() override {
        IsamTest::SetUp();
        // The setting is read at each open; filling the ring syncs nothing.
        setenv("ORV_ISAM_SYNC", "0", 1);
    }
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        unsetenv("ORV_ISAM_SYNC");
        IsamTest::TearDown();
    }

    // A file of ids 1 to 20 in one leaf of each index, closed.
    void Prepare(const std::string& name) {
        path_ = Path(name);
        int h = isbuild(path_.c_str(), Length, &ById, ISM_INOUT);
        ASSERT_GE(h, 0);
        ASSERT_EQ(isaddindex(h, &ByGroup), 0);
        for (int32_t id = 1; id <= 20; ++id) ASSERT_EQ(iswrite(h, Row(id, id % 3).data()), 0);
        ASSERT_EQ(isclose(h), 0);
    }

    // Where the next record goes, as the progress block says.
    int64_t Tail() const {
        std::vector<uint8_t> journal = isamtest::ReadBytes(path_ + ".jnl");
        std::optional<isjplace> mark;
        if (journal.size() >= static_cast<size_t>(IsProgressAt + IsBlockSize))
            mark = is_jblock_take(journal.data() + IsProgressAt, IsProgressMagic);
        EXPECT_TRUE(mark) << "no progress block";
        return mark ? mark->position : 0;
    }
    int64_t Room() const { return is_lap_room(Tail()); }

    // One change with power-loss durability gives the ring its room on the disk, so that
    // no process writes it in the middle of what follows with durability on.
    void MakeRoom() {
        unsetenv("ORV_ISAM_SYNC");
        int h = isopen(path_.c_str(), Shared);
        ASSERT_GE(h, 0);
        ASSERT_EQ(issetunique(h, 1000), 0);
        ASSERT_EQ(isclose(h), 0);
        setenv("ORV_ISAM_SYNC", "0", 1);
    }

    // The bytes the record of one call takes in the ring, tried on the file and undone.
    int64_t RecordSize(const std::function<int(int)>& call) {
        std::map<std::string, std::vector<uint8_t>> saved;
        for (const char* ext : {".idx", ".dat", ".jnl"}) saved[ext] = isamtest::ReadBytes(path_ + ext);
        int h = isopen(path_.c_str(), Shared);
        int64_t before = Tail();
        EXPECT_EQ(call(h), 0);
        int64_t size = Tail() - before;
        isclose(h);
        for (const auto& [ext, bytes] : saved) isamtest::WriteBytes(path_ + ext, bytes);
        return size;
    }

    // Small changes of this process until the rest of the ring's lap has room for a
    // record of fits bytes and not for one of fitsNot: of the header alone, of a record's
    // slot as well, and of the slot and a key moved in the second index.
    void PlaceTail(int64_t fits, int64_t fitsNot) {
        ASSERT_LT(fits, fitsNot);
        int h = isopen(path_.c_str(), Shared);
        ASSERT_GE(h, 0);
        int32_t unique = 1, value = 0, group = 0;
        std::vector<uint8_t> row = Row(3, 0);
        const std::function<int()> changes[] = {
            [&] { return issetunique(h, ++unique); },
            [&] {
                is_put_long(++value, row.data() + 8);
                return isrewrite(h, row.data());
            },
            [&] {
                is_put_long(group ^= 1, row.data() + 4);
                return isrewrite(h, row.data());
            },
        };
        int64_t sizes[3];
        for (int i = 0; i < 3; ++i) {
            int64_t at = Tail();
            ASSERT_EQ(changes[i](), 0);
            sizes[i] = Tail() - at;
        }
        // Counts of each whose bytes take the room into the window.
        int64_t room = Room(), low = room - fitsNot + 1, high = room - fits;
        int64_t counts[3] = {-1, 0, 0};
        for (int64_t moved = 0; moved < 200 && counts[0] < 0; ++moved) {
            for (int64_t slots = 0; slots < 1000 && counts[0] < 0; ++slots) {
                int64_t rest = low - sizes[1] * slots - sizes[2] * moved;
                int64_t headers = rest <= 0 ? 0 : (rest + sizes[0] - 1) / sizes[0];
                if (headers * sizes[0] + slots * sizes[1] + moved * sizes[2] <= high) {
                    counts[0] = headers;
                    counts[1] = slots;
                    counts[2] = moved;
                }
            }
        }
        ASSERT_GE(counts[0], 0);
        for (int i = 0; i < 3; ++i)
            for (int64_t n = 0; n < counts[i]; ++n) ASSERT_EQ(changes[i](), 0);
        ASSERT_EQ(isclose(h), 0);
        ASSERT_GE(Room(), fits);
        ASSERT_LT(Room(), fitsNot);
    }

    // After the processes: what returned 0 is there, what returned -1 is not, and the file
    // is sound and opens.
    void ExpectFile(const std::set<int32_t>& present, const std::set<int32_t>& absent) {
        IsamCheckResult check = IsamCheckFile(path_);
        EXPECT_TRUE(check.sound) << check.verdict;
        int h = isopen(path_.c_str(), Shared);
        ASSERT_GE(h, 0) << is_error;
        for (int32_t id : present) {
            std::vector<uint8_t> row = Row(id);
            EXPECT_EQ(isread(h, row.data(), ISR_EQUAL), 0) << id;
        }
        for (int32_t id : absent) {
            std::vector<uint8_t> row = Row(id);
            EXPECT_EQ(isread(h, row.data(), ISR_EQUAL), -1) << id;
            EXPECT_EQ(is_error, ISE_NOTFOUND) << id;
        }
        isclose(h);
    }

    std::string path_;
};

// A writes a delete's record where the lap has no room for it, so that it stands at the
// next lap's start, and ends before the files take it: killed before its index header, or
// after its call reported the change made and kept the write lock. B's write, smaller, fits
// where A's did not and chains from the same counter. B must complete A's record before it
// writes its own; and B's close, which moves the checkpoint past B's record, must not let
// the next opener take A's record for the one the files reflect.
TEST_F(IsamSharedJournal, ARecordBeyondTheLapIsCompletedBeforeASmallerOneGoesBesideIt) {
    struct Case {
        const char* name;
        bool held;
        bool durable;
    };
    const Case cases[] = {
        {"KILLED", false, false}, {"KILLEDSYNC", false, true}, {"HELD", true, false}, {"HELDSYNC", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.name);
        if (c.durable) MakeRoom();
        // The delete also writes a free-list node, which the write does not.
        int64_t deleteSize = RecordSize([](int h) { return isdelete(h, Row(7).data()); });
        int64_t writeSize = RecordSize([](int h) { return iswrite(h, Row(100).data()); });
        ASSERT_GT(deleteSize, writeSize);
        PlaceTail(writeSize, deleteSize);
        if (c.durable) unsetenv("ORV_ISAM_SYNC");
        Peer a(path_, Length, 0);
        ASSERT_GE(a.Ask("open", Shared).result, 0);
        int h = isopen(path_.c_str(), Shared);
        ASSERT_GE(h, 0);
        if (c.held) {
            a.Ask("faults", HeldFaults);
            ExpectAnswer(a.Ask("delete", 7), 0);
            a.Die();
        } else {
            a.Ask("killidx", 0);
            EXPECT_EQ(a.Ask("delete", 7).result, -2);
        }
        EXPECT_EQ(iswrite(h, Row(100).data()), 0) << is_error;
        EXPECT_EQ(isclose(h), 0);
        // A killed call may have been completed or dropped; a held one was reported made.
        if (c.held)
            ExpectFile({100}, {7});
        else
            ExpectFile({100}, {});
        setenv("ORV_ISAM_SYNC", "0", 1);
    }
}

// A's write could be neither applied nor taken back: reported made, its write lock kept.
// A then ends without completing it, and every other process must see the change from then
// on: one whose read was waiting for the lock when A ended, also on a file whose journal A's
// write made (renamed, it had none), one that made no call while A held the file, and one
// whose write follows A's close that could not complete the change.
TEST_F(IsamSharedJournal, AHeldChangeSurvivesItsHolder) {
    enum class Then { ReadWaitsWhileItEnds, NoCallWhileHeld, CloseFails };
    struct Case {
        const char* name;
        Then then;
        bool renamed;
    };
    const Case cases[] = {
        {"WAITING", Then::ReadWaitsWhileItEnds, false},
        {"WAITNEW", Then::ReadWaitsWhileItEnds, true},
        {"QUIET", Then::NoCallWhileHeld, false},
        {"CLOSING", Then::CloseFails, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.name);
        if (c.renamed) {
            std::string moved = path_ + "R";
            ASSERT_EQ(isrename(path_.c_str(), moved.c_str()), 0);
            path_ = moved;
        }
        Peer a(path_, Length, 0), b(path_, Length, 0);
        ASSERT_GE(a.Ask("open", Shared).result, 0);
        ASSERT_GE(b.Ask("open", Shared).result, 0);
        a.Ask("faults", c.then == Then::CloseFails ? 10 : HeldFaults);
        ExpectAnswer(a.Ask("write", 500), 0);
        switch (c.then) {
        case Then::ReadWaitsWhileItEnds:
            b.Ask("limit", 20000);
            b.Send("read", 500);
            EXPECT_TRUE(b.WaitsForALock()) << "the read did not wait for the held change";
            a.Die();
            ExpectAnswer(b.Receive(), 0);
            break;
        case Then::NoCallWhileHeld:
            a.Die();
            ExpectAnswer(b.Ask("read", 500), 0);
            // The key is taken: writing it again is a duplicate.
            ExpectAnswer(b.Ask("write", 500), -1, ISE_DUPLICATE);
            break;
        case Then::CloseFails: {
            Peer::Answer closed = a.Ask("close", 0);
            EXPECT_EQ(closed.result, -1);
            EXPECT_EQ(closed.error, ENOSPC);
            EXPECT_NE(closed.detail, 0);
            ExpectAnswer(b.Ask("read", 500), 0);
            break;
        }
        }
        ExpectAnswer(b.Ask("write", 501), 0);
        ExpectAnswer(b.Ask("close", 0), 0);
        ExpectFile({500, 501}, {});
    }
}

// A's write fails; the wipe of its record is written but not synced, so it is owed. B then
// writes its own record at that place and ends after its index header, before the rest of
// its change. A's close must leave B's record alone: the next opener completes B's change.
TEST_F(IsamSharedJournal, AnOwedWipeAtCloseLeavesAnotherWritersRecord) {
    Prepare("OWED");
    MakeRoom();
    unsetenv("ORV_ISAM_SYNC");
    int h = isopen(path_.c_str(), Shared);
    ASSERT_GE(h, 0);
    Peer b(path_, Length, 0);
    ASSERT_GE(b.Ask("open", Shared).result, 0);
    int writes = 0, syncs = 0;
    // The header, its retry and the wipe's sync fail; the record and its sync go in.
    rt::SetIoFaultHook([&](rt::IoOp op, int) {
        if (op == rt::IoOp::Write) return ++writes == 2 || writes == 3 ? ENOSPC : 0;
        if (op == rt::IoOp::Sync) return ++syncs == 2 ? EIO : 0;
        return 0;
    });
    EXPECT_EQ(iswrite(h, Row(500).data()), -1);
    EXPECT_EQ(is_error, ENOSPC);
    rt::SetIoFaultHook(nullptr);
    // Of b's writes, the record and the header go in, everything after fails.
    b.Ask("failw", ~3);
    ExpectAnswer(b.Ask("write", 501), 0);
    b.Die();
    EXPECT_EQ(isclose(h), 0) << is_error;
    ExpectFile({501}, {500});
}

// A write that could be neither applied nor taken back moves the handle to its record as
// the files will show it: the call succeeds and its record is current.
TEST_F(IsamSharedJournal, AWriteThatMovesToItsRecordWhileHeldMovesThere) {
    Prepare("WRCURR");
    int h = isopen(path_.c_str(), Shared);
    ASSERT_GE(h, 0);
    int writes = 0;
    rt::SetIoFaultHook(
        [&](rt::IoOp op, int) { return op == rt::IoOp::Write && ++writes >= 2 && writes <= 4 ? ENOSPC : 0; });
    EXPECT_EQ(iswrcurr(h, Row(500, 2).data()), 0) << is_error << "/" << is_error_detail;
    rt::SetIoFaultHook(nullptr);
    ASSERT_TRUE(isamtest::WriteLockKept(path_)) << "the change was not held";
    std::vector<uint8_t> row(Length);
    ASSERT_EQ(isread(h, row.data(), ISR_CURRENT), 0) << is_error;
    EXPECT_EQ(row, Row(500, 2));
    EXPECT_EQ(isclose(h), 0);
    ExpectFile({500}, {});
}

// A held write whose record fills the rest of the ring's lap exactly, its last byte the
// lap's last: its holder ends, and the next opener completes the change from that record.
TEST_F(IsamSharedJournal, AHeldRecordThatFillsTheLapSurvivesItsHolder) {
    for (bool durable : {false, true}) {
        SCOPED_TRACE(durable ? "durable" : "unsynced");
        Prepare(durable ? "FILLSYNC" : "FILL");
        if (durable) MakeRoom();
        int64_t writeSize = RecordSize([](int h) { return iswrite(h, Row(100).data()); });
        PlaceTail(writeSize, writeSize + 1);
        if (durable) unsetenv("ORV_ISAM_SYNC");
        Peer a(path_, Length, 0);
        ASSERT_GE(a.Ask("open", Shared).result, 0);
        a.Ask("faults", HeldFaults);
        ExpectAnswer(a.Ask("write", 100), 0);
        EXPECT_TRUE(isamtest::WriteLockKept(path_)) << "the change was not held";
        a.Die();
        ExpectFile({100}, {});
        setenv("ORV_ISAM_SYNC", "0", 1);
    }
}

// This process's reads of the index file fail from the n-th of a change on: once, or every
// one (so that the failed call cannot read the header back either), while the change looks
// at what another process wrote. Whichever read it is, the other process is not locked out
// after the call, and this process's next write goes beside the other's.
TEST_F(IsamSharedJournal, AChangeWhoseRefreshFailsLeavesNoStaleViewAndNoLock) {
    for (bool every : {false, true}) {
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE((every ? "every read from " : "read ") + std::to_string(n));
            Prepare("R" + std::to_string(every) + std::to_string(n));
            int h = isopen(path_.c_str(), Shared);
            ASSERT_GE(h, 0);
            // The nodes this handle caches are those before the other's write.
            std::vector<uint8_t> row = Row(5);
            ASSERT_EQ(isread(h, row.data(), ISR_EQUAL), 0);
            Peer other(path_, Length, 0);
            ASSERT_GE(other.Ask("open", Shared).result, 0);
            ExpectAnswer(other.Ask("write", 500), 0);
            int reads = 0;
            rt::SetIoFaultHook([&](rt::IoOp op, int fd) {
                if (op != rt::IoOp::Read || !isamtest::PathOfDescriptor(fd).ends_with(".idx")) return 0;
                ++reads;
                return reads == n || (every && reads > n) ? EIO : 0;
            });
            int failed = iswrite(h, Row(600, 1).data());
            rt::SetIoFaultHook(nullptr);
            if (failed != 0) {
                EXPECT_EQ(is_error, EIO);
                EXPECT_NE(is_error_detail, 0);
            }
            // A read changes nothing that would make this process look again.
            ExpectAnswer(other.Ask("read", 500), 0);
            ASSERT_EQ(iswrite(h, Row(601, 2).data()), 0) << is_error;
            row = Row(500);
            EXPECT_EQ(isread(h, row.data(), ISR_EQUAL), 0);
            ASSERT_EQ(isclose(h), 0);
            ExpectAnswer(other.Ask("close", 0), 0);
            if (failed == 0)
                ExpectFile({500, 600, 601}, {});
            else
                ExpectFile({500, 601}, {600});
        }
    }
}

}  // namespace
