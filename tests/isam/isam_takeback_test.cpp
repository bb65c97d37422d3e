// The take-back of a failed change's journal record when the disk's syncs fail, with
// power-loss durability on: what the call reports is what every later reader finds and
// what a power cut leaves.
#include "isam_power_disk.h"
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <set>

using isamtest::Key;
using isamtest::PowerCutDisk;

namespace {

constexpr int Length = 24;
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});

std::vector<uint8_t> Row(int32_t id) { return isamtest::IdRecord(Length, id, 'k'); }

// Which writes and syncs fail, counted from when it is set: the i-th of each kind.
struct FaultPlan {
    std::set<int> writes, syncs;
    int writesSeen = 0, syncsSeen = 0;
    std::vector<std::string> events;  // "W" or "S" and the file's extension, of every write and sync

    int operator()(rt::IoOp op, int fd) {
        if (op != rt::IoOp::Write && op != rt::IoOp::Sync) return 0;
        const std::string path = isamtest::PathOfDescriptor(fd);
        events.push_back((op == rt::IoOp::Sync ? "S" : "W") + path.substr(path.size() > 3 ? path.size() - 3 : 0));
        if (op == rt::IoOp::Write) return writes.count(++writesSeen) ? ENOSPC : 0;
        return syncs.count(++syncsSeen) ? EIO : 0;
    }
};

// A write whose header and its retry fail after its record was synced, and whose wipe is
// written but not synced: the call fails, the wipe is owed.
const FaultPlan OwedWipe{{2, 3}, {2}, 0, 0, {}};

class IsamTakeBack : public isamtest::IsamTest {
protected:
    void SetUp() override {
        IsamTest::SetUp();
        unsetenv("ORV_ISAM_SYNC");
        files_ = dir_ + "/files";
        std::filesystem::create_directories(files_);
        path_ = files_ + "/TAKEN";
    }
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        IsamTest::TearDown();
    }
    // The file with ids 1 to 20, closed and opened again, so that its ring holds nothing
    // of this handle's; the disk keeps what was synced.
    int Open(PowerCutDisk& disk) {
        int h = isbuild(path_.c_str(), Length, &ById, ISM_INOUT);
        for (int32_t id = 1; id <= 20; ++id) EXPECT_EQ(iswrite(h, Row(id).data()), 0);
        EXPECT_EQ(isclose(h), 0);
        disk.SetFaults([this](rt::IoOp op, int fd) { return plan_(op, fd); });
        return isopen(path_.c_str(), ISM_INOUT);
    }
    void Plan(const FaultPlan& plan) { plan_ = plan; }
    // The ids present on the disk a power cut now would leave, and in the files as they are.
    void ExpectIds(const PowerCutDisk& disk, const std::set<int32_t>& present, const std::set<int32_t>& absent) {
        std::string cut = dir_ + "/cut";
        disk.Rebuild(cut, true);
        for (const std::string& path : {cut + "/TAKEN", path_}) {
            SCOPED_TRACE(path);
            int h = isopen(path.c_str(), ISM_INOUT);
            ASSERT_GE(h, 0) << is_error;
            for (int32_t id : present) EXPECT_EQ(Find(h, id), 0) << id;
            for (int32_t id : absent) EXPECT_EQ(Find(h, id), -1) << id;
            isclose(h);
            IsamCheckResult check = IsamCheckFile(path);
            EXPECT_TRUE(check.sound) << check.verdict;
        }
    }
    static int Find(int h, int32_t id) {
        std::vector<uint8_t> row = Row(id);
        return isread(h, row.data(), ISR_EQUAL);
    }

    std::string files_, path_;
    FaultPlan plan_;
};

// The next change writes and syncs the owed wipe before its own record; when that sync
// fails too, the change fails with it and the wipe stays owed.
TEST_F(IsamTakeBack, AnOwedWipeGoesToTheDiskBeforeTheNextChange) {
    PowerCutDisk disk(files_);
    int h = Open(disk);
    Plan(OwedWipe);
    EXPECT_EQ(iswrite(h, Row(500).data()), -1);
    EXPECT_EQ(is_error, ENOSPC);
    EXPECT_EQ(is_error_detail, 81);
    Plan({{}, {1}, 0, 0, {}});
    EXPECT_EQ(iswrite(h, Row(501).data()), -1);
    EXPECT_EQ(is_error, EIO);
    EXPECT_EQ(is_error_detail, 81);
    Plan({});
    EXPECT_EQ(iswrite(h, Row(502).data()), 0);
    // The wipe and its sync, then the change's record and its sync.
    ASSERT_GE(plan_.events.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(plan_.events.begin(), plan_.events.begin() + 4),
              (std::vector<std::string>{"Wjnl", "Sjnl", "Wjnl", "Sjnl"}));
    ExpectIds(disk, {502}, {500, 501});
    isclose(h);
}

// The close of a handle that made no change since writes and syncs the owed wipe; a close
// whose sync fails reports it.
TEST_F(IsamTakeBack, AnOwedWipeGoesToTheDiskAtTheClose) {
    for (bool closeSyncFails : {false, true}) {
        SCOPED_TRACE(closeSyncFails ? "the close's sync fails" : "the close syncs");
        PowerCutDisk disk(files_);
        int h = Open(disk);
        Plan(OwedWipe);
        EXPECT_EQ(iswrite(h, Row(500).data()), -1);
        Plan({});
        EXPECT_EQ(Find(h, 500), -1);
        EXPECT_EQ(Find(h, 5), 0);
        Plan({{}, {closeSyncFails ? 1 : 0}, 0, 0, {}});
        EXPECT_EQ(isclose(h), closeSyncFails ? -1 : 0);
        if (closeSyncFails) {
            EXPECT_EQ(is_error, EIO);
            EXPECT_NE(is_error_detail, 0);
        } else {
            ExpectIds(disk, {5}, {500});
        }
        Plan({});
        rt::SetIoFaultHook(nullptr);
        ASSERT_EQ(iserase(path_.c_str()), 0) << is_error;
    }
}

// A record whose sync fails and whose wipe cannot be written stands: the call reports the
// change made only once the record is written again and synced, so that a power cut right
// after the call keeps it.
TEST_F(IsamTakeBack, ARecordThatCanBeNeitherSyncedNorWipedIsSyncedBeforeTheCallReturns) {
    PowerCutDisk disk(files_);
    int h = Open(disk);
    Plan({{2}, {1}, 0, 0, {}});
    EXPECT_EQ(iswrite(h, Row(500).data()), 0) << is_error;
    ExpectIds(disk, {500}, {});
    isclose(h);
}

}  // namespace
