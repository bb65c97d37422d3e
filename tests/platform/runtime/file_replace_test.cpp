// Files written whole: put in place together or not at all when a write, a sync or a rename
// fails, or the process is killed at any of them.
#include "platform/runtime/file_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "support/kill_at_each_operation.h"
#include "support/temp_folder.h"

namespace {

// Every file below folder, as sorted paths relative to it: what a run left behind.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

class FileReplaceTest : public testing::Test {
protected:
    void SetUp() override {
        temp.Write("out/A", "old A");
        temp.Write("out/B", "old B");
    }
    void TearDown() override { rt::SetIoFaultHook(nullptr); }

    bool WritePair(size_t& failed) {
        const rt::WholeFile files[] = {{temp.Win("out/A"), "new A"}, {temp.Win("out/B"), "new B"}};
        return rt::ReplaceFilesWhole(files, ".part", failed);
    }
    // The pair as it stands: "old", "new", or what else lies there.
    std::string Pair() const {
        const std::string a = temp.Read("out/A"), b = temp.Read("out/B");
        if (a == "old A" && b == "old B") return "old";
        if (a == "new A" && b == "new B") return "new";
        return "A: " + a + ", B: " + b;
    }
    std::vector<std::string> Files() const { return FilesBelow(temp.Host("out")); }
    orv_test::TempFolder temp;
};

// Every write and sync of the run fails in turn: the old pair stays, and nothing else.
TEST_F(FileReplaceTest, AFailureAtEachStepLeavesTheOldPair) {
    int failed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        int seen = 0;
        rt::SetIoFaultHook([&seen, n](rt::IoOp, int) { return ++seen == n ? EIO : 0; });
        size_t at = 99;
        const bool ok = WritePair(at);
        const int err = errno;
        rt::SetIoFaultHook(nullptr);
        if (ok) {
            EXPECT_EQ(Pair(), "new");
            break;
        }
        ++failed;
        EXPECT_EQ(err, EIO);
        EXPECT_EQ(rt::GetLastError(), rt::WinErrorFromErrno(EIO));
        EXPECT_LT(at, 2u);
        EXPECT_EQ(Pair(), "old");
        EXPECT_EQ(Files(), (std::vector<std::string>{"A", "B"}));
    }
    // Two writes, two syncs and the folder's sync after the renames.
    EXPECT_EQ(failed, 5);
}

// A file that cannot take its name, the first or the second of the old ones: the files
// renamed before it get their old bytes back, and one that did not exist before goes again.
TEST_F(FileReplaceTest, AFailingRenameLeavesTheOldFiles) {
    for (const std::string blocked : {"A", "B"}) {
        SCOPED_TRACE(blocked);
        const orv_test::TempFolder other;
        other.Write("out/" + blocked + "/inside", "a folder where the file goes");
        const std::string kept = blocked == "A" ? "B" : "A";
        other.Write("out/" + kept, "old " + kept);
        const rt::WholeFile files[] = {
            {other.Win("out/C"), "new C"}, {other.Win("out/A"), "new A"}, {other.Win("out/B"), "new B"}};
        size_t failed = 0;
        EXPECT_FALSE(rt::ReplaceFilesWhole(files, ".part", failed));
        EXPECT_EQ(errno, EISDIR);
        EXPECT_EQ(failed, blocked == "A" ? 1u : 2u);
        EXPECT_EQ(other.Read("out/" + kept), "old " + kept);
        std::vector<std::string> expected = {kept, blocked + "/inside"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesBelow(other.Host("out")), expected);
    }
}

// Killed at each of its writes and syncs, a run leaves the old pair or the new one.
TEST_F(FileReplaceTest, AKilledRunLeavesTheOldPairOrTheNewOne) {
    const int runs = orv_test::KillAtEachOperation(
        [&] {
            size_t failed = 0;
            WritePair(failed);
        },
        [&](int n, bool completed) {
            SCOPED_TRACE(n);
            const std::string pair = Pair();
            EXPECT_TRUE(pair == "old" || pair == "new") << pair;
            if (completed) {
                EXPECT_EQ(pair, "new");
                EXPECT_EQ(Files(), (std::vector<std::string>{"A", "B"}));
            }
            SetUp();
        });
    EXPECT_EQ(runs, 6);
}

// One file, named as the program names files: its folders are found whatever their case and
// made when missing. Its rename is all or nothing by itself: a folder that cannot be synced
// after it leaves the new file, and says so.
TEST_F(FileReplaceTest, OneFileGoesInPlaceByItsWindowsName) {
    size_t failed = 99;
    const rt::WholeFile file{temp.Win("OUT") + "\\new\\X.DAT", "x"};
    ASSERT_TRUE(rt::ReplaceFilesWhole({&file, 1}, ".new", failed));
    EXPECT_EQ(Files(), (std::vector<std::string>{"A", "B", "new/X.DAT"}));

    rt::SetIoFaultHook([](rt::IoOp op, int) { return op == rt::IoOp::FolderSync ? EIO : 0; });
    const rt::WholeFile again{temp.Win("out\\a"), "new A"};
    EXPECT_FALSE(rt::ReplaceFilesWhole({&again, 1}, ".new", failed));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(temp.Read("out/A"), "new A");
    EXPECT_EQ(Files(), (std::vector<std::string>{"A", "B", "new/X.DAT"}));
}

}  // namespace
