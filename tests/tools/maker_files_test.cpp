// The makers' shared file handling: numbers read whole, and outputs put in place together or
// not at all when a write, a sync or a rename fails, or the run is killed at any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/files.h"
#include "support/kill_at_each_operation.h"
#include "support/temp_folder.h"
#include "tools/common/maker_files.h"
#include "tools/maker_command.h"

namespace {

TEST(MakerFiles, ParseIntegerTakesExactlyTheWholeText) {
    const struct {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"5", true, 5},    {"-5", true, -5},  {"0", true, 0},    {"255", true, 255}, {" 5", false, 0},
        {"+5", false, 0},  {"5 ", false, 0},  {"5x", false, 0},  {"", false, 0},     {"-", false, 0},
        {"--5", false, 0}, {"- 5", false, 0}, {"256", false, 0}, {"\t5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        long long value = 99;
        EXPECT_EQ(maker::ParseInteger(c.text, -255, 255, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

class WriteOutputsTest : public testing::Test {
protected:
    void SetUp() override {
        temp.Write("out/A", "old A");
        temp.Write("out/B", "old B");
    }
    void TearDown() override { rt::SetIoFaultHook(nullptr); }

    bool Write(std::string& error) {
        return maker::WriteOutputs({{temp.Host("out/A"), "new A"}, {temp.Host("out/B"), "new B"}}, error);
    }
    // The pair as it stands: "old", "new", or what else lies there.
    std::string Pair() const {
        const std::string a = temp.Read("out/A"), b = temp.Read("out/B");
        if (a == "old A" && b == "old B") return "old";
        if (a == "new A" && b == "new B") return "new";
        return "A: " + a + ", B: " + b;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> files = orv_test::FilesBelow(temp.Host("out"));
        std::sort(files.begin(), files.end());
        return files;
    }
    orv_test::TempFolder temp;
};

// Every write and sync of the run fails in turn: the old pair stays, and nothing else.
TEST_F(WriteOutputsTest, AFailureAtEachStepLeavesTheOldPair) {
    int failed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        int seen = 0;
        rt::SetIoFaultHook([&seen, n](rt::IoOp, int) { return ++seen == n ? EIO : 0; });
        std::string error;
        const bool ok = Write(error);
        rt::SetIoFaultHook(nullptr);
        if (ok) {
            EXPECT_EQ(Pair(), "new");
            break;
        }
        ++failed;
        EXPECT_EQ(error.rfind("cannot write " + temp.Host("out/"), 0), 0u) << error;
        EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
        EXPECT_EQ(Pair(), "old");
        EXPECT_EQ(Files(), (std::vector<std::string>{"A", "B"}));
    }
    // Two writes, two syncs and the folder's sync after the renames.
    EXPECT_EQ(failed, 5);
}

// An output that cannot take its name, the first or the second of the old ones: the outputs
// renamed before it get their old bytes back, and one that did not exist before goes again.
TEST_F(WriteOutputsTest, AFailingRenameLeavesTheOldPair) {
    for (const std::string blocked : {"A", "B"}) {
        SCOPED_TRACE(blocked);
        const orv_test::TempFolder other;
        other.Write("out/" + blocked + "/inside", "a folder where the output goes");
        const std::string kept = blocked == "A" ? "B" : "A";
        other.Write("out/" + kept, "old " + kept);
        std::string error;
        EXPECT_FALSE(maker::WriteOutputs(
            {{other.Host("out/C"), "new C"}, {other.Host("out/A"), "new A"}, {other.Host("out/B"), "new B"}}, error));
        EXPECT_EQ(error, "cannot write " + other.Host("out/" + blocked) + ": Is a directory");
        EXPECT_EQ(other.Read("out/" + kept), "old " + kept);
        std::vector<std::string> files = orv_test::FilesBelow(other.Host("out"));
        std::sort(files.begin(), files.end());
        std::vector<std::string> expected = {kept, blocked + "/inside"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
    }
}

// Killed at each of its writes and syncs, a run leaves the old pair or the new one.
TEST_F(WriteOutputsTest, AKilledRunLeavesTheOldPairOrTheNewOne) {
    const int runs = orv_test::KillAtEachOperation(
        [&] {
            std::string error;
            Write(error);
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

}  // namespace
