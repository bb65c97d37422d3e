// A change whose look at what another process changed fails half-way, on reads of the index
// file: the next call sees the other process's change and builds on it, and the failed call
// leaves the file's lock to the others.
#include "isam_peer.h"
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <cerrno>

using isamtest::Key;
using isamtest::Peer;

namespace {

constexpr int Length = 24;
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});
const iskeyspec ByGroup = Key(KF_DUPS, {{4, 4, KT_LONG}});
constexpr int Shared = ISM_INOUT | ISM_MANLOCK;

std::vector<uint8_t> Row(int32_t id, int32_t group = 0) {
    std::vector<uint8_t> row(Length, 0);
    is_put_long(id, row.data());
    is_put_long(group, row.data() + 4);
    return row;
}

class IsamSharedRefresh : public isamtest::UnsyncedIsamTest {
protected:
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        UnsyncedIsamTest::TearDown();
    }

    bool Has(int h, int32_t id) {
        std::vector<uint8_t> row = Row(id);
        return isread(h, row.data(), ISR_EQUAL) == 0;
    }
};

// The index file's reads of this process fail from the n-th of the call on: once, or every
// one (so that the failed call cannot read the header back either). Whichever read it is,
// the other process is not locked out after the call, and this process's next write goes
// beside the other's.
TEST_F(IsamSharedRefresh, AChangeWhoseRefreshFailsLeavesNoStaleViewAndNoLock) {
    for (bool every : {false, true}) {
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE((every ? "every read from " : "read ") + std::to_string(n));
            std::string path = Path("R" + std::to_string(every) + std::to_string(n));
            int h = isbuild(path.c_str(), Length, &ById, ISM_INOUT);
            ASSERT_GE(h, 0);
            ASSERT_EQ(isaddindex(h, &ByGroup), 0);
            for (int32_t id = 1; id <= 20; ++id) ASSERT_EQ(iswrite(h, Row(id, id % 3).data()), 0);
            ASSERT_EQ(isclose(h), 0);
            h = isopen(path.c_str(), Shared);
            ASSERT_GE(h, 0);
            // The nodes this handle caches are those before the other's write.
            ASSERT_TRUE(Has(h, 5));
            Peer other(path, Length, 0);
            ASSERT_GE(other.Ask("open", Shared).result, 0);
            ASSERT_EQ(other.Ask("write", 500).result, 0);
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
            Peer::Answer read = other.Ask("read", 500);
            EXPECT_EQ(read.result, 0) << read.error;
            ASSERT_EQ(iswrite(h, Row(601, 2).data()), 0) << is_error;
            EXPECT_TRUE(Has(h, 500));
            EXPECT_EQ(Has(h, 600), failed == 0);
            ASSERT_EQ(isclose(h), 0);
            ASSERT_EQ(other.Ask("close", 0).result, 0);
            IsamCheckResult check = IsamCheckFile(path);
            EXPECT_TRUE(check.sound) << check.verdict;
        }
    }
}

}  // namespace
