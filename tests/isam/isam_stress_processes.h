// The processes of the shared-file stress run and the calls the driver makes through them:
// each call is sent, answered or cut off by its process's death, noted, and judged against
// the model; a process that dies is replaced by a new one. The lock file, watched from the
// driver, tells which process keeps the file's write lock between calls.
#pragma once

#include "isam_stress_calls.h"
#include "isam_stress_judge.h"
#include "isam_stress_workload.h"
#include "tools/isamcheck/isam_check.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace isamtest {

class StressProcesses {
public:
    static constexpr int Count = 3;
    static constexpr int ShortWaitMs = 20;    // a lock held by a process between calls stays held
    static constexpr int LongWaitMs = 10000;  // the holder is let go or killed within it

    StressProcesses(const StressConfig& config, std::string path, StressDice& dice, StressModel& model,
                    StressOutcome& outcome)
        : config_(config),
          path_(std::move(path)),
          dice_(dice),
          outcome_(outcome),
          judge_(model, outcome),
          model_(model) {}
    ~StressProcesses() {
        EndWorkers();
        if (probe_ >= 0) rt::FileClose(probe_);
    }
    StressProcesses(const StressProcesses&) = delete;
    StressProcesses& operator=(const StressProcesses&) = delete;

    bool Ok() const { return outcome_.report.empty(); }
    StressProcess& operator[](int s) { return slots_[s]; }
    // The process that keeps the write lock past its call, or -1.
    int holder() const { return holder_; }
    // Calls of the workload so far, the verifying scans not counted.
    int workCalls() const { return workCalls_; }
    void Verifying(bool on) { verifying_ = on; }

    void Fail(const std::string& what) {
        if (!Ok()) return;
        outcome_.report = "seed " + std::to_string(config_.seed) + (config_.durable ? " (durable" : " (unsynced") +
                          ", record length " + std::to_string(config_.length) + "), call " +
                          std::to_string(outcome_.calls) + " (" + std::to_string(workCalls_) + " of the " +
                          std::to_string(config_.calls) + " of the workload): " + what;
        size_t from = history_.size() > 80 ? history_.size() - 80 : 0;
        outcome_.report += "\nThe calls before it (" + std::to_string(history_.size() - from) + " of " +
                           std::to_string(history_.size()) + "):\n";
        for (size_t i = from; i < history_.size(); ++i) outcome_.report += "  " + history_[i] + "\n";
    }

    void Note(const std::string& line) {
        history_.push_back(line);
        if (config_.trace) std::printf("%s\n", line.c_str());
    }

    // The driver's own descriptor of the lock file, from which it sees others' locks.
    bool WatchLocks() {
        probe_ = rt::FileOpen(path_ + ".lck", rt::OF_READWRITE);
        return probe_ >= 0;
    }

    // Each live process exits, closing what it has open.
    void EndWorkers() {
        for (StressProcess& slot : slots_) slot.worker.reset();
    }

    void Replace(StressProcess& slot) {
        slot.worker = std::make_unique<StressWorker>(path_, config_.length);
        slot.name = "p" + std::to_string(++processes_);
        slot.open = false;
        slot.faultCalls = 0;
        slot.locks.clear();
        slot.maybeLocks.clear();
        slot.cursor = false;
    }

    int Other(int s) { return (s + 1 + dice_.Pick(Count - 1)) % Count; }

    // Sends the call; false when there is nothing to call it on.
    bool Begin(int s, const StressCall& call, int waitMs) {
        StressProcess& slot = slots_[s];
        if (!Ok() || (call.kind == StressCall::Kind::Open) == slot.open) return false;
        slot.pending = call;
        slot.calling = true;
        slot.heldBefore = Held();
        slot.number = ++outcome_.calls;
        if (!verifying_) ++workCalls_;
        if (slot.faultCalls > 0) ++outcome_.faulted;
        if (call.kind != StressCall::Kind::Start && call.kind != StressCall::Kind::Next) slot.cursor = false;
        if (!slot.worker->Send(call.Text() + " " + std::to_string(waitMs))) Judge(s, {});
        return true;
    }

    // The answer to the call begun; a stop inside it is left to the caller.
    StressWorker::Status Await(int s) {
        StressWorker::Reply reply = slots_[s].worker->Receive();
        if (reply.status == StressWorker::Status::Paused)
            stopped_ = s;
        else
            Judge(s, reply);
        return reply.status;
    }

    void Run(int s, const StressCall& call) {
        if (Begin(s, call, ShortWaitMs) && Await(s) == StressWorker::Status::Paused) KillStopped(s);
    }

    void KillStopped(int s) {
        slots_[s].worker->Kill();
        Judge(s, {});
    }

    void Go(int s) {
        Note(slots_[s].name + " goes on");
        slots_[s].worker->Send("go");
        if (Await(s) == StressWorker::Status::Paused) KillStopped(s);
    }

    void Ensure(int s) { Run(s, {StressCall::Kind::Open}); }

    void KillBetweenCalls(int s) {
        Note(slots_[s].name + " is killed between calls");
        ++outcome_.kills;
        slots_[s].worker->Kill();
        Replace(slots_[s]);
        UpdateHolder(s);
    }

    // Another process's call that may wait for s, which then is killed, let go on, or makes
    // another call. The waiting process is held still meanwhile, so that the lock file
    // shows whether s still keeps the write lock; if it does, s is killed, and the wait ends.
    void WhileWaiting(int t, const StressCall& call, const std::function<void()>& act, int s) {
        if (!Begin(t, call, LongWaitMs)) return act();
        if (!slots_[t].worker->WaitsForALock()) {
            Await(t);
            return act();
        }
        ++outcome_.waited;
        slots_[t].worker->Stop();
        act();
        if (Ok() && slots_[s].worker->alive() && slots_[s].open && Held()) KillBetweenCalls(s);
        slots_[t].worker->Resume();
        Await(t);
    }

    void ArmFaults(int s, int calls) {
        int percent = std::vector<int>{30, 50, 70, 100}[dice_.Pick(4)];
        // Reads fail too at times: a completion reads the ring before it writes.
        int kinds =
            config_.durable ? std::vector<int>{2, 6, 6, 4, 7}[dice_.Pick(5)] : std::vector<int>{2, 2, 3}[dice_.Pick(3)];
        int error = dice_.Chance(50) ? EIO : ENOSPC;
        unsigned seed = static_cast<unsigned>(dice_.random());
        slots_[s].worker->Send("faults " + std::to_string(seed) + " " + std::to_string(percent) + " " +
                               std::to_string(kinds) + " " + std::to_string(error));
        slots_[s].faultCalls = calls;
        Note(slots_[s].name + " fails " + std::to_string(percent) + "% of its" + (kinds & 1 ? " reads" : "") +
             (kinds & 2 ? " writes" : "") + (kinds & 4 ? " syncs" : "") + " with " + (error == EIO ? "EIO" : "ENOSPC") +
             " for " + std::to_string(calls) + " calls");
    }

    // The file's structure, checked from a process of its own; a copy's when path names one.
    void CheckFile(const std::string& path = {}) {
        std::string checked = path.empty() ? path_ : path;
        ForkedServer child = ForkServer([checked](int, int answers) {
            rt::SetLockWaitLimitMs(ShortWaitMs);
            IsamCheckResult check = IsamCheckFile(checked);
            std::string text = (check.sound ? "1 " : "0 ") + check.verdict;
            _exit(write(answers, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
        });
        if (child.pid < 0) return Fail("no process for the check");
        close(child.commands);
        std::string text;
        char buffer[256];
        for (ssize_t got; (got = read(child.answers, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
        close(child.answers);
        waitpid(child.pid, nullptr, 0);
        for (size_t at; (at = text.find(path_)) != std::string::npos;) text.replace(at, path_.size(), "SHARED");
        if (!path.empty() && text.rfind("1 ", 0) == 0) return;
        Note("check: " + text);
        if (text.rfind("1 ", 0) != 0) Fail("the file is not sound: " + text);
    }

private:
    static constexpr uint64_t OpRange = 0x20000000;

    // Whether a process holds the file's operation lock: between calls, only one whose
    // change is reported done and not yet in the files does.
    bool Held() { return probe_ >= 0 && rt::RangeHeldByOther(probe_, OpRange, OpRange); }

    // The model's side of an answer (an empty reply: the process died inside the call).
    void Judge(int s, const StressWorker::Reply& reply) {
        StressProcess& slot = slots_[s];
        const StressCall& c = slot.pending;
        slot.calling = false;
        if (s == stopped_) stopped_ = -1;
        std::string line = "#" + std::to_string(slot.number) + " " + slot.name + " " + c.Text() + " -> ";
        if (reply.status == StressWorker::Status::Dead) {
            bool crashed = slot.worker->crashed();
            Note(line + (crashed ? "ended by itself" : "killed inside the call"));
            if (crashed) return Fail(slot.name + " ended by itself inside its call");
            ++outcome_.kills;
            if (c.Changes()) {
                ++outcome_.cutOff;
                model_.CutOff(c.key, c.Change(), c.version, slot.name);
            }
            Replace(slot);
            UpdateHolder(s);
            return;
        }
        line += std::to_string(reply.result);
        if (reply.result != 0) line += " error " + std::to_string(reply.error) + "/" + std::to_string(reply.detail);
        if (reply.values.size() == 3)
            line += " [" + std::to_string(reply.values[0]) + " v" + std::to_string(reply.values[1]) +
                    (reply.values[2] ? "" : " TORN") + "]";
        Note(line);
        std::string fault = judge_.Check(slots_, s, reply);
        if (!fault.empty()) Fail(fault);
        if (config_.snapshots && Ok()) CheckSnapshot();
        if (slot.faultCalls > 0 && --slot.faultCalls == 0) slot.worker->Send("faults 0 0 0 0");
        UpdateHolder(s);
    }

    // A copy of the files as they stand is what a kill of every process now would leave: it
    // must open, completing what the journal holds, and be sound.
    void CheckSnapshot() {
        std::string copy = path_ + "SNAP";
        for (const char* ext : {".idx", ".dat", ".jnl", ".lck"}) std::filesystem::remove(copy + ext);
        for (const char* ext : {".idx", ".dat", ".jnl"}) {
            std::error_code error;
            std::filesystem::copy_file(path_ + ext, copy + ext, error);
        }
        CheckFile(copy);
    }

    // While a process is stopped inside its call, the locks it holds say nothing of others.
    void UpdateHolder(int s) {
        if (stopped_ >= 0) return;
        bool held = Held();
        if (held && holder_ < 0) {
            holder_ = s;
            ++outcome_.held;
            Note(slots_[s].name + " keeps the write lock");
        }
        if (!held) holder_ = -1;
    }

    const StressConfig& config_;
    std::string path_;
    StressDice& dice_;
    StressOutcome& outcome_;
    StressJudge judge_;
    StressModel& model_;
    StressProcess slots_[Count];
    std::vector<std::string> history_;
    int processes_ = 0;
    int probe_ = -1;
    int holder_ = -1;
    int stopped_ = -1;  // the process stopped inside its call
    int workCalls_ = 0;
    bool verifying_ = false;
};

}  // namespace isamtest
