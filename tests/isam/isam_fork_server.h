// A process forked to serve its parent over two pipes, one for commands and one for
// answers: it drops the ISAM handles it inherits, runs serve and ends.
#pragma once

#include "isam/isops.h"

#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace isamtest {

struct ForkedServer {
    pid_t pid = -1;  // -1 when no process could be made
    int commands = -1;
    int answers = -1;
};

inline ForkedServer ForkServer(const std::function<void(int commands, int answers)>& serve) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return {};
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        // The parent's handles are not the child's: its descriptors share their locks.
        is_table_clear();
        serve(toChild[0], fromChild[1]);
        _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    return {pid, toChild[1], fromChild[0]};
}

// Waits until the process pid either answers on answers or sleeps in a lock wait (the
// engine's only sleep); true for the wait. Bounded: a process that does neither counts as
// answering.
inline bool SleepsInALockWait(pid_t pid, int answers) {
    for (int i = 0; i < 100000; ++i) {
        pollfd ready{answers, POLLIN, 0};
        if (poll(&ready, 1, 0) > 0) return false;
        long call = -1;
        std::ifstream("/proc/" + std::to_string(pid) + "/syscall") >> call;
#ifdef SYS_nanosleep
        if (call == SYS_nanosleep) return true;
#endif
        if (call == SYS_clock_nanosleep) return true;
        usleep(100);
    }
    return false;
}

}  // namespace isamtest
