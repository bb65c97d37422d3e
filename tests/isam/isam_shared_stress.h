// Several processes on one ISAM file, driven one call at a time from a seed: changes and
// reads, record locks, closes and opens, writes and syncs that fail by a seeded pattern,
// processes killed inside a call at a chosen file operation or between calls, and others
// calling while one of them holds the file's write lock or is stopped inside a call. Every
// answer is held against a model of what the callers were told; at the end the file must
// open, hold exactly what the model allows and be sound. This file makes the run's
// episodes; the processes, the judging of answers and the workload's choices have their own.
#pragma once

#include "isam_stress_processes.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace isamtest {

class SharedStress {
public:
    SharedStress(std::string folder, const StressConfig& config)
        : config_(config),
          path_(folder + "/SHARED"),
          dice_(config.seed),
          work_(dice_, model_),
          procs_(config_, path_, dice_, model_, outcome_) {}

    StressOutcome Run() {
        setenv("ORV_ISAM_SYNC", config_.durable ? "1" : "0", 1);
        Build();
        for (int s = 0; s < Processes; ++s) procs_.Replace(procs_[s]);
        while (Ok() && procs_.workCalls() < config_.calls) {
            Step();
            if (Ok() && procs_.workCalls() >= nextVerify_ && procs_.holder() < 0) {
                Verify();
                nextVerify_ = procs_.workCalls() + VerifyEvery;
            }
        }
        if (Ok()) Finish();
        procs_.EndWorkers();
        unsetenv("ORV_ISAM_SYNC");
        outcome_.passed = Ok();
        return outcome_;
    }

private:
    using Call = StressCall;
    using Kind = StressCall::Kind;
    static constexpr int Processes = StressProcesses::Count;
    static constexpr int VerifyEvery = 150;

    bool Ok() const { return procs_.Ok(); }

    void Expect(const std::string& fault) {
        if (!fault.empty()) procs_.Fail(fault);
    }

    void Build() {
        const iskeyspec byKey = StressByKey(), byCategory = StressByCategory();
        int h = isbuild(path_.c_str(), config_.length, &byKey, ISM_INOUT | ISM_MANLOCK);
        if (h < 0 || isaddindex(h, &byCategory) != 0 || isclose(h) != 0) return procs_.Fail("the file cannot be built");
        if (!procs_.WatchLocks()) procs_.Fail("the lock file cannot be opened");
    }

    // Episodes: a few calls that make one of the moments worth testing.

    void Step() {
        if (procs_.holder() >= 0 && dice_.Chance(60)) return HeldEpisode(procs_.holder());
        int s = dice_.Pick(Processes);
        int r = dice_.Pick(100);
        if (r < 88) procs_.Ensure(s);
        if (r < 34) {
            procs_.Run(s, work_.SomeChange());
        } else if (r < 48) {
            procs_.Run(s, work_.SomeRead());
        } else if (r < 58) {
            procs_.Run(s, procs_[s].cursor && dice_.Chance(80) ? Call{Kind::Next}
                                                               : Call{Kind::Start, work_.SomeKey() - dice_.Pick(3)});
        } else if (r < 72) {
            config_.ioFaults ? FaultEpisode(s) : procs_.Run(s, work_.SomeChange());
        } else if (r < 88) {
            config_.kills ? KillEpisode(s) : procs_.Run(s, work_.SomeChange());
        } else if (r < 95 || !config_.kills) {
            procs_.Run(s, {Kind::Close});
            procs_.Ensure(s);
        } else {
            procs_.KillBetweenCalls(s);
        }
    }

    // A process whose I/O fails makes a change; then, at times, another's change is cut
    // off inside its call before the first one closes.
    void FaultEpisode(int s) {
        if (!Ok() || !procs_[s].open) return;
        procs_.ArmFaults(s, 1 + dice_.Pick(4));
        procs_.Run(s, work_.SomeChange());
        int t = procs_.Other(s);
        int r = dice_.Pick(100);
        if (!Ok()) return;
        if (r < 25 && config_.kills) {
            procs_.Ensure(t);
            int n = 1 + dice_.Pick(10);
            procs_[t].worker->Send("pause " + std::to_string(n));
            procs_.Note(procs_[t].name + " stops at its file operation " + std::to_string(n));
            procs_.Run(t, work_.SomeChange());
            procs_[t].worker->Send("pause 0");
            procs_.Run(s, {Kind::Close});
        } else if (r < 45) {
            procs_.Run(s, {Kind::Close});
        } else if (r < 60 && config_.kills) {
            procs_.KillBetweenCalls(s);
        } else if (r < 80) {
            procs_.Ensure(t);
            procs_.Run(t, work_.SomeRead());
        }
    }

    // A process stops inside a call at a chosen file operation; another may call meanwhile
    // and wait for it. The stopped one is killed (or let go on); then another process makes
    // one change and closes, or a new process opens the file first.
    void KillEpisode(int s) {
        int t = procs_.Other(s);
        procs_.Ensure(t);
        if (!Ok() || !procs_[s].open) return;
        int n = dice_.Chance(40) ? StressWorker::AtCommit : 1 + (dice_.Chance(70) ? dice_.Pick(8) : dice_.Pick(40));
        procs_[s].worker->Send("pause " + std::to_string(n));
        procs_.Note(
            procs_[s].name + " stops at " +
            (n == StressWorker::AtCommit ? "its change's commit point" : "its file operation " + std::to_string(n)));
        int r = dice_.Pick(100);
        procs_.Begin(s,
                     r < 80   ? work_.SomeChange()
                     : r < 90 ? work_.SomeRead()
                              : Call{Kind::Close},
                     StressProcesses::ShortWaitMs);
        if (procs_.Await(s) != StressWorker::Status::Paused) {
            procs_[s].worker->Send("pause 0");
            return;
        }
        if (dice_.Chance(35)) {
            bool kill = dice_.Chance(75);
            procs_.WhileWaiting(
                t, work_.SomeCall(), [&] { kill ? procs_.KillStopped(s) : procs_.Go(s); }, s);
        } else {
            procs_.KillStopped(s);
        }
        if (!Ok() || procs_[s].open) return;
        r = dice_.Pick(100);
        if (r < 40) {
            // A delete makes a small journal record: it fits where a larger one did not.
            procs_.Run(t, dice_.Chance(60) ? Call{Kind::Delete, work_.SomeKey()} : work_.SomeChange());
            procs_.Run(t, {Kind::Close});
            procs_.Ensure(t);
            procs_.Run(t, work_.SomeRead());
        } else if (r < 75) {
            procs_.Ensure(s);
            procs_.Run(s, work_.SomeRead());
        }
    }

    // A process keeps the write lock past its call: others call, or wait for it while it
    // calls again, closes or dies.
    void HeldEpisode(int h) {
        int t = procs_.Other(h);
        int r = dice_.Pick(100);
        if (r < 20) {
            procs_.Ensure(t);
            procs_.Run(t, work_.SomeCall());
        } else if (r < 55) {
            int action = dice_.Pick(100);
            Call call = action < 75 ? Call{Kind::Close} : work_.SomeCall();
            bool kill = action < 50 && config_.kills;
            procs_.WhileWaiting(
                t, work_.SomeCall(), [&] { kill ? procs_.KillBetweenCalls(h) : procs_.Run(h, call); }, h);
        } else if (r < 75) {
            procs_.Run(h, work_.SomeCall());
        } else if (r < 85 || !config_.kills) {
            procs_.Run(h, {Kind::Close});
        } else {
            procs_.KillBetweenCalls(h);
            procs_.Ensure(t);
            procs_.Run(t, work_.SomeCall());
        }
    }

    // A whole scan against the model, and the file's structure, while nobody holds it.
    void Verify() {
        procs_.Verifying(true);
        int s = dice_.Pick(Processes);
        procs_.Ensure(s);
        procs_.Run(s, {Kind::Start, INT32_MIN});
        while (Ok() && procs_[s].cursor) procs_.Run(s, {Kind::Next});
        if (Ok()) procs_.CheckFile();
        procs_.Verifying(false);
    }

    // Every process closes; the file opens and holds what the model allows.
    void Finish() {
        for (int s = 0; s < Processes && Ok(); ++s) {
            procs_[s].worker->Send("faults 0 0 0 0");
            procs_[s].faultCalls = 0;
            procs_.Run(s, {Kind::Close});
        }
        procs_.EndWorkers();
        if (!Ok()) return;
        int h = isopen(path_.c_str(), ISM_INPUT | ISM_MANLOCK);
        if (h < 0) return procs_.Fail("the file does not open: error " + std::to_string(is_error));
        std::vector<uint8_t> record(static_cast<size_t>(config_.length));
        const iskeyspec byKey = StressByKey();
        std::map<int32_t, uint32_t> found;
        if (isstart(h, &byKey, 0, record.data(), ISR_FIRST) == 0) {
            while (isread(h, record.data(), ISR_NEXT) == 0) {
                if (!StressRecord::Whole(record)) procs_.Fail("a torn record in the file at the end");
                found[is_get_long(record.data())] = StressRecord::Version(record);
            }
        }
        isclose(h);
        for (const auto& [key, version] : found) Expect(model_.Saw(key, version, "the last opener"));
        for (int32_t key : model_.Keys(INT64_MIN, INT64_MAX))
            if (!found.count(key)) Expect(model_.Saw(key, StressModel::Absent, "the last opener"));
        if (Ok()) procs_.CheckFile();
    }

    StressConfig config_;
    std::string path_;
    StressDice dice_;
    StressOutcome outcome_;
    StressModel model_;
    StressWorkload work_;
    StressProcesses procs_;
    int nextVerify_ = VerifyEvery;
};

}  // namespace isamtest
