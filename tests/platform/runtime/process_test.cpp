/*
 * Checks that rt::Spawn returns an exit code when it waits, a pid when it does not, and -1 with
 * errno set when it fails. Reaped drives rt::ReapChildren until a child's pid disappears, and the
 * tests that start children without waiting rest on it. The tests share nothing but errno and the
 * process's own children.
 */
#include "platform/runtime/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_folder.h"

namespace {

using orv_test::TempFolder;

// True once the process is gone altogether (a zombie still answers kill 0).
bool Reaped(pid_t pid) {
    // At most 1000 rounds of 5 ms, so a child that is never collected fails the test after about
    // five seconds instead of hanging it.
    for (int i = 0; i < 1000; ++i) {
        rt::ReapChildren();
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        usleep(5000);
    }
    return false;
}

TEST(RuntimeProcessTest, WaitGivesTheExitCode) {
    EXPECT_EQ(rt::Spawn(rt::P_WAIT, "/bin/sh", {"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(rt::Spawn(rt::P_WAIT, "true", {"true"}), 0);
}

TEST(RuntimeProcessTest, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    TempFolder tmp;
    std::string out = tmp.Host("out.txt");
    std::string tricky = "a b;touch " + tmp.Host("injected") + " \"$HOME\" *";
    // The shell started here expands $1 once, inside quotes, and prints it. A second shell around
    // the call would act on the semicolon, $HOME or the star.
    ASSERT_EQ(rt::Spawn(rt::P_WAIT, "/bin/sh", {"sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out}), 0);
    EXPECT_EQ(tmp.Read("out.txt"), tricky);
    EXPECT_FALSE(std::filesystem::exists(tmp.Host("injected")));
}

TEST(RuntimeProcessTest, ChildrenStartedWithoutWaitingAreReaped) {
    for (int mode : {rt::P_NOWAIT, rt::P_DETACH}) {
        int pid = rt::Spawn(mode, "true", {"true"});
        ASSERT_GT(pid, 0) << mode;
        EXPECT_TRUE(Reaped(pid)) << mode;
    }
}

TEST(RuntimeProcessTest, OtherWaitsAreLeftAlone) {
    // A child the program forked itself stays for its own waitpid.
    pid_t own = fork();
    ASSERT_GE(own, 0);
    // _exit ends the forked copy at once, without running the test program's exit handlers a
    // second time.
    if (own == 0) _exit(7);
    int pid = rt::Spawn(rt::P_NOWAIT, "true", {"true"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Reaped(pid));
    int status = 0;
    // This would fail with ECHILD if ReapChildren had collected the forked child as well.
    ASSERT_EQ(waitpid(own, &status, 0), own);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(RuntimeProcessTest, FailuresKeepErrno) {
    errno = 0;
    EXPECT_EQ(rt::Spawn(rt::P_NOWAIT, "/nonexistent/program", {"program"}), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(rt::Spawn(rt::P_NOWAIT, "orvane-no-such-program", {}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(rt::Spawn(rt::P_NOWAIT, "", {}), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(rt::Spawn(99, "true", {}), -1);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
