// Nodes kept across calls: whatever changed the file between two calls of a handle (another
// handle, another process, a killed writer whose journal the reader completes, the handle
// itself) is what the next call reads, with any bound on the cache.
#include "isam_test_support.h"
#include "isam/isops.h"
#include "tools/isamcheck/isam_check.h"

#include <fcntl.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using isamtest::Key;
using isamtest::UnsyncedIsamTest;

namespace {

constexpr int Length = 48;
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});
const iskeyspec ByName = Key(KF_DUPS, {{4, 12, KT_CHAR}});

// Enough records for a tree of two levels with dozens of leaves in each index.
constexpr int32_t Records = 3000;

std::vector<uint8_t> Record(int32_t id, int32_t version) {
    std::vector<uint8_t> record(Length, ' ');
    is_put_long(id, record.data());
    char name[16];
    std::snprintf(name, sizeof name, "N%06d", (id * 37 + version * 11) % 900);
    std::memcpy(record.data() + 4, name, std::strlen(name));
    is_put_long(version, record.data() + 16);
    return record;
}

using Model = std::map<int32_t, std::vector<uint8_t>>;

// A change of many records: rewrites that move entries in the second index, deletes,
// inserts between the keys that split leaves, and appended records past the last key.
void Change(int h, Model* model, int32_t appended = 0) {
    for (int32_t id = 2; id <= 2 * Records; id += 14) {
        std::vector<uint8_t> record = Record(id, 1);
        ASSERT_EQ(isrewrite(h, record.data()), 0) << id;
        if (model) (*model)[id] = record;
    }
    for (int32_t id = 4; id <= 2 * Records; id += 22) {
        ASSERT_EQ(isdelete(h, Record(id, 0).data()), 0) << id;
        if (model) model->erase(id);
    }
    for (int32_t id = 1; id <= 1201; id += 2) {
        std::vector<uint8_t> record = Record(id, 2);
        ASSERT_EQ(iswrite(h, record.data()), 0) << id;
        if (model) (*model)[id] = record;
    }
    for (int32_t id = 2 * Records + 1; id <= 2 * Records + appended; ++id) {
        std::vector<uint8_t> record = Record(id, 3);
        ASSERT_EQ(iswrite(h, record.data()), 0) << id;
        if (model) (*model)[id] = record;
    }
}

// Every record read by its key on both indexes, then both indexes walked in order.
void ExpectContents(int h, const Model& model) {
    std::vector<uint8_t> record(Length);
    ASSERT_EQ(isstart(h, &ById, 0, record.data(), ISR_FIRST), 0);
    for (int32_t id = 1; id <= 2 * Records; ++id) {
        is_put_long(id, record.data());
        auto it = model.find(id);
        ASSERT_EQ(isread(h, record.data(), ISR_EQUAL), it == model.end() ? -1 : 0) << id;
        if (it != model.end()) {
            ASSERT_EQ(record, it->second) << id;
        }
    }
    std::multimap<std::string, int32_t> byName;
    for (const auto& [id, bytes] : model) byName.emplace(std::string(bytes.begin() + 4, bytes.begin() + 16), id);
    for (const iskeyspec* key : {&ById, &ByName}) {
        ASSERT_EQ(isstart(h, key, 0, record.data(), ISR_FIRST), 0);
        Model seen;
        std::string lastName;
        while (isread(h, record.data(), ISR_NEXT) == 0) {
            std::string name(record.begin() + 4, record.begin() + 16);
            ASSERT_GE(name, lastName);
            lastName = key == &ByName ? name : "";
            seen[is_get_long(record.data())] = record;
        }
        ASSERT_EQ(is_error, ISE_ENDFILE);
        ASSERT_EQ(seen, model);
    }
}

int killAfter = 0;
void KillAtStep() {
    if (--killAfter == 0) kill(getpid(), SIGKILL);
}

// Runs work in a child process with handles of its own; with killAt, the child dies at that
// file operation. Whether it was killed.
bool InOtherProcess(const std::function<void()>& work, int killAt = 0) {
    pid_t child = fork();
    if (child == 0) {
        is_table_clear();
        killAfter = killAt;
        if (killAt > 0) is_set_step_hook(KillAtStep);
        work();
        iscloseall();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only the asked-for kill may end the child by a signal; any other signal is its crash.
    const bool killed = killAt > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
    return killed;
}

class IsamCache : public UnsyncedIsamTest {
protected:
    void TearDown() override {
        is_set_cache_slots(0);
        UnsyncedIsamTest::TearDown();
    }
    // The file with its records, and the reader's handle with every node of both trees read.
    int Reader(const std::string& path, Model& model) {
        int h = isbuild(path.c_str(), Length, &ById, ISM_INOUT | ISM_MANLOCK);
        EXPECT_GE(h, 0);
        EXPECT_EQ(isaddindex(h, &ByName), 0);
        for (int32_t id = 2; id <= 2 * Records; id += 2) {
            model[id] = Record(id, 0);
            EXPECT_EQ(iswrite(h, model[id].data()), 0);
        }
        ExpectContents(h, model);
        return h;
    }
};

TEST_F(IsamCache, AChangeMadeElsewhereIsWhatTheNextCallReads) {
    struct Case {
        const char* name;
        int32_t appended;
        std::function<void(const std::string& path, int32_t appended)> change;
    };
    const Case cases[] = {
        {"another handle of this process", 0,
         [](const std::string& path, int32_t appended) {
             int other = isopen(path.c_str(), ISM_INOUT | ISM_MANLOCK);
             ASSERT_GE(other, 0);
             Change(other, nullptr, appended);
             isclose(other);
         }},
        {"the same file under another name", 0,
         [](const std::string& path, int32_t appended) {
             isamtest::WriteBytes(path + "_LINK.lnk", std::vector<uint8_t>(path.begin(), path.end()));
             int other = isopen((path + "_LINK").c_str(), ISM_INOUT | ISM_MANLOCK);
             ASSERT_GE(other, 0);
             Change(other, nullptr, appended);
             isclose(other);
         }},
        {"another process", 0,
         [](const std::string& path, int32_t appended) {
             InOtherProcess([&] {
                 int other = isopen(path.c_str(), ISM_INOUT | ISM_MANLOCK);
                 ASSERT_GE(other, 0);
                 Change(other, nullptr, appended);
             });
         }},
        // Far more than the reader's view of the data file holds: it maps the file again.
        {"another process growing the data file", 2000,
         [](const std::string& path, int32_t appended) {
             InOtherProcess([&] {
                 int other = isopen(path.c_str(), ISM_INOUT | ISM_MANLOCK);
                 ASSERT_GE(other, 0);
                 Change(other, nullptr, appended);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path(std::string("ELSEWHERE") + std::to_string(&c - cases));
        Model model;
        int h = Reader(path, model);
        Model after = model;
        {
            // The change to expect, made on a scratch copy of the model only.
            int scratch = isbuild(Path("SCRATCH").c_str(), Length, &ById, ISM_INOUT | ISM_EXCLUSIVE);
            ASSERT_GE(scratch, 0);
            for (const auto& [id, bytes] : model) ASSERT_EQ(iswrite(scratch, bytes.data()), 0);
            Change(scratch, &after, c.appended);
            isclose(scratch);
            iserase(Path("SCRATCH").c_str());
        }
        c.change(path, c.appended);
        ExpectContents(h, after);
        isclose(h);
        IsamCheckResult check = IsamCheckFile(path);
        EXPECT_TRUE(check.sound) << check.verdict;
    }
}

// A user copying a backup over an open file truncates it first: the reader's shared views
// then reach past the file's end, which must be a read error as a short read is, not a crash.
TEST_F(IsamCache, AFileCutShortUnderAReaderIsAReadErrorUntilItIsWholeAgain) {
    const off_t page = sysconf(_SC_PAGESIZE);
    struct Case {
        const char* name;
        const char* extension;
        off_t keep;
        int32_t stillReadable;  // a record whose slot the cut file still holds, 0 for none
    };
    // The data file keeps its first page (record 2 is its first slot); the index file its
    // header's page is gone.
    const Case cases[] = {{"data file", ".dat", page, 2}, {"index file", ".idx", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path(std::string("CUT") + c.extension[1]);
        Model model;
        int h = Reader(path, model);
        const std::vector<uint8_t> whole = isamtest::ReadBytes(path + c.extension);
        std::vector<uint8_t> record(Length);
        ASSERT_EQ(isstart(h, &ById, 0, record.data(), ISR_FIRST), 0);
        int fd = open((path + c.extension).c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, c.keep), 0);
        close(fd);
        for (int round = 0; round < 2; ++round) {
            is_put_long(2 * Records, record.data());
            EXPECT_EQ(isread(h, record.data(), ISR_EQUAL), -1);
            EXPECT_EQ(is_error, EIO);
        }
        if (c.stillReadable) {
            is_put_long(c.stillReadable, record.data());
            ASSERT_EQ(isread(h, record.data(), ISR_EQUAL), 0);
            EXPECT_EQ(record, model.at(c.stillReadable));
        }
        isamtest::WriteBytes(path + c.extension, whole);
        ExpectContents(h, model);
        isclose(h);
    }
}

TEST_F(IsamCache, AReaderCompletesAKilledWritersChangeBeforeItReadsCachedNodes) {
    std::string path = Path("KILLED");
    Model model;
    int h = Reader(path, model);
    // A rewrite that moves its entry in the second index, a delete and an insert that
    // splits a leaf, each cut off at every one of its file operations.
    struct Cut {
        const char* name;
        int kind;  // 0 write, 1 rewrite, 2 delete
        std::vector<uint8_t> record;
    };
    const Cut cuts[] = {{"rewrite", 1, Record(1000, 5)}, {"delete", 2, Record(1200, 0)}, {"write", 0, Record(1001, 3)}};
    for (const Cut& cut : cuts) {
        Model after = model;
        int32_t id = is_get_long(cut.record.data());
        if (cut.kind == 2)
            after.erase(id);
        else
            after[id] = cut.record;
        int kills = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(cut.name) + " killed at file operation " + std::to_string(n));
            bool killed = InOtherProcess(
                [&] {
                    int other = isopen(path.c_str(), ISM_INOUT | ISM_MANLOCK);
                    if (cut.kind == 0) iswrite(other, cut.record.data());
                    if (cut.kind == 1) isrewrite(other, cut.record.data());
                    if (cut.kind == 2) isdelete(other, cut.record.data());
                },
                n);
            std::vector<uint8_t> record(Length);
            is_put_long(id, record.data());
            ASSERT_EQ(isstart(h, &ById, 0, record.data(), ISR_FIRST), 0);
            int found = isread(h, record.data(), ISR_EQUAL);
            bool changed = cut.kind == 2 ? found != 0 : found == 0 && record == cut.record;
            ExpectContents(h, changed ? after : model);
            if (!killed) {
                ASSERT_TRUE(changed);
                break;
            }
            ++kills;
            // Back to the first state, by the reader's own change.
            if (changed && cut.kind == 0) {
                ASSERT_EQ(isdelete(h, cut.record.data()), 0);
            }
            if (changed && cut.kind == 1) {
                ASSERT_EQ(isrewrite(h, model.at(id).data()), 0);
            }
            if (changed && cut.kind == 2) {
                ASSERT_EQ(iswrite(h, model.at(id).data()), 0);
            }
        }
        EXPECT_GE(kills, 3) << cut.name;
        model = after;
    }
    isclose(h);
    IsamCheckResult check = IsamCheckFile(path);
    EXPECT_TRUE(check.sound) << check.verdict;
}

TEST_F(IsamCache, AHandleReadsItsOwnChangesWithinAnyBound) {
    // 0 is the handle's share of the bound it keeps by default.
    for (int slots : {0, 1, 3, 20}) {
        SCOPED_TRACE("cache slots " + std::to_string(slots));
        is_set_cache_slots(slots);
        std::string path = Path("OWN" + std::to_string(slots));
        Model model;
        int h = Reader(path, model);
        Change(h, &model);
        ExpectContents(h, model);
        const isctx* ctx = is_lookup(h);
        ASSERT_NE(ctx, nullptr);
        for (const auto& ix : ctx->indexes) {
            EXPECT_LE(ix->cache.size(), static_cast<size_t>(slots > 0 ? slots : 2048 / 2));
            EXPECT_TRUE(ix->dirtyCached.empty());
        }
        isclose(h);
        IsamCheckResult check = IsamCheckFile(path);
        EXPECT_TRUE(check.sound) << check.verdict;
    }
}

}  // namespace
