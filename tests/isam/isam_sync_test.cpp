// The order of a change's and a checkpoint's writes and syncs, with and without power-loss
// durability: what reaches the disk first decides what a power cut can take.
#include "isam_test_support.h"
#include "isam/isheader.h"
#include "platform/runtime/files.h"

using isamtest::IsamTest;
using isamtest::Key;

namespace {

constexpr int Length = 24;
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});
const iskeyspec ByGroup = Key(KF_DUPS, {{4, 4, KT_LONG}});

std::vector<uint8_t> Row(int32_t id, int32_t group) {
    std::vector<uint8_t> row(Length, 'x');
    is_put_long(id, row.data());
    is_put_long(group, row.data() + 4);
    return row;
}

// "W" or "S" and the extension of the file the descriptor names.
std::string Event(rt::IoOp op, int fd) {
    const std::string path = isamtest::PathOfDescriptor(fd);
    return (op == rt::IoOp::Sync ? "S" : "W") + (path.size() > 3 ? path.substr(path.size() - 3) : std::string("?"));
}

std::string Joined(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& e : events) text += e + " ";
    return text;
}

class IsamSyncOrder : public IsamTest {
protected:
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        unsetenv("ORV_ISAM_SYNC");
        IsamTest::TearDown();
    }
    int Open(bool durable, int mode, const std::string& tag = "") {
        if (durable)
            unsetenv("ORV_ISAM_SYNC");
        else
            setenv("ORV_ISAM_SYNC", "0", 1);
        std::string path = Path(std::string(durable ? "SYNCED" : "PLAIN") + std::to_string(mode) + tag);
        int h = isbuild(path.c_str(), Length, &ById, ISM_INOUT | mode);
        EXPECT_EQ(isaddindex(h, &ByGroup), 0);
        return h;
    }
    // The writes and syncs of one call.
    std::vector<std::string> Traced(const std::function<int()>& call) {
        std::vector<std::string> events;
        rt::SetIoFaultHook([&events](rt::IoOp op, int fd) {
            if (op != rt::IoOp::Read) events.push_back(Event(op, fd));
            return 0;
        });
        EXPECT_EQ(call(), 0);
        rt::SetIoFaultHook(nullptr);
        return events;
    }
};

// A change: its record in the journal (synced when durable), the index header first, the
// other after-images unsynced, and where others may read the file, the progress mark last.
void ExpectChange(const std::vector<std::string>& events, bool durable, bool shared) {
    std::vector<std::string> head = {"Wjnl"};
    if (durable) head.push_back("Sjnl");
    head.push_back("Widx");
    ASSERT_GT(events.size(), head.size() + 1);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + static_cast<long>(head.size())), head);
    size_t marks = shared ? 1 : 0;
    for (size_t i = head.size(); i + marks < events.size(); ++i)
        EXPECT_TRUE(events[i] == "Widx" || events[i] == "Wdat") << i << ": " << Joined(events);
    if (shared) {
        EXPECT_EQ(events.back(), "Wjnl");
    }
}

TEST_F(IsamSyncOrder, AChangeSyncsOnlyTheJournalAndACheckpointSyncsTheFilesBeforeItIsMarked) {
    for (auto [durable, mode] :
         {std::pair{false, ISM_MANLOCK}, {false, ISM_EXCLUSIVE}, {true, ISM_MANLOCK}, {true, ISM_EXCLUSIVE}}) {
        SCOPED_TRACE(std::string(durable ? "durable" : "plain") + (mode == ISM_EXCLUSIVE ? " exclusive" : " shared"));
        int h = Open(durable, mode);
        for (int32_t id = 1; id <= 20; ++id) ASSERT_EQ(iswrite(h, Row(id, id % 3).data()), 0);
        const std::pair<const char*, std::function<int()>> calls[] = {
            {"write", [&] { return iswrite(h, Row(100, 1).data()); }},
            {"rewrite", [&] { return isrewrite(h, Row(100, 2).data()); }},
            {"delete", [&] { return isdelete(h, Row(5, 0).data()); }},
        };
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(name);
            std::vector<std::string> events = Traced(call);
            ExpectChange(events, durable, mode != ISM_EXCLUSIVE);
        }
        std::vector<std::string> closing = Traced([&] { return isclose(h); });
        std::vector<std::string> expected =
            durable ? std::vector<std::string>{"Sidx", "Sdat", "Wjnl", "Sjnl"} : std::vector<std::string>{"Wjnl"};
        EXPECT_EQ(closing, expected) << Joined(closing);
    }
}

TEST_F(IsamSyncOrder, ABoundOfRecordsBringsACheckpointBeforeTheNextChange) {
    int h = Open(true, ISM_MANLOCK);
    const std::vector<std::string> checkpoint = {"Sidx", "Sdat", "Wjnl", "Sjnl"};
    int checkpoints = 0, sinceLast = 0, most = 0;
    for (int32_t id = 1; id <= 400; ++id) {
        SCOPED_TRACE(id);
        std::vector<std::string> events = Traced([&] { return iswrite(h, Row(id, id % 7).data()); });
        if (events.front() == "Sidx") {
            ASSERT_GT(events.size(), checkpoint.size());
            EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4), checkpoint) << Joined(events);
            events.erase(events.begin(), events.begin() + 4);
            ++checkpoints;
            sinceLast = 0;
        }
        ExpectChange(events, true, true);
        most = std::max(most, ++sinceLast);
    }
    EXPECT_GE(checkpoints, 2);
    EXPECT_LE(most, 128);
}

}  // namespace

namespace {

// A record whose sync failed may still reach the disk: the call reports the failure, so
// the record is taken back. Where the take-back's write fails too, the record stands and
// every opener would replay it: the change is made, and the next call or the close writes
// the record again and syncs it before the files take it (the pages a sync failed on may
// no longer be marked for writing).
TEST_F(IsamSyncOrder, AFailedJournalSyncIsTakenBackOrMade) {
    struct Case {
        const char* name;
        bool eraseFails;
    };
    const Case cases[] = {{"BACK", false}, {"KEPT", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int h = Open(true, ISM_MANLOCK, c.name);
        for (int32_t id = 1; id <= 20; ++id) ASSERT_EQ(iswrite(h, Row(id, 1).data()), 0);
        bool failed = false;
        rt::SetIoFaultHook([&](rt::IoOp op, int fd) {
            if (op == rt::IoOp::Sync && !failed && Event(op, fd) == "Sjnl") {
                failed = true;
                return EIO;
            }
            return failed && c.eraseFails && op == rt::IoOp::Write ? EIO : 0;
        });
        EXPECT_EQ(iswrite(h, Row(500, 1).data()), c.eraseFails ? 0 : -1);
        if (c.eraseFails) {
            // Completing it while the disk still fails is the next call's I/O error.
            EXPECT_EQ(iswrite(h, Row(501, 1).data()), -1);
            EXPECT_EQ(is_error, EIO);
            EXPECT_EQ(is_error_detail, 81);
            rt::SetIoFaultHook(nullptr);
            std::vector<std::string> completing = Traced([&] { return iswrite(h, Row(502, 1).data()); });
            ASSERT_GE(completing.size(), 2u);
            EXPECT_EQ(std::vector<std::string>(completing.begin(), completing.begin() + 2),
                      (std::vector<std::string>{"Wjnl", "Sjnl"}))
                << Joined(completing);
        } else {
            EXPECT_EQ(is_error, EIO);
            EXPECT_EQ(is_error_detail, 81);
        }
        rt::SetIoFaultHook(nullptr);
        isclose(h);
        h = isopen(Path("SYNCED" + std::to_string(ISM_MANLOCK) + c.name).c_str(), ISM_INOUT);
        ASSERT_GE(h, 0);
        for (int32_t id : {500, 501, 502}) {
            std::vector<uint8_t> row = Row(id, 1);
            bool made = c.eraseFails && id != 501;
            EXPECT_EQ(isread(h, row.data(), ISR_EQUAL), made ? 0 : -1) << id;
            if (!made) {
                EXPECT_EQ(is_error, ISE_NOTFOUND) << id;
            }
        }
        isclose(h);
    }
}

}  // namespace

namespace {

// Nothing to make durable: a rewrite with the record's own bytes touches no file, and the
// next real change goes on from the same update counter.
TEST_F(IsamSyncOrder, ARewriteWithTheSameBytesWritesNothing) {
    for (bool durable : {false, true}) {
        SCOPED_TRACE(durable ? "durable" : "plain");
        int h = Open(durable, ISM_MANLOCK);
        ASSERT_EQ(iswrite(h, Row(1, 1).data()), 0);
        std::string path = Path(std::string(durable ? "SYNCED" : "PLAIN") + std::to_string(ISM_MANLOCK));
        uint32_t counter = isamtest::GetBe32(isamtest::ReadBytes(path + ".idx"), IshUpdateCounter);
        EXPECT_EQ(Traced([&] { return isrewrite(h, Row(1, 1).data()); }), std::vector<std::string>{});
        EXPECT_EQ(isamtest::GetBe32(isamtest::ReadBytes(path + ".idx"), IshUpdateCounter), counter);
        ExpectChange(Traced([&] { return isrewrite(h, Row(1, 2).data()); }), durable, true);
        EXPECT_EQ(isamtest::GetBe32(isamtest::ReadBytes(path + ".idx"), IshUpdateCounter), counter + 1);
        std::vector<uint8_t> row = Row(0, 2);
        EXPECT_EQ(isstart(h, &ByGroup, 0, row.data(), ISR_EQUAL), 0);
        EXPECT_EQ(isread(h, row.data(), ISR_CURRENT), 0);
        EXPECT_EQ(is_get_long(row.data()), 1);
        isclose(h);
    }
}

}  // namespace
