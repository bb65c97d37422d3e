// Kills a writer at each of its low-level file operations in turn: the write runs in a child
// process that the fault hook ends (SIGKILL) just before its n-th read, write or sync, for
// n = 1, 2, ... until a run completes. After each run the parent checks what is on disk.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/runtime/files.h"

namespace orv_test {

// check(n, completed): completed is true for the run that was not killed, the last one.
// Returns the number of runs; 0 when a child could not be made or ended otherwise.
inline int KillAtEachOperation(const std::function<void()>& write,
                               const std::function<void(int n, bool completed)>& check, int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
        const pid_t child = fork();
        if (child < 0) return 0;
        if (child == 0) {
            int seen = 0;
            rt::SetIoFaultHook([&seen, n](rt::IoOp, int) {
                if (++seen == n) kill(getpid(), SIGKILL);
                return 0;
            });
            write();
            _exit(0);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child) return 0;
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const bool completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!killed && !completed) return 0;
        check(n, completed);
        if (completed) return n;
    }
    return 0;
}

}  // namespace orv_test
