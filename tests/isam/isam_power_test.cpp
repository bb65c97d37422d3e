// A power cut with the default setting, after calls that returned: the disk keeps each
// file's bytes as its last sync left them and the folder's names as its last folder sync
// left them (or as they are: both must do). What it keeps, rebuilt in a fresh folder, opens
// with every acknowledged call in it.
#include "isam_power_disk.h"
#include "isam_test_support.h"
#include "isam/isjournal_format.h"
#include "platform/runtime/files.h"
#include "tools/isamcheck/isam_check.h"

#include <map>

using isamtest::IsamTest;
using isamtest::Key;
using isamtest::PowerCutDisk;

namespace {

constexpr int Length = 32;
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});
const iskeyspec ByGroup = Key(KF_DUPS, {{4, 4, KT_LONG}});

std::vector<uint8_t> Row(int32_t id, int32_t group) {
    std::vector<uint8_t> row(Length, 'r');
    is_put_long(id, row.data());
    is_put_long(group, row.data() + 4);
    row[8] = static_cast<uint8_t>(id + group);
    return row;
}

using Model = std::map<int32_t, std::vector<uint8_t>>;

class IsamPowerCut : public IsamTest {
protected:
    void SetUp() override {
        IsamTest::SetUp();
        unsetenv("ORV_ISAM_SYNC");
        rt::SetIoFaultHook(nullptr);
        files_ = dir_ + "/files";
        std::filesystem::create_directories(files_);
    }
    // Every cut state of now: the name opens, holds model, and the checker passes it; names
    // given as gone open nowhere.
    void ExpectSurvives(const PowerCutDisk& disk, const std::string& name, const Model& model,
                        const std::vector<std::string>& gone = {}) {
        for (bool namesSynced : {true, false}) {
            SCOPED_TRACE(namesSynced ? "names as last synced" : "names as they are");
            std::string cut = dir_ + "/cut";
            disk.Rebuild(cut, namesSynced);
            std::string path = cut + "/" + name;
            int h = isopen(path.c_str(), ISM_INOUT);
            ASSERT_GE(h, 0) << is_error;
            EXPECT_EQ(Contents(h), model);
            isclose(h);
            IsamCheckResult check = IsamCheckFile(path);
            EXPECT_TRUE(check.sound) << check.verdict;
            for (const std::string& old : gone) EXPECT_LT(isopen((cut + "/" + old).c_str(), ISM_INPUT), 0) << old;
        }
    }
    static Model Contents(int h) { return isamtest::RecordsById(h, ById, Length); }
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        IsamTest::TearDown();
    }
    std::string File(const std::string& name) const { return files_ + "/" + name; }

    std::string files_;
};

TEST_F(IsamPowerCut, EveryAcknowledgedCallOfABuiltFileSurvivesTheLossOfAllThatWasNotSynced) {
    for (int mode : {ISM_MANLOCK, ISM_EXCLUSIVE}) {
        SCOPED_TRACE(mode == ISM_EXCLUSIVE ? "exclusive" : "shared");
        std::string name = mode == ISM_EXCLUSIVE ? "EXCL" : "SHARED";
        PowerCutDisk disk(files_);
        int h = isbuild(File(name).c_str(), Length, &ById, ISM_INOUT | mode);
        ASSERT_GE(h, 0) << is_error;
        EXPECT_GT(disk.folderSyncs(), 0);
        ExpectSurvives(disk, name, {});
        ASSERT_EQ(isaddindex(h, &ByGroup), 0);
        Model model;
        for (int32_t id = 1; id <= 12; ++id) {
            SCOPED_TRACE(id);
            ASSERT_EQ(iswrite(h, Row(id, id % 3).data()), 0);
            model[id] = Row(id, id % 3);
            ExpectSurvives(disk, name, model);
        }
        ASSERT_EQ(isrewrite(h, Row(4, 9).data()), 0);
        model[4] = Row(4, 9);
        ExpectSurvives(disk, name, model);
        ASSERT_EQ(isdelete(h, Row(7, 0).data()), 0);
        model.erase(7);
        ExpectSurvives(disk, name, model);
        ASSERT_EQ(isclose(h), 0);
        ExpectSurvives(disk, name, model);
    }
}

TEST_F(IsamPowerCut, RenamesAReorganisationAndAnEraseKeepTheirNames) {
    PowerCutDisk disk(files_);
    int h = isbuild(File("FIRST").c_str(), Length, &ById, ISM_INOUT);
    ASSERT_GE(h, 0) << is_error;
    ASSERT_EQ(isaddindex(h, &ByGroup), 0);
    Model model;
    for (int32_t id = 20; id >= 1; --id) {
        ASSERT_EQ(iswrite(h, Row(id, id % 4).data()), 0);
        model[id] = Row(id, id % 4);
    }
    isclose(h);

    ASSERT_EQ(isrename(File("FIRST").c_str(), File("SECOND").c_str()), 0) << is_error;
    ExpectSurvives(disk, "SECOND", model, {"FIRST"});

    // The first change after the rename makes a new journal, whose name must last too.
    h = isopen(File("SECOND").c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    ASSERT_EQ(iswrite(h, Row(99, 1).data()), 0);
    model[99] = Row(99, 1);
    ExpectSurvives(disk, "SECOND", model);
    isclose(h);

    h = isopen(File("SECOND").c_str(), ISM_INOUT | ISM_EXCLUSIVE);
    ASSERT_GE(h, 0);
    h = iscluster(h, &ByGroup);
    ASSERT_GE(h, 0) << is_error;
    ExpectSurvives(disk, "SECOND", model);
    isclose(h);

    ASSERT_EQ(iserase(File("SECOND").c_str()), 0) << is_error;
    disk.Rebuild(dir_ + "/cut", true);
    EXPECT_LT(isopen((dir_ + "/cut/SECOND").c_str(), ISM_INPUT), 0) << "an erased file came back";
}

// A folder sync that fails is the call's I/O error. A build leaves nothing; a reorganisation
// leaves its intent, which the next open settles once the folder is synced.
TEST_F(IsamPowerCut, AFailedFolderSyncFailsTheCallAndLeavesNothingUnsettled) {
    // The n-th folder sync from now fails.
    int failAt = 0;
    rt::SetIoFaultHook([&](rt::IoOp op, int) { return op == rt::IoOp::FolderSync && --failAt == 0 ? EIO : 0; });
    failAt = 1;
    EXPECT_EQ(isbuild(File("BUILT").c_str(), Length, &ById, ISM_INOUT), -1);
    EXPECT_EQ(is_error, EIO);
    EXPECT_EQ(is_error_detail, 33);
    EXPECT_LT(isopen(File("BUILT").c_str(), ISM_INPUT), 0);

    int h = isbuild(File("READY").c_str(), Length, &ById, ISM_INOUT | ISM_EXCLUSIVE);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &ByGroup), 0);
    Model model;
    for (int32_t id = 1; id <= 10; ++id) {
        ASSERT_EQ(iswrite(h, Row(id, 10 - id).data()), 0);
        model[id] = Row(id, 10 - id);
    }
    // The copy's own build syncs first; the second is the swap's.
    failAt = 2;
    EXPECT_EQ(iscluster(h, &ByGroup), -1);
    EXPECT_EQ(is_error, EIO);
    const auto intentState = [&] {
        const std::vector<uint8_t> journal = isamtest::ReadBytes(File("READY.jnl"));
        return journal.size() > IsRecordStateAt ? int(journal[IsAnchorAt + IsRecordStateAt]) : -1;
    };
    EXPECT_EQ(intentState(), 3) << "the swap's intent";
    h = isopen(File("READY").c_str(), ISM_INOUT);
    ASSERT_GE(h, 0) << is_error;
    EXPECT_EQ(Contents(h), model);
    isclose(h);
    EXPECT_EQ(intentState(), 0) << "settled";

    failAt = 1;
    EXPECT_EQ(isrename(File("READY").c_str(), File("MOVED").c_str()), -1);
    EXPECT_EQ(is_error, EIO);
}

}  // namespace
