// Adding and removing indexes, clustering, copying, append-only files and the user area.
#include "isam_peer.h"
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "isam/isops.h"
#include "platform/runtime/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

using isamtest::IsamTest;
using isamtest::Key;

namespace {

// 96-byte records: a long id at 4 (the peer's key), a group long at 8, a name at 12.
constexpr int Length = 96;
const iskeyspec ById = Key(0, {{4, 4, KT_LONG}});
const iskeyspec ByGroup = Key(KF_DUPS, {{8, 4, KT_LONG}});
const iskeyspec ByName = Key(KF_DUPS | KF_LEADCOMP | KF_TRAILCOMP, {{12, 20, KT_CHAR}});

// Bytes not set here stay blank, so a short name is padded to its 20-byte field and an empty one
// leaves the field all blanks, which the null-key test relies on. Longer names are cut at 20
// bytes.
std::vector<uint8_t> Row(int32_t id, int32_t group, const std::string& name = "") {
    std::vector<uint8_t> record(Length, ' ');
    is_put_long(id, record.data() + 4);
    is_put_long(group, record.data() + 8);
    std::memcpy(record.data() + 12, name.data(), std::min<size_t>(name.size(), 20));
    return record;
}

int32_t Id(const std::vector<uint8_t>& record) { return is_get_long(record.data() + 4); }

// The ids in the order of the selected index (or physical order), from the first.
std::vector<int32_t> Ids(int h, const iskeyspec* order) {
    std::vector<uint8_t> record(Length);
    std::vector<int32_t> ids;
    // Starting at ISR_FIRST puts the position before the first record, so the first ISR_NEXT
    // returns that record and not the second. A start that fails gives an empty list, which
    // callers see as a wrong size. The handle stays on this order afterwards.
    if (isstart(h, order, 0, record.data(), ISR_FIRST) != 0) return ids;
    while (isread(h, record.data(), ISR_NEXT) == 0) ids.push_back(Id(record));
    return ids;
}

class IsamReorg : public IsamTest {
protected:
    // The hook set by FailWrite captures this fixture, so it must be gone before the fixture is;
    // clearing it first also keeps a pending fault out of the base class's cleanup.
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        IsamTest::TearDown();
    }

    // A file keyed by id with rows id 1..count, group id % 7, name from a scrambled number.
    int Populated(const std::string& name, int count, int mode = ISM_INOUT) {
        int h = isbuild(Path(name).c_str(), Length, &ById, mode);
        for (int32_t id = 1; h >= 0 && id <= count; ++id) {
            // 1009 is prime and does not divide 7919, so ids up to 1008 get distinct numbers: id 1
            // gives 856, id 2 gives 703. Name order therefore differs from id order and has no
            // ties, which lets tests compare exact lists.
            int32_t scrambled = id * 7919 % 1009;
            if (iswrite(h, Row(id, id % 7, "N" + std::to_string(scrambled)).data()) != 0) return -1;
        }
        return h;
    }

    // Fails the nth low-level write from now on (0: none).
    // Writes nth to nth + count - 1 fail.
    void FailWrite(int nth, int count = 1) {
        // Restarting the count makes nth relative to this call. It also means FailWrite(0) wipes
        // the count, so a test that wants to know whether its fault fired must look at writes_
        // first.
        writes_ = 0;
        failAt_ = nth;
        rt::SetIoFaultHook([this, count](rt::IoOp op, int) {
            if (op != rt::IoOp::Write || failAt_ == 0) return 0;
            ++writes_;
            // With nth 3 and count 2, writes 3 and 4 fail and write 5 goes through. The count is
            // raised before the comparison, so the first write is number 1.
            return writes_ >= failAt_ && writes_ < failAt_ + count ? ENOSPC : 0;
        });
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no set order; sorting lets callers compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    int writes_ = 0;
    int failAt_ = 0;
};

TEST_F(IsamReorg, AddedIndexFindsEveryRecordExceptNullKeys) {
    int h = Populated("ADD", 150);
    ASSERT_GE(h, 0);
    // Every tenth row gets a blank name: a null key in an index on the name.
    for (int32_t id = 10; id <= 150; id += 10) ASSERT_EQ(isrewrite(h, Row(id, id % 7, "").data()), 0);
    // The byte above the type is the null character, here a blank, so a name of 20 blanks gets no
    // entry. Rows 10, 20 up to 150 are such rows: 15 of 150, leaving 135.
    iskeyspec nullName = Key(KF_DUPS | KF_NULLKEY, {{12, 20, KT_CHAR | (' ' << 8)}});
    ASSERT_EQ(isselect(h, 0, 0), 0);
    ASSERT_EQ(isaddindex(h, &nullName), 0);
    int index = -1;
    ASSERT_EQ(isposition(h, &index, nullptr), 0);
    EXPECT_EQ(index, 0);  // physical order stays selected
    std::vector<int32_t> named = Ids(h, &nullName);
    EXPECT_EQ(named.size(), 150u - 15u);
    EXPECT_EQ(std::count_if(named.begin(), named.end(), [](int32_t id) { return id % 10 == 0; }), 0);
    ASSERT_EQ(isaddindex(h, &ByGroup), 0);
    EXPECT_EQ(Ids(h, &ByGroup).size(), 150u);
    // The group index looks at bytes 8 to 11 alone, so the id 0 in the probe does not matter. The
    // start finds group 3 and the read then replaces the probe with a real row, whose id must
    // leave 3 when divided by 7.
    auto probe = Row(0, 3);
    ASSERT_EQ(isstart(h, &ByGroup, 0, probe.data(), ISR_EQUAL), 0);
    ASSERT_EQ(isread(h, probe.data(), ISR_NEXT), 0);
    EXPECT_EQ(Id(probe) % 7, 3);
    // Later writes keep the new indexes up to date.
    ASSERT_EQ(iswrite(h, Row(500, 3, "LATE").data()), 0);
    EXPECT_EQ(Ids(h, &ByGroup).size(), 151u);
    EXPECT_TRUE(IsamCheckFile(Path("ADD")).sound) << IsamCheckFile(Path("ADD")).verdict;
    isclose(h);
    h = isopen(Path("ADD").c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    // The 135 named rows plus the late one; the blank rows are still left out after a reopen.
    EXPECT_EQ(Ids(h, &nullName).size(), 136u);
}

TEST_F(IsamReorg, UniqueIndexOverDuplicatesIsUndone) {
    int h = Populated("UNIQUE", 200);
    ASSERT_GE(h, 0);
    // Taken before the refused call, to compare with afterwards. Groups repeat every seven ids, so
    // rows 1 and 8 already clash and the unique index cannot be built.
    const auto idx = isamtest::ReadBytes(Path("UNIQUE.idx"));
    iskeyspec uniqueGroup = Key(0, {{8, 4, KT_LONG}});
    EXPECT_EQ(isaddindex(h, &uniqueGroup), -1);
    EXPECT_EQ(is_error, ISE_DUPLICATE);
    EXPECT_EQ(is_lookup(h)->nindex(), 1);
    // Nodes appended past the old end may stay behind; every byte the file had is back.
    auto after = isamtest::ReadBytes(Path("UNIQUE.idx"));
    after.resize(idx.size());
    EXPECT_EQ(after, idx);
    IsamCheckResult check = IsamCheckFile(Path("UNIQUE"));
    EXPECT_TRUE(check.sound) << check.verdict;
    // The undone index must be unknown to the handle too, not just missing from the count.
    EXPECT_EQ(isstart(h, &uniqueGroup, 0, nullptr, ISR_FIRST), -1);
    EXPECT_EQ(is_error, ISE_BADKEY);
    // A fresh write and a reopen show that the undo left the file usable: 200 rows and this one
    // make 201.
    ASSERT_EQ(iswrite(h, Row(201, 1).data()), 0);
    isclose(h);
    h = isopen(Path("UNIQUE").c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    EXPECT_EQ(Ids(h, &ById).size(), 201u);
    EXPECT_TRUE(IsamCheckFile(Path("UNIQUE")).sound);
}

TEST_F(IsamReorg, AddIndexRefusals) {
    int h = Populated("REFUSE", 5);
    ASSERT_GE(h, 0);
    iskeyspec empty{};
    // Bytes 90 to 97 in a record that ends at byte 95.
    iskeyspec tooLong = Key(0, {{90, 8, KT_CHAR}});
    struct {
        const char* what;
        iskeyspec key;
        int error;
    } cases[] = {
        {"same as the primary", ById, ISE_KEYEXISTS},
        {"no parts", empty, ISE_PRIMKEY},
        {"past the record", tooLong, ISE_BADKEY},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isaddindex(h, &c.key), -1) << c.what;
        EXPECT_EQ(is_error, c.error) << c.what;
    }
    // Starts 0, 4 up to 52 add fourteen indexes, which with the primary makes fifteen. The next
    // one must be refused although its key is well formed.
    for (int16_t start = 0; start < 14 * 4; start += 4) {
        iskeyspec more = Key(KF_DUPS, {{start, 4, KT_CHAR}});
        if (start == 4) more.parts[0].type = KT_MLONG;
        ASSERT_EQ(isaddindex(h, &more), 0) << start;
    }
    iskeyspec sixteenth = Key(KF_DUPS, {{60, 4, KT_CHAR}});
    EXPECT_EQ(isaddindex(h, &sixteenth), -1);
    EXPECT_EQ(is_error, ISE_BADKEY);
    EXPECT_TRUE(IsamCheckFile(Path("REFUSE")).sound);

    // This refusal comes from the handle's mode: it was opened for input, and a change of
    // structure needs a handle that may write.
    int input = isopen(Path("REFUSE").c_str(), ISM_INPUT);
    ASSERT_GE(input, 0);
    EXPECT_EQ(isaddindex(input, &ByGroup), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    isclose(input);

    // With masks the same descriptor may index a different set of records.
    iskeyspec masked = ById;
    int m = isbuild(Path("MASKED").c_str(), Length, &masked, ISM_INOUT | ISM_RECMASK);
    ASSERT_GE(m, 0);
    EXPECT_EQ(isaddindex(m, &masked), 0);
}

TEST_F(IsamReorg, StructureChangesNeedTheFileAlone) {
    isamtest::Peer peer(Path("SHARED"));
    int h = Populated("SHARED", 20);
    ASSERT_GE(h, 0);
    // Even a read-only handle in the same process is enough to block a change of structure.
    int second = isopen(Path("SHARED").c_str(), ISM_INPUT);
    ASSERT_GE(second, 0);
    EXPECT_EQ(isaddindex(h, &ByGroup), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    isclose(second);
    ASSERT_GE(peer.Ask("open", ISM_INOUT).result, 0);
    EXPECT_EQ(isaddindex(h, &ByGroup), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    // The peer still has the file open here, yet the error is ISE_PRIMKEY: removing the sole index
    // is refused whether or not the file could be locked.
    EXPECT_EQ(isdelindex(h, &ById), -1);
    EXPECT_EQ(is_error, ISE_PRIMKEY);
    peer.Ask("close", 0);
    ASSERT_EQ(isaddindex(h, &ByGroup), 0);
    // The handle is back on its shared open lock: nobody gets the file exclusively.
    isamtest::Peer::Answer exclusive = peer.Ask("open", ISM_INOUT | ISM_EXCLUSIVE);
    EXPECT_EQ(exclusive.result, -1);
    EXPECT_EQ(exclusive.error, ISE_FILELOCKED);
    EXPECT_GE(peer.Ask("open", ISM_INOUT).result, 0);
    peer.Ask("close", 0);
    ASSERT_EQ(isdelindex(h, &ByGroup), 0);
    EXPECT_TRUE(IsamCheckFile(Path("SHARED")).sound);
}

TEST_F(IsamReorg, DeletedIndexGivesItsNodesBack) {
    int h = Populated("NODES", 400);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &ByName), 0);
    // The last node number after the first build of the index. If the delete did not free the
    // nodes, adding the same index again would have to extend the file and this number would grow.
    int32_t lastNode = is_lookup(h)->freeLists[0].last;
    ASSERT_EQ(isdelindex(h, &ByName), 0);
    EXPECT_EQ(is_lookup(h)->nindex(), 1);
    IsamCheckResult check = IsamCheckFile(Path("NODES"));
    EXPECT_TRUE(check.sound) << check.verdict;
    ASSERT_EQ(isaddindex(h, &ByName), 0);
    EXPECT_EQ(is_lookup(h)->freeLists[0].last, lastNode);
    EXPECT_EQ(Ids(h, &ByName).size(), 400u);
    EXPECT_EQ(isdelindex(h, &ByGroup), -1);
    EXPECT_EQ(is_error, ISE_BADKEY);
    // The first index may go as long as another remains. ByName is then the sole index, so
    // removing it is refused with ISE_PRIMKEY, and it alone is found after the reopen.
    ASSERT_EQ(isdelindex(h, &ById), 0);
    EXPECT_EQ(isdelindex(h, &ByName), -1);
    EXPECT_EQ(is_error, ISE_PRIMKEY);
    isclose(h);
    h = isopen(Path("NODES").c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    EXPECT_EQ(is_lookup(h)->nindex(), 1);
    EXPECT_EQ(Ids(h, &ByName).size(), 400u);
    EXPECT_TRUE(IsamCheckFile(Path("NODES")).sound);
}

TEST_F(IsamReorg, DeletingAnIndexKeepsTheSelectedNumber) {
    const iskeyspec keys[] = {ById, ByGroup, ByName};
    struct {
        int selected;  // as isselect counts: 0 physical, 1 the first index
        int removed;
        int after;
    } cases[] = {
        {1, 1, 1}, {2, 1, 2}, {3, 0, 2}, {3, 2, 2}, {0, 2, 0},
    };
    int round = 0;
    // selected counts from 1 and removed from 0, so {2, 1, 2} removes the very index that is
    // selected, and number 2 then means ByName. In these cases the number stays unless it exceeds
    // the indexes left: {3, 0, 2} falls from 3 to 2. Physical order stays 0.
    for (const auto& c : cases) {
        std::string name = "SEL" + std::to_string(round++);
        int h = Populated(name, 30);
        ASSERT_GE(h, 0);
        ASSERT_EQ(isaddindex(h, &ByGroup), 0);
        ASSERT_EQ(isaddindex(h, &ByName), 0);
        ASSERT_EQ(isselect(h, c.selected, 0), 0);
        ASSERT_EQ(isdelindex(h, &keys[c.removed]), 0) << c.selected << " " << c.removed;
        int index = -1;
        int32_t number = 0;
        ASSERT_EQ(isposition(h, &index, &number), 0);
        EXPECT_EQ(index, c.after) << c.selected << " " << c.removed;
        std::vector<uint8_t> record(Length);
        // The number kept must also name an order that can be read, not a leftover of the removed
        // index.
        EXPECT_EQ(isread(h, record.data(), ISR_FIRST), 0);
        isclose(h);
    }
}

TEST_F(IsamReorg, ClusterRewritesInIndexOrderAndKeepsTheHeader) {
    int h = Populated("CLUSTER", 120, ISM_INOUT | ISM_EXCLUSIVE);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &ByName), 0);
    // Removes 14 rows (3, 12 up to 120), so the copy has holes to skip. The row is found by its
    // id; the group and name passed here need not match the stored ones.
    for (int32_t id = 3; id <= 120; id += 9) ASSERT_EQ(isdelete(h, Row(id, 0).data()), 0);
    ASSERT_EQ(issetunique(h, 4242), 0);
    // The zero and 0xFF bytes would expose a copy that treated the area as text and stopped at the
    // first zero.
    const uint8_t area[IsUserAreaSize] = {'U', 'S', 'E', 'R', 0, 1, 2, 3, 4, 0xFF};
    ASSERT_EQ(is_user_area(h, const_cast<uint8_t*>(area), IsUserWrite), 0);
    ASSERT_EQ(isappendonly(h, 1), 0);
    // Read before clustering, because this list is what the physical order has to become.
    std::vector<int32_t> byName = Ids(h, &ByName);

    int clustered = iscluster(h, &ByName);
    ASSERT_GE(clustered, 0) << is_error;
    // Clustering closes the old handle and returns one that may have the same number. In that case
    // there is no old handle to check, and -1 stands in as a number that finds nothing.
    EXPECT_EQ(is_lookup(h == clustered ? -1 : h), nullptr);
    iskeyspec physical{};
    EXPECT_EQ(Ids(clustered, &physical), byName);
    EXPECT_EQ(Ids(clustered, &ById).size(), byName.size());
    int32_t unique = 0;
    ASSERT_EQ(isuniqueid(clustered, &unique), 0);
    EXPECT_EQ(unique, 4242);
    uint8_t read[IsUserAreaSize] = {};
    ASSERT_EQ(is_user_area(clustered, read, IsUserRead), 0);
    EXPECT_EQ(std::memcmp(read, area, sizeof area), 0);
    EXPECT_TRUE(is_lookup(clustered)->state & IssAppendOnly);
    int mode = 0;
    isgetmode(clustered, &mode);
    EXPECT_TRUE(mode & ISM_EXCLUSIVE);
    // The list is exact, so a leftover file of the temporary copy would fail here.
    EXPECT_EQ(Files(), (std::vector<std::string>{"CLUSTER.dat", "CLUSTER.idx", "CLUSTER.jnl", "CLUSTER.lck"}));
    isclose(clustered);
    IsamCheckResult check = IsamCheckFile(Path("CLUSTER"));
    EXPECT_TRUE(check.sound) << check.verdict;
}

// An intent's copy name comes from the journal: one that is not the reorganisation's own
// name beside the file moves and removes nothing, and the file opens as it was.
TEST_F(IsamReorg, AnIntentNamingAnotherFileLeavesThatFileAlone) {
    int h = Populated("OWNER", 12);
    ASSERT_GE(h, 0);
    isclose(h);
    const std::string base = Path("OWNER");
    std::filesystem::create_directories(dir_ + "/other");
    // The three names differ in what is wrong with them: an ordinary name in the same folder, a
    // name made by is_temp_name but placed in another folder, and a made-up name in the right
    // folder.
    const std::string names[] = {Path("VICTIM"),
                                 dir_ + "/other/" + std::filesystem::path(is_temp_name(base)).filename().string(),
                                 Path("ist12ab")};
    const std::vector<uint8_t> bytes = {'k', 'e', 'e', 'p'};
    for (int state : {IsJournalBuilding, IsJournalSwapping}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name + (state == IsJournalSwapping ? " swapping" : " building"));
            // All four files of a possible copy exist with known bytes, so moving, removing or
            // overwriting one of them shows in the comparison below.
            for (const char* ext : {".idx", ".dat", ".lck", ".jnl"}) isamtest::WriteBytes(name + ext, bytes);
            // Written while no handle has the file open, so the next isopen is the call that meets
            // the intent and must deal with it.
            ASSERT_TRUE(is_journal_intent(base, state, name));
            h = isopen(base.c_str(), ISM_INOUT);
            ASSERT_GE(h, 0) << is_error;
            EXPECT_EQ(Ids(h, &ById).size(), 12u);
            isclose(h);
            for (const char* ext : {".idx", ".dat", ".lck", ".jnl"})
                EXPECT_EQ(isamtest::ReadBytes(name + ext), bytes) << ext;
            // Puts the journal back to done, so the next round starts from its own intent and not
            // from this one.
            ASSERT_TRUE(is_journal_intent(base, IsJournalDone, name));
        }
    }
    IsamCheckResult check = IsamCheckFile(base);
    EXPECT_TRUE(check.sound) << check.verdict;
}

TEST_F(IsamReorg, ClusterPreconditionsLeaveTheHandleWorking) {
    int h = Populated("PRE", 10);
    ASSERT_GE(h, 0);
    // The handle was opened without ISM_EXCLUSIVE, and clustering replaces the files under it. The
    // read that follows shows that the refusal neither closed the handle nor lost its index.
    EXPECT_EQ(iscluster(h, &ById), -1);
    EXPECT_EQ(is_error, ISE_NOTEXCL);
    std::vector<uint8_t> record = Row(4, 0);
    EXPECT_EQ(isread(h, record.data(), ISR_EQUAL), 0);
    EXPECT_EQ(iscluster(h + 5, &ById), -1);
    EXPECT_EQ(is_error, ISE_NOTOPEN);
    isclose(h);

    iskeyspec key = Key(0, {{0, 8, KT_CHAR}});
    // Record length 0 makes a file of keys with no .dat, as the list at the end shows, so there
    // are no records to put in order.
    int keys = isbuild(Path("KEYS").c_str(), 0, &key, ISM_INOUT | ISM_EXCLUSIVE);
    ASSERT_GE(keys, 0);
    EXPECT_EQ(iscluster(keys, &key), -1);
    EXPECT_EQ(is_error, ISE_BADARG);

    int ex = isopen(Path("PRE").c_str(), ISM_INOUT | ISM_EXCLUSIVE);
    ASSERT_GE(ex, 0);
    // ByGroup is a valid key but was not added to this file, so there is no index to cluster by.
    EXPECT_EQ(iscluster(ex, &ByGroup), -1);
    EXPECT_EQ(is_error, ISE_BADKEY);
    EXPECT_EQ(isread(ex, record.data(), ISR_EQUAL), 0);
    isclose(ex);
    isclose(keys);
    EXPECT_EQ(Files(), (std::vector<std::string>{"KEYS.idx", "KEYS.jnl", "KEYS.lck", "PRE.dat", "PRE.idx", "PRE.jnl",
                                                 "PRE.lck"}));
}

TEST_F(IsamReorg, FailuresDuringAddIndexOrClusterLeaveASoundFile) {
    int h = Populated("FAULT", 120);
    ASSERT_GE(h, 0);
    // A failed journal, or a header that does not go in, leaves the file as it was; once the
    // header is in, the change has been made and a write that fails after it, twice, is
    // completed by the next call.
    int unchanged = 0, completed = 0;
    // Each round moves the fault one write further on. A refused call must leave one index; a call
    // that succeeds despite the fault must leave a complete second one, which is deleted so that
    // the next round starts alike. The loop ends at the first round whose fault is not reached,
    // and that index stays for the checks below.
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        FailWrite(nth, 2);
        int rc = isaddindex(h, &ByName);
        // Read before FailWrite(0) sets the count back to zero.
        bool faulted = writes_ >= nth;
        FailWrite(0);
        if (rc != 0) {
            ASSERT_EQ(is_error, ENOSPC);
            ASSERT_NE(is_error_detail, 0);
            ++unchanged;
            ASSERT_EQ(is_lookup(h)->nindex(), 1);
            continue;
        }
        ASSERT_EQ(is_lookup(h)->nindex(), 2);
        ASSERT_EQ(Ids(h, &ByName).size(), 120u);
        IsamCheckResult check = IsamCheckFile(Path("FAULT"));
        ASSERT_TRUE(check.sound) << check.verdict;
        if (!faulted) break;
        ++completed;
        ASSERT_EQ(isdelindex(h, &ByName), 0);
    }
    // Without these minimums the loop could pass after meeting just one of the two outcomes; both
    // must have been reached at several write points.
    EXPECT_GE(unchanged, 2);
    EXPECT_GE(completed, 3);
    EXPECT_EQ(Ids(h, &ByName).size(), 120u);
    isclose(h);

    std::vector<int32_t> before;
    int failures = 0;
    iskeyspec physical{};
    // Every write point early on, then a spread over the record copies.
    for (int nth = 1;; nth += nth < 20 ? 1 : 13) {
        SCOPED_TRACE(nth);
        h = isopen(Path("FAULT").c_str(), ISM_INOUT | ISM_EXCLUSIVE);
        ASSERT_GE(h, 0);
        // Names are distinct, so name order is the same however the rows lie in the file, and one
        // list read in the first round serves every later one.
        if (before.empty()) before = Ids(h, &ByName);
        FailWrite(nth);
        int clustered = iscluster(h, &ByName);
        bool fired = writes_ >= nth;
        FailWrite(0);
        if (clustered >= 0) {
            EXPECT_EQ(Ids(clustered, &physical), before);
            isclose(clustered);
        } else {
            ASSERT_EQ(is_error, ENOSPC);
            ++failures;
            // A failed copy leaves the handle open on the file as it was; a failure after the
            // swap has closed it, and the file is whole in either order.
            if (is_lookup(h)) {
                EXPECT_EQ(Ids(h, &ByName), before);
                isclose(h);
            }
        }
        // Checked after failures as well as successes: a copy given up halfway must take its
        // temporary files with it.
        ASSERT_EQ(Files(), (std::vector<std::string>{"FAULT.dat", "FAULT.idx", "FAULT.jnl", "FAULT.lck"}));
        IsamCheckResult check = IsamCheckFile(Path("FAULT"));
        ASSERT_TRUE(check.sound) << check.verdict;
        if (!fired) break;
    }
    EXPECT_GT(failures, 10);
    EXPECT_TRUE(IsamCheckFile(Path("FAULT")).sound);
}

TEST_F(IsamReorg, CopiesKeepReadingInPhysicalOrder) {
    iskeyspec physical{};
    // A spec with no parts builds a file without any index, so rows can be read in physical order
    // alone, here the order written: 30, 10, 20.
    int h = isbuild(Path("PHYS").c_str(), Length, &physical, ISM_INOUT | ISM_EXCLUSIVE);
    ASSERT_GE(h, 0);
    for (int32_t id : {30, 10, 20}) ASSERT_EQ(iswrite(h, Row(id, 1).data()), 0);
    int bare = iscopystruct(h, Path("BARE").c_str());
    ASSERT_GE(bare, 0);
    EXPECT_EQ(is_lookup(bare)->nindex(), 0);
    EXPECT_EQ(iscopyrecords(bare, h, nullptr), 0);
    EXPECT_EQ(Ids(bare, &physical), (std::vector<int32_t>{30, 10, 20}));
    isclose(bare);

    ASSERT_EQ(isaddindex(h, &ById), 0);
    int clustered = iscluster(h, &ById);
    ASSERT_GE(clustered, 0);
    int index = -1;
    // The source handle was on physical order, not on the new index, and the handle that replaces
    // it must be as well. The rows now lie in id order because clustering moved them.
    ASSERT_EQ(isposition(clustered, &index, nullptr), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Ids(clustered, &physical), (std::vector<int32_t>{10, 20, 30}));
    isclose(clustered);
    EXPECT_TRUE(IsamCheckFile(Path("PHYS")).sound);
}

TEST_F(IsamReorg, AppendOnlyNeverReusesDeletedNumbersUntilSwitchedOff) {
    int h = Populated("APPEND", 40);
    ASSERT_GE(h, 0);
    // Rows went into a new file in id order, so ids and record numbers agree and this frees
    // numbers 5, 17 and 30.
    for (int32_t id : {5, 17, 30}) ASSERT_EQ(isdelete(h, Row(id, 0).data()), 0);
    ASSERT_EQ(isappendonly(h, 1), 0);
    EXPECT_TRUE(IsamCheckFile(Path("APPEND")).sound) << IsamCheckFile(Path("APPEND")).verdict;
    // Deleted while append-only is on. Number 8 is not reused for the next write, which gets 41,
    // but it must turn up among the free numbers once the flag is off.
    ASSERT_EQ(isdelete(h, Row(8, 0).data()), 0);
    ASSERT_EQ(iswrite(h, Row(100, 1).data()), 0);
    EXPECT_EQ(is_record_number, 41);
    // The flag lives in the file: another handle sees it.
    int other = isopen(Path("APPEND").c_str(), ISM_INOUT);
    ASSERT_GE(other, 0);
    ASSERT_EQ(iswrite(other, Row(101, 1).data()), 0);
    EXPECT_EQ(is_record_number, 42);
    isclose(other);
    ASSERT_EQ(isappendonly(h, 0), 0);
    EXPECT_TRUE(IsamCheckFile(Path("APPEND")).sound) << IsamCheckFile(Path("APPEND")).verdict;
    std::vector<int32_t> reused;
    for (int32_t id = 200; id < 205; ++id) {
        ASSERT_EQ(iswrite(h, Row(id, 1).data()), 0);
        reused.push_back(is_record_number);
    }
    // Switching the flag off makes the four deleted numbers available again, lowest first. The
    // fifth write finds none left and extends the file past 42, the number the other handle wrote.
    EXPECT_EQ(reused, (std::vector<int32_t>{5, 8, 17, 30, 43}));
    EXPECT_TRUE(IsamCheckFile(Path("APPEND")).sound);
}

TEST_F(IsamReorg, CopiedStructureAndRecordsMatchTheSource) {
    int h = Populated("SOURCE", 60);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &ByGroup), 0);
    ASSERT_EQ(isaddindex(h, &ByName), 0);
    ASSERT_EQ(issetunique(h, 77), 0);
    ASSERT_EQ(isdelete(h, Row(9, 0).data()), 0);
    // A marker value: the successful iscopystruct below must not overwrite it.
    is_error = ISE_ENDFILE;
    int copy = iscopystruct(h, Path("COPY").c_str());
    ASSERT_GE(copy, 0) << is_error;
    EXPECT_EQ(is_error, ISE_ENDFILE);  // a call that makes a handle leaves it as it was
    ASSERT_EQ(is_lookup(copy)->nindex(), 3);
    int32_t unique = 0;
    ASSERT_EQ(isuniqueid(copy, &unique), 0);
    EXPECT_EQ(unique, 77);
    EXPECT_EQ(iscopyrecords(copy, h, &ByName), 0);
    EXPECT_EQ(Ids(copy, &ById), Ids(h, &ById));
    EXPECT_EQ(Ids(copy, &ByName), Ids(h, &ByName));
    // Duplicates of a group come in the order they were copied; the set is the same.
    std::vector<int32_t> copied = Ids(copy, &ByGroup), source = Ids(h, &ByGroup);
    std::sort(copied.begin(), copied.end());
    std::sort(source.begin(), source.end());
    EXPECT_EQ(copied, source);
    std::vector<uint8_t> a(Length), b(Length);
    // Both probes start the same and carry the wrong group and no name. They are equal afterwards
    // because each read filled in the whole stored row, so this compares contents where the lists
    // above compare ids.
    a = b = Row(33, 0);
    for (auto [handle, record] : {std::pair{h, &a}, std::pair{copy, &b}}) {
        ASSERT_EQ(isstart(handle, &ById, 0, record->data(), ISR_EQUAL), 0);
        ASSERT_EQ(isread(handle, record->data(), ISR_CURRENT), 0);
    }
    EXPECT_EQ(a, b);
    // A copy stops at the first duplicate and keeps what it copied before it.
    int part = iscopystruct(h, Path("PART").c_str());
    ASSERT_GE(part, 0);
    // Planted so that the copy, running in id order, meets a duplicate at 40. By then it has
    // copied 1 to 39 without the deleted 9, which is 38 rows; with this one that makes 39.
    ASSERT_EQ(iswrite(part, Row(40, 1).data()), 0);
    EXPECT_EQ(iscopyrecords(part, h, &ById), -1);
    EXPECT_EQ(is_error, ISE_DUPLICATE);
    EXPECT_EQ(Ids(part, &ById).size(), 39u);
    EXPECT_TRUE(IsamCheckFile(Path("PART")).sound) << IsamCheckFile(Path("PART")).verdict;
    EXPECT_EQ(iscopystruct(h, Path("COPY").c_str()), -1);
    EXPECT_EQ(is_error, EEXIST);

    iskeyspec small = Key(0, {{0, 4, KT_LONG}});
    // Records of 48 bytes cannot take rows of 96, so the lengths are checked before anything is
    // copied. The call after it names one handle as both source and target.
    int other = isbuild(Path("OTHER").c_str(), 48, &small, ISM_INOUT);
    ASSERT_GE(other, 0);
    EXPECT_EQ(iscopyrecords(other, h, nullptr), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    EXPECT_EQ(iscopyrecords(h, h, nullptr), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    iskeyspec unknown = Key(0, {{40, 4, KT_LONG}});
    EXPECT_EQ(iscopyrecords(copy, h, &unknown), -1);
    EXPECT_EQ(is_error, ISE_BADKEY);
    // The handles end their calls cleanly: both still read and write.
    EXPECT_EQ(iswrite(copy, Row(900, 1).data()), 0);
    EXPECT_EQ(isread(h, a.data(), ISR_FIRST), 0);
}

TEST_F(IsamReorg, MasksTravelWithCopiedRecords) {
    int h = isbuild(Path("MASKS").c_str(), Length, &ById, ISM_INOUT | ISM_RECMASK);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &ByGroup), 0);
    for (int32_t id = 1; id <= 10; ++id) {
        // Bit n of the mask keeps a record out of index n, counted from 0. The value 2 sets bit 1,
        // so even ids are missing from ByGroup but present in ById.
        ASSERT_EQ(issetmask(h, id % 2 ? 0u : 2u), 0);
        ASSERT_EQ(iswrite(h, Row(id, 1).data()), 0);
    }
    int copy = iscopystruct(h, Path("MCOPY").c_str());
    ASSERT_GE(copy, 0);
    // The masks must come from the source records. Had the copy used one mask for all rows,
    // ByGroup would hold ten ids or none and not the five odd ones.
    ASSERT_EQ(iscopyrecords(copy, h, &ById), 0);
    EXPECT_EQ(Ids(copy, &ById).size(), 10u);
    EXPECT_EQ(Ids(copy, &ByGroup), (std::vector<int32_t>{1, 3, 5, 7, 9}));
    EXPECT_TRUE(IsamCheckFile(Path("MCOPY")).sound);
}

TEST_F(IsamReorg, UserAreaIsKeptInTheHeader) {
    int h = Populated("AREA", 3);
    ASSERT_GE(h, 0);
    uint8_t bytes[IsUserAreaSize] = {};
    ASSERT_EQ(is_user_area(h, bytes, IsUserRead), 0);
    EXPECT_EQ(std::count(bytes, bytes + IsUserAreaSize, 0), IsUserAreaSize);
    std::memcpy(bytes, "0123456789", IsUserAreaSize);
    ASSERT_EQ(is_user_area(h, bytes, IsUserWrite), 0);
    // The mode 2 is neither IsUserRead nor IsUserWrite; it is refused, and the reads below still
    // find the area as written.
    EXPECT_EQ(is_user_area(h, bytes, 2), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    // Later header writes keep it; another handle reads it from the file.
    ASSERT_EQ(iswrite(h, Row(50, 1).data()), 0);
    int other = isopen(Path("AREA").c_str(), ISM_INPUT);
    ASSERT_GE(other, 0);
    uint8_t seen[IsUserAreaSize] = {};
    ASSERT_EQ(is_user_area(other, seen, IsUserRead), 0);
    EXPECT_EQ(std::memcmp(seen, "0123456789", IsUserAreaSize), 0);
    const auto idx = isamtest::ReadBytes(Path("AREA.idx"));
    // Fixes the place in the file: the area starts 16 bytes before the end of the first node of
    // the .idx. Moving it would break files already written.
    EXPECT_EQ(std::memcmp(idx.data() + IsNodeSize - 16, "0123456789", IsUserAreaSize), 0);
}

}  // namespace
