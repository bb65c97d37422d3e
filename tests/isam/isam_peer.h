// A second process for lock tests: forked before the test opens any ISAM file, it runs
// one command at a time on the same file and answers with the call's result.
#pragma once

#include "isam/isam.h"
#include "platform/runtime/files.h"
#include "platform/runtime/locks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace isamtest {

class Peer {
public:
    // The file the peer works on: 96-byte records keyed on a long at offset 4.
    explicit Peer(std::string path) : path_(std::move(path)) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            Serve(toChild[0], fromChild[1]);
            _exit(0);
        }
        close(toChild[0]);
        close(fromChild[1]);
        out_ = toChild[1];
        in_ = fromChild[0];
    }
    ~Peer() {
        if (pid_ <= 0) return;
        Ask("exit", 0);
        close(out_);
        close(in_);
        waitpid(pid_, nullptr, 0);
    }

    struct Answer {
        int result;
        int error;
    };

    // Commands: open MODE, lock N (keyed read keeping the lock), close, holdop (the
    // per-operation write range, as a writer in progress holds it), releaseop, exit.
    Answer Ask(const char* command, int argument) {
        char line[64];
        int length = std::snprintf(line, sizeof line, "%s %d\n", command, argument);
        if (write(out_, line, length) != length) return {-2, 0};
        char reply[64] = {};
        size_t got = 0;
        while (got < sizeof reply - 1) {
            if (read(in_, reply + got, 1) != 1) return {-2, 0};
            if (reply[got++] == '\n') break;
        }
        Answer answer{};
        std::sscanf(reply, "%d %d", &answer.result, &answer.error);
        return answer;
    }

private:
    void Serve(int in, int out) {
        int handle = -1, rawFd = -1;
        FILE* commands = fdopen(in, "r");
        char name[32];
        int argument;
        while (std::fscanf(commands, "%31s %d", name, &argument) == 2) {
            int result = 0;
            is_error = 0;
            std::string command = name;
            if (command == "open") {
                result = handle = isopen(path_.c_str(), argument);
            } else if (command == "lock") {
                uint8_t record[96] = {};
                is_put_long(argument, record + 4);
                result = isread(handle, record, ISR_EQUAL | ISR_KEEPLOCK);
            } else if (command == "close") {
                result = isclose(handle);
            } else if (command == "holdop") {
                rawFd = rt::FileOpen(path_ + ".lck", rt::OF_READWRITE);
                result = rt::RangeLock(rawFd, 0x20000000, 0x20000000) == rt::LockResult::Granted ? 0 : -1;
            } else if (command == "releaseop") {
                rt::FileClose(rawFd);
            }
            char reply[64];
            int length = std::snprintf(reply, sizeof reply, "%d %d\n", result, is_error);
            if (write(out, reply, length) != length || command == "exit") break;
        }
        iscloseall();
    }

    std::string path_;
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
};

}  // namespace isamtest
