// A writer killed at any instant: the next open completes or drops its last change, the
// file stays sound, and every call that returned success is in it.
#include "isam_test_support.h"
#include "isam/isjournal_ring.h"
#include "isam/isops.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using isamtest::IsamTest;
using isamtest::Key;

namespace {

constexpr int Length = 40;
constexpr int32_t Ids = 400;

// id (unique), a category shared by many records, and the two together.
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});
const iskeyspec ByCategory = Key(KF_DUPS | KF_TRAILCOMP, {{4, 8, KT_CHAR}});
const iskeyspec ByCategoryAndId = Key(KF_LEADCOMP, {{4, 8, KT_CHAR}, {0, 4, KT_LONG}});

struct Op {
    int kind;  // 0 write, 1 rewrite, 2 delete
    std::vector<uint8_t> record;
};

std::vector<uint8_t> Record(int32_t id, uint32_t value) {
    std::vector<uint8_t> record(Length, ' ');
    is_put_long(id, record.data());
    std::string category = "CAT" + std::to_string(value % 6);
    std::memcpy(record.data() + 4, category.data(), category.size());
    is_put_long(static_cast<int32_t>(value), record.data() + 12);
    std::string text = "V" + std::to_string(value);
    std::memcpy(record.data() + 16, text.data(), text.size());
    return record;
}

Op NextOp(std::mt19937& random) {
    uint32_t r = random();
    int kind = r % 10 < 5 ? 0 : (r % 10 < 8 ? 1 : 2);
    return {kind, Record(static_cast<int32_t>(1 + (r >> 8) % Ids), random())};
}

int Perform(int h, const Op& op) {
    if (op.kind == 0) return iswrite(h, op.record.data());
    if (op.kind == 1) return isrewrite(h, op.record.data());
    return isdelete(h, op.record.data());
}

using Model = std::map<int32_t, std::vector<uint8_t>>;

// Applies op to the model; whether the engine's call should succeed.
bool Predict(Model& model, const Op& op) {
    int32_t id = is_get_long(op.record.data());
    bool present = model.count(id) != 0;
    if (op.kind == 0 && !present) model[id] = op.record;
    if (op.kind == 1 && present) model[id] = op.record;
    if (op.kind == 2 && present) model.erase(id);
    return op.kind == 0 ? !present : present;
}

Model Contents(int h) { return isamtest::RecordsById(h, ById, Length); }

// The writer: performs the seeded calls and reports each result once the call returned.
[[noreturn]] void Writer(const std::string& path, unsigned seed, int mode, int ack) {
    int h = isopen(path.c_str(), mode);
    std::mt19937 random(seed);
    for (int i = 0; h >= 0 && i < 5000; ++i) {
        char result = Perform(h, NextOp(random)) == 0 ? 'y' : 'n';
        if (write(ack, &result, 1) != 1) break;
    }
    pause();
    _exit(0);
}

class IsamKill : public IsamTest {
protected:
    std::string Build(const std::string& name) {
        std::string path = Path(name);
        int h = isbuild(path.c_str(), Length, &ById, ISM_INOUT);
        EXPECT_GE(h, 0);
        EXPECT_EQ(isaddindex(h, &ByCategory), 0);
        EXPECT_EQ(isaddindex(h, &ByCategoryAndId), 0);
        isclose(h);
        return path;
    }
};

TEST_F(IsamKill, EveryAcknowledgedCallSurvivesAKilledWriter) {
    const std::string path = Build("KILL");
    Model model;
    int kills = 0;
    for (unsigned seed = 1; seed <= 220; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 timing(seed * 7919);
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        int mode = ISM_INOUT | (seed % 3 == 0 ? ISM_EXCLUSIVE : ISM_MANLOCK);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(acks[0]);
            Writer(path, seed, mode, acks[1]);
        }
        close(acks[1]);
        // Let a seeded number of calls complete, then kill at a seeded moment after them.
        std::string results;
        size_t wanted = timing() % 40;
        char byte;
        while (results.size() < wanted && read(acks[0], &byte, 1) == 1) results += byte;
        usleep(timing() % 300);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        while (read(acks[0], &byte, 1) == 1) results += byte;
        close(acks[0]);
        ++kills;

        std::mt19937 replay(seed);
        for (char result : results) ASSERT_EQ(Predict(model, NextOp(replay)), result == 'y');
        Model withCut = model;
        Predict(withCut, NextOp(replay));

        int h = isopen(path.c_str(), ISM_INOUT);
        ASSERT_GE(h, 0) << is_error;
        Model found = Contents(h);
        isclose(h);
        IsamCheckResult check = IsamCheckFile(path);
        ASSERT_TRUE(check.sound) << check.verdict;
        // The call cut off may have been completed; nothing else may differ.
        if (found == withCut) model = withCut;
        ASSERT_EQ(found, model) << results.size() << " acknowledged";
    }
    EXPECT_GE(kills, 200);
}

// Kills the calling process at the n-th file operation of the engine.
int stepsLeft = 0;
void KillAtStep() {
    if (--stepsLeft == 0) kill(getpid(), SIGKILL);
}

// Runs call in a child killed at its n-th file operation; false when the call ended first.
bool KilledAt(int n, const std::function<void()>& call) {
    pid_t child = fork();
    if (child == 0) {
        // The parent's handles are not the child's: its descriptors share their locks.
        is_table_clear();
        stepsLeft = n;
        is_set_step_hook(KillAtStep);
        call();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

// Undoes a completed call, for the next kill.
void TakeBack(int h, const Op& op, const Model& before) {
    int32_t id = is_get_long(op.record.data());
    if (op.kind == 0) {
        ASSERT_EQ(isdelete(h, op.record.data()), 0);
    }
    if (op.kind == 1) {
        ASSERT_EQ(isrewrite(h, before.at(id).data()), 0);
    }
    if (op.kind == 2) {
        ASSERT_EQ(iswrite(h, before.at(id).data()), 0);
    }
}

TEST_F(IsamKill, AKillAtEachStepOfACallLeavesItWholeOrUndone) {
    const std::string path = Build("STEP");
    int h = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    for (int32_t id = 1; id <= 150; ++id) ASSERT_EQ(iswrite(h, Record(id * 2, id).data()), 0);
    const Model before = Contents(h);
    isclose(h);
    const Op cases[] = {{0, Record(151, 9)}, {1, Record(40, 77)}, {2, Record(60, 0)}};

    for (const Op& op : cases) {
        Model after = before;
        Predict(after, op);
        for (int mode : {ISM_MANLOCK, ISM_EXCLUSIVE}) {
            int steps = 0;
            // Beside a shared writer, a handle open all along completes the change before
            // it reads.
            int watcher = mode == ISM_MANLOCK ? isopen(path.c_str(), ISM_INPUT) : -1;
            for (int n = 1; KilledAt(n, [&] { Perform(isopen(path.c_str(), ISM_INOUT | mode), op); }); ++n) {
                SCOPED_TRACE("call " + std::to_string(op.kind) + " killed at step " + std::to_string(n));
                ++steps;
                if (watcher >= 0) {
                    Model seen = Contents(watcher);
                    ASSERT_TRUE(seen == before || seen == after);
                }
                h = isopen(path.c_str(), ISM_INOUT);
                ASSERT_GE(h, 0);
                Model found = Contents(h);
                IsamCheckResult check = IsamCheckFile(path);
                ASSERT_TRUE(check.sound) << check.verdict;
                ASSERT_TRUE(found == before || found == after);
                if (found != before) TakeBack(h, op, before);
                isclose(h);
            }
            if (watcher >= 0) isclose(watcher);
            h = isopen(path.c_str(), ISM_INOUT);
            ASSERT_EQ(Contents(h), after);
            TakeBack(h, op, before);
            isclose(h);
            EXPECT_GE(steps, 3) << op.kind;
        }
    }
}

TEST_F(IsamKill, AKillAtEachStepOfAReorganisationIsSettledOnOpen) {
    const std::string path = Build("REORG");
    int h = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    for (int32_t id = 1; id <= 30; ++id) ASSERT_EQ(iswrite(h, Record(id, id * 37 % 101).data()), 0);
    const Model before = Contents(h);
    isclose(h);
    int steps = 0;
    for (int n = 1; KilledAt(n,
                             [&] {
                                 int f = isopen(path.c_str(), ISM_INOUT | ISM_EXCLUSIVE);
                                 iscluster(f, &ByCategory);
                             });
         ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        ++steps;
        h = isopen(path.c_str(), ISM_INOUT);
        ASSERT_GE(h, 0) << is_error;
        EXPECT_EQ(Contents(h), before);
        isclose(h);
        IsamCheckResult check = IsamCheckFile(path);
        ASSERT_TRUE(check.sound) << check.verdict;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            ASSERT_NE(entry.path().filename().string().rfind("ist", 0), 0u) << entry.path();
    }
    EXPECT_GT(steps, 10);
}

TEST_F(IsamKill, AKillAtEachStepOfABuildLeavesAWholeFileOrRoomForANewOne) {
    const std::string path = Path("BUILT");
    int steps = 0;
    for (int n = 1; KilledAt(n, [&] { isbuild(path.c_str(), Length, &ById, ISM_INOUT); }); ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        ++steps;
        int h = isopen(path.c_str(), ISM_INOUT);
        if (h < 0) h = isbuild(path.c_str(), Length, &ById, ISM_INOUT);
        ASSERT_GE(h, 0) << is_error;
        EXPECT_EQ(iswrite(h, Record(1, 1).data()), 0);
        isclose(h);
        IsamCheckResult check = IsamCheckFile(path);
        ASSERT_TRUE(check.sound) << check.verdict;
        ASSERT_EQ(iserase(path.c_str()), 0);
    }
    EXPECT_GE(steps, 3);
}

}  // namespace

namespace {

// Writes, a rewrite and a delete: a ring of several records of every kind.
const Op RingOps[] = {{0, Record(501, 1)}, {0, Record(502, 2)}, {1, Record(4, 3)},
                      {2, Record(6, 0)},   {0, Record(503, 5)}, {1, Record(502, 8)}};

class IsamRing : public IsamKill {
protected:
    void TearDown() override {
        unsetenv("ORV_ISAM_SYNC");
        IsamKill::TearDown();
    }
    // A file of 20 records, closed: its journal's ring holds nothing.
    void Prepare(const std::string& name) {
        path_ = Build(name);
        int h = isopen(path_.c_str(), ISM_INOUT);
        for (int32_t id = 1; id <= 20; ++id) ASSERT_EQ(iswrite(h, Record(id, id).data()), 0);
        before_ = Contents(h);
        isclose(h);
        for (const char* ext : {".idx", ".dat", ".jnl"}) saved_[ext] = isamtest::ReadBytes(path_ + ext);
    }
    void Restore(const std::vector<std::string>& exts) {
        for (const std::string& ext : exts) isamtest::WriteBytes(path_ + ext, saved_[ext]);
    }
    // The contents after the first k calls of RingOps.
    Model AfterFirst(size_t k) const {
        Model model = before_;
        for (size_t i = 0; i < k; ++i) Predict(model, RingOps[i]);
        return model;
    }
    void ExpectSound() {
        IsamCheckResult check = IsamCheckFile(path_);
        ASSERT_TRUE(check.sound) << check.verdict;
    }
    std::string path_;
    Model before_;
    std::map<std::string, std::vector<uint8_t>> saved_;
};

TEST_F(IsamRing, AKillAtEachStepOfChangesAndTheirCheckpointLeavesACompletedPrefix) {
    for (bool durable : {false, true}) {
        SCOPED_TRACE(durable ? "durable" : "plain");
        Prepare(durable ? "CPD" : "CPP");
        if (!durable) setenv("ORV_ISAM_SYNC", "0", 1);
        int steps = 0;
        for (int n = 1; KilledAt(n,
                                 [&] {
                                     int w = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
                                     for (const Op& op : RingOps) Perform(w, op);
                                     isclose(w);
                                 });
             ++n) {
            SCOPED_TRACE("killed at step " + std::to_string(n));
            ++steps;
            int h = isopen(path_.c_str(), ISM_INOUT);
            ASSERT_GE(h, 0) << is_error;
            Model found = Contents(h);
            isclose(h);
            ExpectSound();
            bool prefix = false;
            for (size_t k = 0; k <= std::size(RingOps) && !prefix; ++k) prefix = found == AfterFirst(k);
            ASSERT_TRUE(prefix);
            Restore({".idx", ".dat", ".jnl"});
        }
        int h = isopen(path_.c_str(), ISM_INPUT);
        EXPECT_EQ(Contents(h), AfterFirst(std::size(RingOps)));
        isclose(h);
        // The changes and the closing checkpoint's two file syncs, mark and journal sync.
        EXPECT_GE(steps, static_cast<int>(std::size(RingOps)) * 3 + (durable ? 4 : 1));
    }
}

// A journal an older build left: its checkpoint names no counter. Its records since the
// checkpoint are replayed after a power cut as that build replayed them, and the
// checkpoint is then written in this build's layout.
TEST_F(IsamRing, AnOlderBuildsJournalIsReplayedAsItWasWritten) {
    Prepare("OLDER");
    std::vector<uint8_t> journal = isamtest::ReadBytes(path_ + ".jnl");
    std::optional<isjplace> checkpoint = is_jblock_take(journal.data() + IsCheckpointAt, IsCheckpointMagic);
    ASSERT_TRUE(checkpoint);
    const auto old = is_jblock_make(IsOldCheckpointMagic, 0, checkpoint->position);
    std::copy(old.begin(), old.end(), journal.begin() + IsCheckpointAt);
    isamtest::WriteBytes(path_ + ".jnl", journal);
    ASSERT_TRUE(KilledAt(INT_MAX, [&] {
        int w = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
        for (const Op& op : RingOps) Perform(w, op);
        kill(getpid(), SIGKILL);
    }));
    Restore({".idx", ".dat"});
    int h = isopen(path_.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0) << is_error;
    EXPECT_EQ(Contents(h), AfterFirst(std::size(RingOps)));
    isclose(h);
    ExpectSound();
    const std::vector<uint8_t> after = isamtest::ReadBytes(path_ + ".jnl");
    EXPECT_TRUE(is_jblock_take(after.data() + IsCheckpointAt, IsCheckpointMagic));
}

// The lengths the reader takes a record whole by: every one must be one the ring can hold.
uint32_t longestRead = 0;
void NoteRead(uint32_t total) { longestRead = std::max(longestRead, total); }

// A record head that chains from the files' counter, where the next record is looked for,
// and claims more than the journal can hold there: it is no record, nothing of its claimed
// length is allocated, and the file opens with its records. Where the journal is as long as
// the claim (a record larger than a lap is), only its check can tell.
TEST_F(IsamRing, ARecordThatClaimsMoreThanTheRingHoldsIsNoRecord) {
    struct Case {
        const char* name;
        bool anchor;  // an older build's change at offset 0, else a record in the ring
        int64_t position;
        uint32_t claim;
        bool asLongAsTheClaim;
    };
    // A journal as long as the claim is read through for the check: it claims less.
    constexpr uint32_t Gigabyte = (1u << 30) - 16, Long = 32 * IsRingBytes;
    const Case cases[] = {
        {"at a lap's start", false, 0, Gigabyte, false},
        {"at a lap's start, the journal as long as the claim", false, IsRingBytes, Long, true},
        {"inside a lap, past its end", false, 1000, IsRingBytes, false},
        {"an older build's change, the journal as long as the claim", true, IsAnchorAt, Long, true},
    };
    Prepare("CLAIM");
    const uint32_t counter = isamtest::GetBe32(saved_[".idx"], IshUpdateCounter);
    is_set_ring_read_hook(NoteRead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore({".idx", ".dat"});
        std::vector<uint8_t> journal = saved_[".jnl"];
        std::vector<uint8_t> head;
        is_jrec_start(head, c.anchor ? IsOldChangeState : IsRingState, counter, counter + 1);
        isamtest::PutBe32(head, IsRecordTotalAt, c.claim);
        const int64_t at = c.anchor ? c.position : is_ring_offset(c.position);
        std::copy(head.begin(), head.end(), journal.begin() + at);
        if (!c.anchor) {
            const auto checkpoint = is_jblock_make(IsCheckpointMagic, counter, c.position);
            std::copy(checkpoint.begin(), checkpoint.end(), journal.begin() + IsCheckpointAt);
        }
        isamtest::WriteBytes(path_ + ".jnl", journal);
        if (c.asLongAsTheClaim) std::filesystem::resize_file(path_ + ".jnl", static_cast<uintmax_t>(at + c.claim));
        longestRead = 0;
        int h = isopen(path_.c_str(), ISM_INOUT);
        ASSERT_GE(h, 0) << is_error;
        EXPECT_EQ(Contents(h), before_);
        isclose(h);
        EXPECT_LE(longestRead, static_cast<uint32_t>(IsRingBytes));
        ExpectSound();
    }
    is_set_ring_read_hook(nullptr);
}

// A whole record that chains from the files' counter but holds an entry for no file of the
// set (a kind other than a name, the index or the data) is no record: none of its bytes
// reach the files, which open as they were.
TEST_F(IsamRing, ARecordWithAnEntryForNoFileIsNoRecord) {
    Prepare("KIND");
    const uint32_t counter = isamtest::GetBe32(saved_[".idx"], IshUpdateCounter);
    const std::vector<uint8_t> over(64, 0xEE);
    for (int kind : {3, IskLock, 255}) {
        SCOPED_TRACE(kind);
        Restore({".idx", ".dat"});
        std::vector<uint8_t> journal = saved_[".jnl"];
        std::vector<uint8_t> record;
        is_jrec_start(record, IsRingState, counter, counter + 1);
        is_jrec_add(record, kind, 0, over.data(), static_cast<uint32_t>(over.size()));
        is_jrec_end(record, 1, 0);
        std::copy(record.begin(), record.end(), journal.begin() + is_ring_offset(0));
        const auto checkpoint = is_jblock_make(IsCheckpointMagic, counter, 0);
        std::copy(checkpoint.begin(), checkpoint.end(), journal.begin() + IsCheckpointAt);
        isamtest::WriteBytes(path_ + ".jnl", journal);
        int h = isopen(path_.c_str(), ISM_INOUT);
        ASSERT_GE(h, 0) << is_error;
        EXPECT_EQ(Contents(h), before_);
        isclose(h);
        EXPECT_EQ(isamtest::ReadBytes(path_ + ".idx"), saved_[".idx"]);
        ExpectSound();
    }
}

// A power cut after the calls returned, with the default setting: the journal's synced
// records are on disk, the files' unsynced writes may be lost, each file on its own. The
// opener replays the ring, and an opener killed at any step of that replay leaves it for
// the next.
TEST_F(IsamRing, APowerCutIsMadeGoodByTheReplayEvenWhenTheReplayIsKilled) {
    Prepare("CUT");
    const Model after = AfterFirst(std::size(RingOps));
    const std::pair<const char*, std::vector<std::string>> losses[] = {
        {"nothing lost", {}}, {"index lost", {".idx"}}, {"data lost", {".dat"}}, {"both lost", {".idx", ".dat"}}};
    for (const auto& [name, lost] : losses) {
        SCOPED_TRACE(name);
        int steps = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE("replay killed at step " + std::to_string(n));
            ASSERT_TRUE(KilledAt(INT_MAX, [&] {
                int w = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
                for (const Op& op : RingOps) Perform(w, op);
                kill(getpid(), SIGKILL);
            }));
            Restore(lost);
            bool killed = KilledAt(n, [&] { isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK); });
            int h = isopen(path_.c_str(), ISM_INOUT);
            ASSERT_GE(h, 0) << is_error;
            ASSERT_EQ(Contents(h), after);
            isclose(h);
            ExpectSound();
            Restore({".idx", ".dat", ".jnl"});
            if (!killed) break;
            ++steps;
        }
        // The ranges the records leave, each written once, and the checkpoint after them.
        EXPECT_GE(steps, static_cast<int>(std::size(RingOps)));
    }
}

}  // namespace

namespace {

// An index added to a large file is one change larger than the journal's ring: it goes
// whole past the ring's end and is replayed whole after a power cut.
TEST_F(IsamRing, AChangeLargerThanTheRingIsReplayedWhole) {
    path_ = Build("LARGE");
    int h = isopen(path_.c_str(), ISM_INOUT | ISM_EXCLUSIVE);
    for (int32_t id = 1; id <= 8000; ++id) ASSERT_EQ(iswrite(h, Record(id, id * 7919u).data()), 0);
    isclose(h);
    for (const char* ext : {".idx", ".dat"}) saved_[ext] = isamtest::ReadBytes(path_ + ext);
    // Wide entries, uncompressed: the new index's nodes outgrow the ring.
    const iskeyspec byValue = Key(KF_DUPS, {{4, 36, KT_CHAR}});
    ASSERT_TRUE(KilledAt(INT_MAX, [&] {
        int w = isopen(path_.c_str(), ISM_INOUT | ISM_EXCLUSIVE);
        if (isaddindex(w, &byValue) == 0) kill(getpid(), SIGKILL);
    }));
    ASSERT_GT(std::filesystem::file_size(path_ + ".jnl"), static_cast<uintmax_t>(IsRingEnd));
    Restore({".idx", ".dat"});
    h = isopen(path_.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0) << is_error;
    std::vector<uint8_t> record = Record(4000, 4000 * 7919u);
    ASSERT_EQ(isstart(h, &byValue, 0, record.data(), ISR_EQUAL), 0) << is_error;
    ASSERT_EQ(isread(h, record.data(), ISR_CURRENT), 0);
    EXPECT_EQ(is_get_long(record.data()), 4000);
    isclose(h);
    ExpectSound();
}

}  // namespace
