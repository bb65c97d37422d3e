// A second process on an ISAM file: forked at construction (it drops the handles it
// inherits), it runs one command at a time on the file and answers with the call's result.
#pragma once

#include "isam_fork_server.h"
#include "isam/isam.h"
#include "isam/isops.h"
#include "platform/runtime/files.h"
#include "platform/runtime/locks.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace isamtest {

class Peer {
public:
    // The file the peer works on: records of recordLength bytes keyed on a long at keyAt.
    explicit Peer(std::string path, int recordLength = 96, int keyAt = 4)
        : path_(std::move(path)), recordLength_(recordLength), keyAt_(keyAt) {
        ForkedServer child = ForkServer([this](int commands, int answers) { Serve(commands, answers); });
        pid_ = child.pid;
        out_ = child.commands;
        in_ = child.answers;
    }
    ~Peer() {
        if (pid_ <= 0) return;
        Ask("exit", 0);
        End();
    }

    struct Answer {
        int result;
        int error;
        int detail;
    };

    // Commands: open MODE, build MODE (a file of this record length keyed on the long),
    // lock N (keyed read keeping the lock), read N (keyed read),
    // write N, delete N, wrcurr N (write and make current), faults N (of the writes from
    // now on, the 2nd to the (N+1)-th fail with ENOSPC), failw MASK (of the writes from now
    // on, the i-th fails with ENOSPC where bit i - 1 is set), killidx (the process is killed
    // at its first write to the index file from now, as between a journal record and its
    // header), stopidx (the same write stops it instead, once; see Stopped), stopread (its
    // first read of the index file from now stops it, once), limit MS (the
    // lock wait limit), close, holdop (the per-operation write range,
    // as a writer in progress holds it), releaseop, exit.
    Answer Ask(const char* command, int argument) {
        Send(command, argument);
        return Receive();
    }

    // A command whose answer is read later: the peer may wait inside it meanwhile.
    void Send(const char* command, int argument) {
        sent_ = false;
        if (pid_ <= 0) return;
        char line[64];
        int length = std::snprintf(line, sizeof line, "%s %d\n", command, argument);
        sent_ = write(out_, line, length) == length;
    }

    // The answer to the last command sent; -2 when the peer ended without one, and then it
    // is gone.
    Answer Receive() {
        if (!sent_ || pid_ <= 0) return {-2, 0, 0};
        char reply[64] = {};
        size_t got = 0;
        while (got < sizeof reply - 1) {
            if (read(in_, reply + got, 1) != 1) {
                End();
                return {-2, 0, 0};
            }
            if (reply[got++] == '\n') break;
        }
        Answer answer{};
        std::sscanf(reply, "%d %d %d", &answer.result, &answer.error, &answer.detail);
        return answer;
    }

    // The peer ends at once, without closing anything, as a killed program does.
    void Die() {
        if (pid_ <= 0) return;
        const char line[] = "die 0\n";
        if (write(out_, line, sizeof line - 1) == sizeof line - 1) End();
    }

    // The same, wherever the peer is, stopped or inside a call.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        End();
    }

    // Inside the command sent, the peer sleeps in a lock wait (false: it answered).
    bool WaitsForALock() const { return pid_ > 0 && SleepsInALockWait(pid_, in_); }

    // The peer has stopped itself (stopidx, stopread); Resume lets it go on. False when it
    // answered or ended instead, or did neither for seconds.
    bool Stopped() {
        for (int i = 0; pid_ > 0 && i < 100000; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WUNTRACED | WNOHANG) == pid_) {
                if (WIFSTOPPED(status)) return true;
                End(true);
                return false;
            }
            pollfd ready{in_, POLLIN, 0};
            if (poll(&ready, 1, 0) > 0) return false;
            usleep(100);
        }
        return false;
    }
    void Resume() {
        if (pid_ > 0) kill(pid_, SIGCONT);
    }

private:
    // reaped: the process has ended and its status is taken already.
    void End(bool reaped = false) {
        close(out_);
        close(in_);
        if (!reaped) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    void Serve(int in, int out) {
        int handle = -1, rawFd = -1;
        FILE* commands = fdopen(in, "r");
        char name[32];
        int argument;
        while (std::fscanf(commands, "%31s %d", name, &argument) == 2) {
            int result = 0;
            is_error = 0;
            is_error_detail = 0;
            std::string command = name;
            std::vector<uint8_t> record(static_cast<size_t>(recordLength_));
            is_put_long(argument, record.data() + keyAt_);
            if (command == "open") {
                result = handle = isopen(path_.c_str(), argument);
            } else if (command == "build") {
                iskeyspec key{};
                key.nparts = 1;
                key.parts[0] = {static_cast<int16_t>(keyAt_), 4, KT_LONG};
                result = handle = isbuild(path_.c_str(), recordLength_, &key, argument);
            } else if (command == "lock") {
                result = isread(handle, record.data(), ISR_EQUAL | ISR_KEEPLOCK);
            } else if (command == "read") {
                result = isread(handle, record.data(), ISR_EQUAL);
            } else if (command == "write") {
                result = iswrite(handle, record.data());
            } else if (command == "delete") {
                result = isdelete(handle, record.data());
            } else if (command == "wrcurr") {
                result = iswrcurr(handle, record.data());
            } else if (command == "failw") {
                rt::SetIoFaultHook([writes = 0, mask = argument](rt::IoOp op, int) mutable {
                    return op == rt::IoOp::Write && ++writes <= 31 && (mask >> (writes - 1)) & 1 ? ENOSPC : 0;
                });
            } else if (command == "killidx" || command == "stopidx" || command == "stopread") {
                int signal = command == "killidx" ? SIGKILL : SIGSTOP;
                rt::IoOp at = command == "stopread" ? rt::IoOp::Read : rt::IoOp::Write;
                rt::SetIoFaultHook([index = path_ + ".idx", signal, at, done = false](rt::IoOp op, int fd) mutable {
                    char link[64], target[4096] = {};
                    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
                    ssize_t n = readlink(link, target, sizeof target - 1);
                    if (!done && op == at && n > 0 && index == target) {
                        done = true;
                        kill(getpid(), signal);
                    }
                    return 0;
                });
            } else if (command == "limit") {
                rt::SetLockWaitLimitMs(argument);
            } else if (command == "faults") {
                rt::SetIoFaultHook([writes = 0, last = argument + 1](rt::IoOp op, int) mutable {
                    return op == rt::IoOp::Write && ++writes >= 2 && writes <= last ? ENOSPC : 0;
                });
            } else if (command == "close") {
                result = isclose(handle);
            } else if (command == "holdop") {
                rawFd = rt::FileOpen(path_ + ".lck", rt::OF_READWRITE);
                result = rt::RangeLock(rawFd, 0x20000000, 0x20000000) == rt::LockResult::Granted ? 0 : -1;
            } else if (command == "releaseop") {
                rt::FileClose(rawFd);
            } else if (command == "die") {
                _exit(0);
            }
            char reply[64];
            int length = std::snprintf(reply, sizeof reply, "%d %d %d\n", result, is_error, is_error_detail);
            if (write(out, reply, length) != length || command == "exit") break;
        }
        iscloseall();
    }

    std::string path_;
    int recordLength_;
    int keyAt_;
    pid_t pid_ = -1;
    bool sent_ = false;
    int out_ = -1;
    int in_ = -1;
};

}  // namespace isamtest
