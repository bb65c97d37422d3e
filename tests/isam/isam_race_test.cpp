// Two processes on one user file doing the program's own update path.
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include <sys/wait.h>
#include <unistd.h>

using isamtest::Key;
using isamtest::UnsyncedIsamTest;

namespace {

// Divides evenly by Records, so the ten records take 1000 updates apiece from each process.
// UpdateLoop also returns it when the open fails, which counts the whole run as failed.
constexpr int Updates = 10000;
constexpr int Records = 10;

// start EQUAL, read EQUAL (locking in automatic mode), rewrite; counter at the given offset.
int UpdateLoop(const std::string& path, int counterOffset) {
    int h = isopen(path.c_str(), ISM_INOUT | ISM_AUTOLOCK);
    if (h < 0) return Updates;
    iskeyspec key = Key(0, {{4, 4, KT_LONG}});
    int failures = 0;
    for (int i = 0; i < Updates; ++i) {
        uint8_t record[96] = {};
        is_put_long(i % Records + 1, record + 4);
        if (isstart(h, &key, 0, record, ISR_EQUAL) != 0 || isread(h, record, ISR_EQUAL) != 0) {
            ++failures;
            continue;
        }
        // Both processes rewrite whole records but raise different counters, at 20 and 24. A
        // rewrite from a stale copy would set the other process's counter back, and the totals at
        // the end would fall short.
        is_put_long(is_get_long(record + counterOffset) + 1, record + counterOffset);
        if (isrewrite(h, record) != 0) ++failures;
    }
    isclose(h);
    return failures;
}

class IsamRace : public UnsyncedIsamTest {};

TEST_F(IsamRace, TwoProcessesRewriteWithoutLosingAnUpdate) {
    std::string path = Path("USERS");
    rt::SetLockWaitLimitMs(5000);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // Forked before the file is built, so the child inherits no open handle on it; the child waits
    // on the pipe until the parent has filled and closed the file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte;
        close(go[1]);
        if (read(go[0], &byte, 1) != 1) _exit(100);
        // An exit status keeps eight bits, so 256 failures would read as 0; the cap at 99 prevents
        // that and keeps 100 for a failed wait on the pipe.
        _exit(std::min(UpdateLoop(path, 20), 99));
    }
    close(go[0]);
    iskeyspec key = Key(0, {{4, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 96, &key, ISM_INOUT);
    ASSERT_GE(h, 0);
    for (int i = 1; i <= Records; ++i) {
        uint8_t record[96] = {};
        is_put_long(i, record + 4);
        ASSERT_EQ(iswrite(h, record), 0);
    }
    ASSERT_EQ(isclose(h), 0);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    int mine = UpdateLoop(path, 24);
    int status = 0;
    waitpid(child, &status, 0);
    close(go[1]);
    EXPECT_EQ(mine, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    h = isopen(path.c_str(), ISM_INPUT);
    ASSERT_GE(h, 0);
    int32_t childTotal = 0, parentTotal = 0;
    uint8_t record[96];
    for (int rc = isread(h, record, ISR_FIRST); rc == 0; rc = isread(h, record, ISR_NEXT)) {
        childTotal += is_get_long(record + 20);
        parentTotal += is_get_long(record + 24);
    }
    EXPECT_EQ(childTotal, Updates);
    EXPECT_EQ(parentTotal, Updates);
    IsamCheckResult check = IsamCheckFile(path);
    EXPECT_TRUE(check.sound) << check.verdict;
}

}  // namespace
