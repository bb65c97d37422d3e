// One process of the shared-file stress run: forked at construction, it runs the parent's
// commands on its own handle one at a time and answers each with the call's result. Its
// file operations can fail by a seeded pattern, and it can stop inside a call at its n-th
// file operation, there to be killed or let go on.
#pragma once

#include "isam_fork_server.h"
#include "isam_test_support.h"
#include "isam/isam.h"
#include "isam/isops.h"
#include "platform/runtime/files.h"
#include "platform/runtime/locks.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace isamtest {

// Records: key (a long at 0), a category the second index keys on, the version that wrote
// them, and bytes that follow from key and version, so that a torn or mixed record shows.
struct StressRecord {
    static std::vector<uint8_t> Make(int length, int32_t key, uint32_t version) {
        std::vector<uint8_t> record(static_cast<size_t>(length));
        is_put_long(key, record.data());
        char category[9];
        std::snprintf(category, sizeof category, "CAT%05u", version % 7);
        std::memcpy(record.data() + 4, category, 8);
        is_put_long(static_cast<int32_t>(version), record.data() + 12);
        for (int i = 16; i < length; ++i)
            record[static_cast<size_t>(i)] = static_cast<uint8_t>(key * 31 + version * 17 + i * 7);
        return record;
    }
    static uint32_t Version(const std::vector<uint8_t>& record) {
        return static_cast<uint32_t>(is_get_long(record.data() + 12));
    }
    static bool Whole(const std::vector<uint8_t>& record) {
        int32_t key = is_get_long(record.data());
        return record == Make(static_cast<int>(record.size()), key, Version(record));
    }
};

// The file's two indexes: the unique key, and the category many records share.
inline iskeyspec StressByKey() {
    iskeyspec key{};
    key.nparts = 1;
    key.parts[0] = {0, 4, KT_LONG};
    return key;
}

inline iskeyspec StressByCategory() {
    iskeyspec key{};
    key.flags = KF_DUPS | KF_TRAILCOMP;
    key.nparts = 1;
    key.parts[0] = {4, 8, KT_CHAR};
    return key;
}

class StressWorker {
public:
    static constexpr int AtCommit = -1;
    enum class Status { Answered, Paused, Dead };
    struct Reply {
        Status status = Status::Dead;
        int result = 0;
        int error = 0;
        int detail = 0;
        std::vector<long> values;  // what a read found: key, version, whole (1 or 0)
    };

    StressWorker(std::string path, int length) : path_(std::move(path)), length_(length) {
        ForkedServer child = ForkServer([this](int commands, int answers) { Serve(commands, answers); });
        pid_ = child.pid;
        out_ = child.commands;
        in_ = child.answers;
    }
    ~StressWorker() {
        if (alive()) {
            Send("exit");
            Receive();
        }
        Reap();
    }
    StressWorker(const StressWorker&) = delete;
    StressWorker& operator=(const StressWorker&) = delete;

    bool alive() const { return pid_ > 0; }
    // The process ended by itself: a crash, not a kill.
    bool crashed() const { return crashed_; }

    // Commands (each answered unless the process dies in it): open, close, write KEY
    // VERSION, rewrite KEY VERSION, delete KEY, read KEY LOCK (keyed; LOCK 1 keeps the
    // record's lock), start KEY (isstart at the first key not below KEY, and the record
    // there), next; each ends in the lock wait limit in ms for that call. Unanswered:
    // faults SEED PERCENT KINDS ERRNO, from now on each file operation of KINDS (1 read,
    // 2 write, 4 sync) fails with ERRNO by a seeded chance (PERCENT 0: none); pause N, stop
    // at the N-th file operation from now on and answer "paused" (0: never; AtCommit: at
    // the first write to the index file, where a change's journal record is whole and its
    // header not yet written); exit. A paused process takes go, or is killed.
    bool Send(const std::string& command) {
        if (!alive()) return false;
        std::string line = command + "\n";
        return write(out_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

    Reply Receive() {
        Reply reply;
        std::string line;
        char c;
        while (alive() && read(in_, &c, 1) == 1 && c != '\n') line += c;
        if (line.empty()) {
            Reap();
            return reply;
        }
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "paused") {
            reply.status = Status::Paused;
            return reply;
        }
        reply.status = Status::Answered;
        in >> reply.result >> reply.error >> reply.detail;
        for (long value; in >> value;) reply.values.push_back(value);
        return reply;
    }

    Reply Ask(const std::string& command) { return Send(command) ? Receive() : Reply{}; }

    // Ends the process between calls or where it paused, as a kill does: nothing closed.
    void Kill() {
        if (!alive()) return;
        kill(pid_, SIGKILL);
        killed_ = true;
        Reap();
    }

    // Holds the process where it is (a lock wait), so that what others hold can be looked at.
    void Stop() {
        kill(pid_, SIGSTOP);
        int status = 0;
        waitpid(pid_, &status, WUNTRACED);
    }
    void Resume() { kill(pid_, SIGCONT); }

    // Waits until the process either answers or sleeps in a lock wait; true for the wait.
    bool WaitsForALock() { return alive() && SleepsInALockWait(pid_, in_); }

private:
    void Reap() {
        if (pid_ <= 0) return;
        close(out_);
        close(in_);
        int status = 0;
        waitpid(pid_, &status, 0);
        crashed_ = !killed_ && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid_ = -1;
    }

    // The child's side.
    struct Faults {
        std::mt19937 random;
        int percent = 0;
        int kinds = 0;
        int error = 0;
        int pauseAt = 0;
    };

    void Serve(int in, int out) {
        FILE* commands = fdopen(in, "r");
        Faults faults;
        rt::SetIoFaultHook([&](rt::IoOp op, int fd) {
            bool commit = faults.pauseAt == AtCommit && op == rt::IoOp::Write && PathOfDescriptor(fd).ends_with(".idx");
            if (commit || (faults.pauseAt > 0 && --faults.pauseAt == 0)) {
                faults.pauseAt = 0;
                Answer(out, "paused");
                char word[16] = {};
                // Anything but go (or the parent gone) ends it as the kill it stands for.
                if (std::fscanf(commands, "%15s", word) != 1 || std::strcmp(word, "go") != 0) kill(getpid(), SIGKILL);
            }
            int kind = op == rt::IoOp::Read ? 1 : op == rt::IoOp::Write ? 2 : 4;
            if (!(faults.kinds & kind)) return 0;
            return static_cast<int>(faults.random() % 100) < faults.percent ? faults.error : 0;
        });
        int handle = -1;
        char name[16];
        while (std::fscanf(commands, "%15s", name) == 1) {
            std::string command = name;
            long a = 0, b = 0, c = 0, d = 0;
            if (command == "exit") break;
            if (command == "faults") {
                unsigned seed = 0;
                if (std::fscanf(commands, "%u %ld %ld %ld", &seed, &a, &b, &c) != 4) break;
                faults.random.seed(seed);
                faults.percent = static_cast<int>(a);
                faults.kinds = static_cast<int>(b);
                faults.error = static_cast<int>(c);
                continue;
            }
            if (command == "pause") {
                if (std::fscanf(commands, "%ld", &a) != 1) break;
                faults.pauseAt = static_cast<int>(a);
                continue;
            }
            int arguments = command == "write" || command == "rewrite" || command == "read" ? 2
                            : command == "delete" || command == "start"                     ? 1
                                                                                            : 0;
            long* slots[] = {&a, &b};
            for (int i = 0; i < arguments; ++i)
                if (std::fscanf(commands, "%ld", slots[i]) != 1) return;
            if (std::fscanf(commands, "%ld", &d) != 1) return;
            rt::SetLockWaitLimitMs(static_cast<int>(d));
            is_error = 0;
            is_error_detail = 0;
            std::vector<uint8_t> record =
                StressRecord::Make(length_, static_cast<int32_t>(a), static_cast<uint32_t>(b));
            bool found = false;
            int result = -1;
            if (command == "open") {
                handle = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
                result = handle >= 0 ? 0 : -1;
            } else if (command == "close") {
                result = isclose(handle);
                handle = -1;
            } else if (command == "write") {
                result = iswrite(handle, record.data());
            } else if (command == "rewrite") {
                result = isrewrite(handle, record.data());
            } else if (command == "delete") {
                result = isdelete(handle, record.data());
            } else if (command == "read") {
                result = isread(handle, record.data(), ISR_EQUAL | (b ? ISR_KEEPLOCK : 0));
                // A record locked by another is read all the same.
                found = result == 0 || is_error == ISE_LOCKED;
            } else if (command == "start") {
                // The record started on comes back, so the next step reads the one after it.
                const iskeyspec byKey = StressByKey();
                result = isstart(handle, &byKey, 0, record.data(), ISR_GTEQ);
                if (result == 0) result = isread(handle, record.data(), ISR_CURRENT);
                found = result == 0;
            } else if (command == "next") {
                result = isread(handle, record.data(), ISR_NEXT);
                found = result == 0;
            }
            std::string answer =
                std::to_string(result) + " " + std::to_string(is_error) + " " + std::to_string(is_error_detail);
            if (found) {
                answer += " " + std::to_string(is_get_long(record.data())) + " " +
                          std::to_string(StressRecord::Version(record)) + " " +
                          (StressRecord::Whole(record) ? "1" : "0");
            }
            Answer(out, "answer " + answer);
        }
        rt::SetIoFaultHook(nullptr);
        iscloseall();
    }

    static void Answer(int out, const std::string& text) {
        std::string line = text + "\n";
        if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
    }

private:
    std::string path_;
    int length_;
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    bool killed_ = false;
    bool crashed_ = false;
};

}  // namespace isamtest
