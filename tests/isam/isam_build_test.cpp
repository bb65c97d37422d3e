// Building one new name from several processes at once, a build held still or killed
// half-way, builds that fail: one build makes the file, every other is told it exists and
// opens it; a live build is waited for and never taken over, a killed one's leftover is;
// a failed build leaves nothing, and erasing a name removes what a build left.
#include "isam_peer.h"
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>

using isamtest::Key;
using isamtest::Peer;

namespace {

constexpr int Length = 24;
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});
constexpr int Shared = ISM_INOUT | ISM_MANLOCK;
// Long enough for a build to end on a busy machine: a process told the file exists has
// waited for it.
constexpr int PeerWaitMs = 20000;

std::vector<uint8_t> Row(int32_t id) { return isamtest::IdRecord(Length, id, 'b'); }

class IsamBuild : public isamtest::IsamTest {
protected:
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        unsetenv("ORV_ISAM_SYNC");
        IsamTest::TearDown();
    }

    static void Durable(bool on) {
        if (on)
            unsetenv("ORV_ISAM_SYNC");
        else
            setenv("ORV_ISAM_SYNC", "0", 1);
    }

    // The extensions of the files the folder holds for path.
    std::set<std::string> Parts(const std::string& path) const {
        std::set<std::string> parts;
        std::string stem = std::filesystem::path(path).filename().string() + ".";
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(stem, 0) == 0) parts.insert(name.substr(stem.size() - 1));
        }
        return parts;
    }

    // The file opens, is sound and holds exactly ids.
    static void ExpectRecords(const std::string& path, const std::set<int32_t>& ids) {
        IsamCheckResult check = IsamCheckFile(path);
        EXPECT_TRUE(check.sound) << check.verdict;
        int h = isopen(path.c_str(), Shared);
        ASSERT_GE(h, 0) << is_error;
        std::set<int32_t> found;
        for (const auto& [id, record] : isamtest::RecordsById(h, ById, Length)) found.insert(id);
        EXPECT_EQ(found, ids);
        isclose(h);
    }
};

const std::set<std::string> WholeFile = {".dat", ".idx", ".jnl", ".lck"};
// What a name keeps of a file that is gone: the lock file, which others may have open.
const std::set<std::string> LockFileOnly = {".lck"};

// Two or three processes build one new name within a few hundred microseconds of each
// other, then each writes its records at the same time as the others: the one told it
// built the file, and the others once they have opened it.
TEST_F(IsamBuild, OfProcessesBuildingOneNameAtOnceOneBuildsItAndTheOthersOpenIt) {
    constexpr int Rounds = 25, Writes = 8;
    rt::SetLockWaitLimitMs(PeerWaitMs);
    for (bool durable : {false, true}) {
        for (int count : {2, 3}) {
            for (int round = 0; round < Rounds; ++round) {
                std::string name =
                    std::string(durable ? "D" : "U") + std::to_string(count) + "R" + std::to_string(round);
                SCOPED_TRACE(name);
                Durable(durable);
                const std::string path = Path(name);
                std::vector<std::unique_ptr<Peer>> peers;
                for (int i = 0; i < count; ++i) peers.push_back(std::make_unique<Peer>(path, Length, 0));
                for (auto& peer : peers) peer->Send("build", Shared);
                int built = 0;
                for (auto& peer : peers) {
                    Peer::Answer answer = peer->Receive();
                    if (answer.result >= 0) {
                        ++built;
                        continue;
                    }
                    EXPECT_EQ(answer.error, EEXIST) << answer.detail;
                    ASSERT_GE(peer->Ask("open", Shared).result, 0) << "told the file exists, it cannot open it";
                }
                ASSERT_EQ(built, 1);
                std::set<int32_t> acknowledged;
                for (int w = 0; w < Writes; ++w) {
                    for (int i = 0; i < count; ++i) peers[i]->Send("write", i * 1000 + w);
                    for (int i = 0; i < count; ++i) {
                        Peer::Answer answer = peers[i]->Receive();
                        EXPECT_EQ(answer.result, 0) << answer.error;
                        if (answer.result == 0) acknowledged.insert(i * 1000 + w);
                    }
                }
                for (auto& peer : peers) EXPECT_EQ(peer->Ask("close", 0).result, 0);
                peers.clear();
                ExpectRecords(path, acknowledged);
                EXPECT_EQ(Parts(path), WholeFile);
            }
        }
    }
}

// A build stopped between its journal record and its index header, its index empty: a
// second build of the name waits for it and is told the file exists once the first ends;
// nobody opens, erases or builds over the half-built set meanwhile, and a build that
// outlasts its wait is told the name is locked, not that a file exists that may never be.
// Killed there instead, it leaves a leftover that the waiting build takes over.
TEST_F(IsamBuild, ABuildInProgressIsWaitedForAndAKilledOnesLeftoverTakenOver) {
    for (bool durable : {false, true}) {
        for (bool killed : {false, true}) {
            std::string name = std::string(durable ? "D" : "U") + (killed ? "KILLED" : "STOPPED");
            SCOPED_TRACE(name);
            Durable(durable);
            const std::string path = Path(name);
            rt::SetLockWaitLimitMs(PeerWaitMs);
            Peer first(path, Length, 0), second(path, Length, 0);
            rt::SetLockWaitLimitMs(200);
            first.Ask("stopidx", 0);
            first.Send("build", Shared);
            ASSERT_TRUE(first.Stopped());
            // From here on the first must be let go or killed whatever fails.
            EXPECT_EQ(std::filesystem::file_size(path + ".idx"), 0u);
            EXPECT_EQ(isopen(path.c_str(), Shared), -1);
            EXPECT_EQ(is_error, ISE_FILELOCKED) << "open";
            EXPECT_EQ(iserase(path.c_str()), -1);
            EXPECT_EQ(is_error, ISE_FILELOCKED) << "erase";
            EXPECT_EQ(isbuild(path.c_str(), Length, &ById, Shared), -1);
            EXPECT_EQ(is_error, ISE_FILELOCKED) << "build";
            // Without locks a build could not tell a live build's files from a leftover.
            EXPECT_EQ(isbuild(path.c_str(), Length, &ById, ISM_INOUT | ISM_NOLOCK), -1);
            EXPECT_EQ(is_error, ISE_BADARG) << "build without locks";
            EXPECT_EQ(Parts(path), WholeFile);
            second.Send("build", Shared);
            EXPECT_TRUE(second.WaitsForALock()) << "the second build did not wait for the first";
            if (killed) {
                first.Kill();
                EXPECT_GE(second.Receive().result, 0);
            } else {
                first.Resume();
                EXPECT_GE(first.Receive().result, 0);
                Peer::Answer answer = second.Receive();
                EXPECT_EQ(answer.result, -1);
                EXPECT_EQ(answer.error, EEXIST);
                EXPECT_GE(second.Ask("open", Shared).result, 0);
                EXPECT_EQ(first.Ask("write", 1).result, 0);
            }
            EXPECT_EQ(second.Ask("write", 2).result, 0);
            if (!killed) {
                EXPECT_EQ(first.Ask("close", 0).result, 0);
            }
            EXPECT_EQ(second.Ask("close", 0).result, 0);
            ExpectRecords(path, killed ? std::set<int32_t>{2} : std::set<int32_t>{1, 2});
            EXPECT_EQ(Parts(path), WholeFile);
        }
    }
}

// Each write and sync of a build in turn fails with ENOSPC, the journal's included: the
// build either fails and leaves only the lock file, or ends with a whole file.
TEST_F(IsamBuild, ABuildWhoseWriteOrSyncFailsLeavesNothing) {
    for (bool durable : {false, true}) {
        int failed = 0;
        for (int n = 1;; ++n) {
            std::string name = std::string(durable ? "D" : "U") + std::to_string(n);
            SCOPED_TRACE(name);
            Durable(durable);
            const std::string path = Path(name);
            int ops = 0;
            rt::SetIoFaultHook([&](rt::IoOp op, int) { return op != rt::IoOp::Read && ++ops == n ? ENOSPC : 0; });
            int h = isbuild(path.c_str(), Length, &ById, Shared);
            rt::SetIoFaultHook(nullptr);
            if (h < 0) {
                ++failed;
                EXPECT_EQ(is_error, ENOSPC);
                EXPECT_EQ(Parts(path), LockFileOnly);
                continue;
            }
            EXPECT_EQ(iswrite(h, Row(1).data()), 0);
            EXPECT_EQ(isclose(h), 0);
            ExpectRecords(path, {1});
            if (ops < n) break;
        }
        // The lock file's counter and the journal's record at least.
        EXPECT_GE(failed, 2);
    }
}

// What a killed or failed build can leave goes with an erase of the name; a name that
// holds nothing is not there to erase, and gets no lock file from the attempt.
TEST_F(IsamBuild, EraseRemovesWhatABuildLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"JOURNAL", {".jnl"}},
        {"DATA", {".dat", ".jnl", ".lck"}},
        {"EMPTY", {".idx", ".dat", ".jnl", ".lck"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        for (const std::string& part : c.parts)
            isamtest::WriteBytes(path + part, std::vector<uint8_t>(part == ".jnl" ? 98304 : 0));
        EXPECT_EQ(iserase(path.c_str()), 0) << is_error;
        EXPECT_TRUE(Parts(path).empty() || Parts(path) == LockFileOnly);
        int h = isbuild(path.c_str(), Length, &ById, Shared);
        ASSERT_GE(h, 0) << is_error;
        isclose(h);
    }
    const std::string none = Path("NONE");
    EXPECT_EQ(iserase(none.c_str()), -1);
    EXPECT_EQ(is_error, ENOENT);
    EXPECT_TRUE(Parts(none).empty());
}

// An open on its way while an erase or a failed build removes the name's parts ends with
// nothing, never with descriptors of files that are gone, where a write it were told is done
// would be lost: erased while the open is stopped at its first read of the index file (a
// keys-only file, which has no data file to open after it), or removed by a build that fails
// at its last step while the open waits for the lock.
TEST_F(IsamBuild, AnOpenOnItsWayWhileThePartsAreRemovedNeverHoldsRemovedFiles) {
    rt::SetLockWaitLimitMs(PeerWaitMs);
    Durable(true);
    {
        SCOPED_TRACE("erased");
        const std::string path = Path("ERASED");
        const iskeyspec keysOnly = Key(0, {{0, 4, KT_CHAR}});
        int h = isbuild(path.c_str(), 0, &keysOnly, Shared);
        ASSERT_GE(h, 0) << is_error;
        EXPECT_EQ(isclose(h), 0);
        Peer peer(path);
        peer.Ask("stopread", 0);
        peer.Send("open", Shared);
        ASSERT_TRUE(peer.Stopped());
        int erased = iserase(path.c_str());
        peer.Resume();
        Peer::Answer open = peer.Receive();
        EXPECT_FALSE(erased == 0 && open.result >= 0) << "the open holds the erased file";
        EXPECT_EQ(Parts(path).count(".idx"), erased == 0 ? 0u : 1u);
    }
    {
        SCOPED_TRACE("failed build");
        const std::string path = Path("FAILED");
        Peer peer(path, Length, 0);
        bool waited = false, sent = false;
        rt::SetIoFaultHook([&](rt::IoOp op, int) {
            std::error_code none;
            uintmax_t index = std::filesystem::file_size(path + ".idx", none);
            if (sent || op != rt::IoOp::FolderSync || none || index == 0) return 0;
            sent = true;
            peer.Send("open", Shared);
            waited = peer.WaitsForALock();
            return ENOSPC;
        });
        EXPECT_EQ(isbuild(path.c_str(), Length, &ById, Shared), -1);
        rt::SetIoFaultHook(nullptr);
        ASSERT_TRUE(sent);
        EXPECT_TRUE(waited);
        Peer::Answer open = peer.Receive();
        EXPECT_EQ(open.result, -1) << "the open holds the removed files";
        EXPECT_EQ(open.error, ENOENT);
        EXPECT_EQ(Parts(path), LockFileOnly);
    }
}

// What an erase killed after it removed the index file leaves (the data file with records,
// the journal), and a killed build's empty index beside such a data file: a build holding
// the name alone takes them over, as an erase would remove them.
TEST_F(IsamBuild, ABuildTakesOverADataFileWithoutAFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, size_t>> parts;  // extension, bytes
    };
    const Case cases[] = {
        {"ERASEKILLED", {{".dat", 10 * (Length + 1)}, {".jnl", 98304}, {".lck", 4}}},
        {"EMPTYINDEX", {{".idx", 0}, {".dat", 10 * (Length + 1)}, {".lck", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        for (const auto& [part, bytes] : c.parts) isamtest::WriteBytes(path + part, std::vector<uint8_t>(bytes, 'x'));
        int h = isbuild(path.c_str(), Length, &ById, Shared);
        ASSERT_GE(h, 0) << is_error;
        EXPECT_EQ(iswrite(h, Row(1).data()), 0);
        EXPECT_EQ(isclose(h), 0);
        ExpectRecords(path, {1});
        EXPECT_EQ(Parts(path), WholeFile);
    }
}

// A part that is there but cannot be read or removed (a folder in its place) fails the
// call with the reason: an erase that leaves it behind is no erase, and an index file that
// cannot be looked at is not known to be a file.
TEST_F(IsamBuild, APartThatCannotBeReadOrRemovedFailsTheCall) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string folder;
        bool erase;  // else build
    };
    const Case cases[] = {
        {"JOURNAL", {".dat", ".lck"}, ".jnl", true},
        {"INDEX", {".lck"}, ".idx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        for (const std::string& part : c.files) isamtest::WriteBytes(path + part, std::vector<uint8_t>(Length + 1));
        std::filesystem::create_directory(path + c.folder);
        EXPECT_EQ(c.erase ? iserase(path.c_str()) : isbuild(path.c_str(), Length, &ById, Shared), -1);
        EXPECT_EQ(is_error, EISDIR);
    }
}

}  // namespace
