// Several processes on one ISAM file, driven one call at a time from a seed: changes and
// reads, record locks, closes and opens, writes and syncs that fail by a seeded pattern,
// processes killed inside a call at a chosen file operation or between calls, and others
// calling while one of them holds the file's write lock or is stopped inside a call. Every
// answer is held against a model of what the callers were told; at the end the file must
// open, hold exactly what the model allows and be sound.
#pragma once

#include "isam_stress_model.h"
#include "isam_stress_worker.h"
#include "tools/isamcheck/isam_check.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace isamtest {

struct StressConfig {
    unsigned seed = 1;
    int calls = 1000;      // engine calls the run makes
    bool durable = true;   // power-loss durability (the default) or none (ORV_ISAM_SYNC=0)
    int length = 6000;     // record length: large records take the journal's ring round quickly
    bool kills = true;     // processes are killed inside calls and between them
    bool ioFaults = true;  // writes, syncs and reads fail by seeded patterns
    bool trace = false;    // print every call as it is made
};

struct StressOutcome {
    bool passed = false;
    std::string report;  // on failure: seed, step, what went wrong and the calls before it
    int calls = 0, kills = 0, cutOff = 0, faulted = 0, ioErrors = 0, held = 0, waited = 0, lockedOut = 0;
    std::string Summary() const {
        return std::to_string(calls) + " calls, " + std::to_string(kills) + " kills (" + std::to_string(cutOff) +
               " changes cut off), " + std::to_string(faulted) + " calls with failing I/O (" +
               std::to_string(ioErrors) + " I/O errors), " + std::to_string(held) + " write locks held past a call, " +
               std::to_string(waited) + " calls waiting on a stopped or holding process, " + std::to_string(lockedOut) +
               " file-locked refusals";
    }
};

class SharedStress {
public:
    SharedStress(std::string folder, const StressConfig& config)
        : config_(config), path_(folder + "/SHARED"), random_(config.seed) {}

    StressOutcome Run() {
        setenv("ORV_ISAM_SYNC", config_.durable ? "1" : "0", 1);
        Build();
        for (Slot& slot : slots_) Replace(slot);
        while (Ok() && workload_ < config_.calls) {
            Step();
            if (Ok() && workload_ >= nextVerify_ && holder_ < 0) {
                Verify();
                nextVerify_ = workload_ + VerifyEvery;
            }
        }
        if (Ok()) Finish();
        for (Slot& slot : slots_) slot.worker.reset();
        if (probe_ >= 0) rt::FileClose(probe_);
        unsetenv("ORV_ISAM_SYNC");
        outcome_.passed = Ok();
        return outcome_;
    }

private:
    static constexpr int Processes = 3;
    static constexpr int ShortWaitMs = 20;    // a lock held by a process between calls stays held
    static constexpr int LongWaitMs = 10000;  // the holder is let go or killed within it
    static constexpr int VerifyEvery = 150;
    static constexpr uint64_t OpRange = 0x20000000;

    enum class Kind { Open, Close, Write, Rewrite, Delete, Read, Start, Next };
    struct Call {
        Kind kind;
        int32_t key = 0;
        uint32_t version = 0;
        bool lock = false;
    };
    struct Slot {
        std::unique_ptr<StressWorker> worker;
        std::string name;
        bool open = false;
        int faultCalls = 0;  // calls left with failing I/O
        std::set<int32_t> locks, maybeLocks;
        bool cursor = false;
        int32_t cursorKey = 0;
        Call pending{Kind::Open};
        int number = 0;  // of the call pending
        bool heldBefore = false;
    };

    bool Ok() const { return outcome_.report.empty(); }
    bool Chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    void Fail(const std::string& what) {
        if (!Ok()) return;
        outcome_.report = "seed " + std::to_string(config_.seed) + (config_.durable ? " (durable" : " (unsynced") +
                          ", record length " + std::to_string(config_.length) + "), call " +
                          std::to_string(outcome_.calls) + " (" + std::to_string(workload_) + " of the " +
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

    void Build() {
        const iskeyspec byKey = StressByKey(), byCategory = StressByCategory();
        int h = isbuild(path_.c_str(), config_.length, &byKey, ISM_INOUT | ISM_MANLOCK);
        if (h < 0 || isaddindex(h, &byCategory) != 0 || isclose(h) != 0) return Fail("the file cannot be built");
        probe_ = rt::FileOpen(path_ + ".lck", rt::OF_READWRITE);
        if (probe_ < 0) Fail("the lock file cannot be opened");
    }

    // Whether a process holds the file's operation lock: between calls, only one whose
    // change is reported done and not yet in the files does.
    bool Held() { return probe_ >= 0 && rt::RangeHeldByOther(probe_, OpRange, OpRange); }

    void Replace(Slot& slot) {
        slot.worker = std::make_unique<StressWorker>(path_, config_.length);
        slot.name = "p" + std::to_string(++processes_);
        slot.open = false;
        slot.faultCalls = 0;
        slot.locks.clear();
        slot.maybeLocks.clear();
        slot.cursor = false;
    }

    int Other(int s) { return (s + 1 + Pick(Processes - 1)) % Processes; }

    // Calls.

    std::string Text(const Call& c) const {
        switch (c.kind) {
        case Kind::Open: return "open";
        case Kind::Close: return "close";
        case Kind::Write: return "write " + std::to_string(c.key) + " " + std::to_string(c.version);
        case Kind::Rewrite: return "rewrite " + std::to_string(c.key) + " " + std::to_string(c.version);
        case Kind::Delete: return "delete " + std::to_string(c.key);
        case Kind::Read: return "read " + std::to_string(c.key) + (c.lock ? " 1" : " 0");
        case Kind::Start: return "start " + std::to_string(c.key);
        case Kind::Next: return "next";
        }
        return "";
    }

    // Sends the call; false when there is nothing to call it on.
    bool Begin(int s, const Call& call, int waitMs) {
        Slot& slot = slots_[s];
        if (!Ok() || (call.kind == Kind::Open) == slot.open) return false;
        slot.pending = call;
        slot.heldBefore = Held();
        slot.number = ++outcome_.calls;
        if (!verifying_) ++workload_;
        if (slot.faultCalls > 0) ++outcome_.faulted;
        if (call.kind != Kind::Start && call.kind != Kind::Next) slot.cursor = false;
        if (!slot.worker->Send(Text(call) + " " + std::to_string(waitMs))) Judge(s, {});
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

    void Run(int s, const Call& call) {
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

    void Ensure(int s) { Run(s, {Kind::Open}); }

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
    void WhileWaiting(int t, const Call& call, const std::function<void()>& act, int s) {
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
        int percent = std::vector<int>{30, 50, 70, 100}[Pick(4)];
        // Reads fail too at times: a completion reads the ring before it writes.
        int kinds = config_.durable ? std::vector<int>{2, 6, 6, 4, 7}[Pick(5)] : std::vector<int>{2, 2, 3}[Pick(3)];
        int error = Chance(50) ? EIO : ENOSPC;
        unsigned seed = static_cast<unsigned>(random_());
        slots_[s].worker->Send("faults " + std::to_string(seed) + " " + std::to_string(percent) + " " +
                               std::to_string(kinds) + " " + std::to_string(error));
        slots_[s].faultCalls = calls;
        Note(slots_[s].name + " fails " + std::to_string(percent) + "% of its" + (kinds & 1 ? " reads" : "") +
             (kinds & 2 ? " writes" : "") + (kinds & 4 ? " syncs" : "") + " with " + (error == EIO ? "EIO" : "ENOSPC") +
             " for " + std::to_string(calls) + " calls");
    }

    // The model's side of an answer (an empty reply: the process died inside the call).
    void Judge(int s, const StressWorker::Reply& reply) {
        Slot& slot = slots_[s];
        const Call& c = slot.pending;
        if (s == stopped_) stopped_ = -1;
        std::string line = "#" + std::to_string(slot.number) + " " + slot.name + " " + Text(c) + " -> ";
        if (reply.status == StressWorker::Status::Dead) {
            bool crashed = slot.worker->crashed();
            Note(line + (crashed ? "ended by itself" : "killed inside the call"));
            if (crashed) return Fail(slot.name + " ended by itself inside its call");
            ++outcome_.kills;
            if (c.kind == Kind::Write || c.kind == Kind::Rewrite || c.kind == Kind::Delete) {
                ++outcome_.cutOff;
                model_.CutOff(c.key, ChangeOf(c.kind), c.version, slot.name);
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
        Check(s, reply);
        if (slot.faultCalls > 0 && --slot.faultCalls == 0) slot.worker->Send("faults 0 0 0 0");
        UpdateHolder(s);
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

    static StressModel::Change ChangeOf(Kind kind) {
        return kind == Kind::Write     ? StressModel::Change::Write
               : kind == Kind::Rewrite ? StressModel::Change::Rewrite
                                       : StressModel::Change::Delete;
    }

    // Whether another live process holds (surely, or perhaps) the record lock of key.
    bool LockedByOther(int s, int32_t key, bool surely) const {
        for (int t = 0; t < Processes; ++t) {
            if (t == s) continue;
            if (slots_[t].locks.count(key) || (!surely && slots_[t].maybeLocks.count(key))) return true;
        }
        return false;
    }

    void Expect(const std::string& fault) {
        if (!fault.empty()) Fail(fault);
    }

    // Every key the model has between low and high (both exclusive) was not there.
    void NoneBetween(int s, int64_t low, int64_t high) {
        for (int32_t key : model_.Keys(low + 1, high)) Expect(model_.Saw(key, StressModel::Absent, slots_[s].name));
    }

    void Check(int s, const StressWorker::Reply& r) {
        Slot& slot = slots_[s];
        const Call& c = slot.pending;
        const std::string& who = slot.name;
        if (c.kind == Kind::Open) slot.open = r.result == 0;
        if (c.kind == Kind::Close) {
            slot.open = false;
            slot.locks.clear();
            slot.maybeLocks.clear();
        }
        if (c.kind == Kind::Delete && r.result != 0 && slot.locks.erase(c.key)) slot.maybeLocks.insert(c.key);
        if (r.result != 0 && c.kind == Kind::Read && c.lock && r.error != ISE_LOCKED) slot.maybeLocks.insert(c.key);
        if (r.result != 0) slot.cursor = false;
        bool ioError = (r.error == EIO || r.error == ENOSPC) && r.detail != 0;
        if (r.result != 0 && ioError) {
            ++outcome_.ioErrors;
            if (slot.faultCalls == 0) Fail(who + " met an I/O error that no fault made");
            return;
        }
        if (r.result != 0 && r.error == ISE_FILELOCKED) {
            ++outcome_.lockedOut;
            if (!slot.heldBefore) Fail(who + " found the file locked while no process held it");
            return;
        }
        if (r.values.size() == 3) {
            if (r.values[2] != 1) return Fail(who + " read a torn record of key " + std::to_string(r.values[0]));
            if (c.kind == Kind::Read && r.values[0] != c.key)
                return Fail(who + " read key " + std::to_string(r.values[0]) + " for " + std::to_string(c.key));
        }
        auto unexpected = [&] { Fail(who + "'s " + Text(c) + " failed with error " + std::to_string(r.error)); };
        switch (c.kind) {
        case Kind::Open:
        case Kind::Close:
            if (r.result != 0) unexpected();
            return;
        case Kind::Write:
            if (r.result == 0) return Expect(model_.Acknowledged(c.key, ChangeOf(c.kind), c.version, who));
            if (r.error == ISE_DUPLICATE) return Expect(model_.Refused(c.key, ChangeOf(c.kind), who));
            return unexpected();
        case Kind::Rewrite:
        case Kind::Delete:
            if (r.result == 0 && LockedByOther(s, c.key, true))
                return Fail(who + " changed key " + std::to_string(c.key) + ", which another process holds locked");
            if (r.result == 0) {
                if (c.kind == Kind::Delete) {
                    slot.locks.erase(c.key);
                    slot.maybeLocks.erase(c.key);
                }
                return Expect(model_.Acknowledged(c.key, ChangeOf(c.kind), c.version, who));
            }
            if (r.error == ISE_NOTFOUND) return Expect(model_.Refused(c.key, ChangeOf(c.kind), who));
            if (r.error == ISE_LOCKED && !LockedByOther(s, c.key, false))
                return Fail(who + " found key " + std::to_string(c.key) + " locked while no other process holds it");
            if (r.error != ISE_LOCKED) unexpected();
            return;
        case Kind::Read:
            if (r.result == 0 || r.error == ISE_LOCKED) {
                if (r.values.size() != 3) return unexpected();
                bool refused = r.result != 0;
                if (refused && (!c.lock || !LockedByOther(s, c.key, false)))
                    return Fail(who + " was refused the lock of key " + std::to_string(c.key) +
                                ", which no other holds");
                if (c.lock && !refused && LockedByOther(s, c.key, true))
                    return Fail(who + " was given the lock of key " + std::to_string(c.key) + ", which another holds");
                if (c.lock && !refused) slot.locks.insert(c.key);
                return Expect(model_.Saw(c.key, static_cast<uint32_t>(r.values[1]), who));
            }
            if (r.error == ISE_NOTFOUND) return Expect(model_.Saw(c.key, StressModel::Absent, who));
            return unexpected();
        case Kind::Start:
        case Kind::Next: {
            int64_t low = c.kind == Kind::Start ? int64_t{c.key} - 1 : slot.cursorKey;
            if (r.result == 0 && r.values.size() == 3) {
                int32_t key = static_cast<int32_t>(r.values[0]);
                if (key <= low) return Fail(who + " stepped back to key " + std::to_string(key));
                NoneBetween(s, low, key);
                Expect(model_.Saw(key, static_cast<uint32_t>(r.values[1]), who));
                slot.cursor = true;
                slot.cursorKey = key;
                return;
            }
            bool end = c.kind == Kind::Start ? r.error == ISE_NOTFOUND : r.error == ISE_ENDFILE;
            if (!end) return unexpected();
            NoneBetween(s, low, int64_t{INT32_MAX} + 1);
            return;
        }
        }
    }

    // Keys.

    int32_t NewKey() {
        for (;;) {
            int32_t key = 1 + Pick(2000000);
            if (model_.Of(key).size() == 1 && model_.MayBeAbsent(key) && !used_.count(key)) {
                used_.insert(key);
                keys_.push_back(key);
                return key;
            }
        }
    }

    // Mostly a key that may be there; now and then one that is not.
    int32_t SomeKey() {
        std::vector<int32_t> present;
        for (int32_t key : keys_)
            if (model_.MayBePresent(key)) present.push_back(key);
        if (!present.empty() && Chance(85)) return present[static_cast<size_t>(Pick(static_cast<int>(present.size())))];
        if (!keys_.empty() && Chance(50)) return keys_[static_cast<size_t>(Pick(static_cast<int>(keys_.size())))];
        return 1 + Pick(2000000);
    }

    Call SomeChange() {
        int r = Pick(100);
        if (r < 45) return {Kind::Write, NewKey(), ++versions_};
        if (r < 50) return {Kind::Write, SomeKey(), ++versions_};
        if (r < 80) return {Kind::Rewrite, SomeKey(), ++versions_};
        return {Kind::Delete, SomeKey()};
    }

    Call SomeRead() { return {Kind::Read, SomeKey(), 0, Chance(25)}; }

    Call SomeCall() { return Chance(60) ? SomeChange() : SomeRead(); }

    // Episodes: a few calls that make one of the moments worth testing.

    void Step() {
        if (holder_ >= 0 && Chance(60)) return HeldEpisode(holder_);
        int s = Pick(Processes);
        int r = Pick(100);
        if (r < 88) Ensure(s);
        if (r < 34) {
            Run(s, SomeChange());
        } else if (r < 48) {
            Run(s, SomeRead());
        } else if (r < 58) {
            Run(s, slots_[s].cursor && Chance(80) ? Call{Kind::Next} : Call{Kind::Start, SomeKey() - Pick(3)});
        } else if (r < 72) {
            config_.ioFaults ? FaultEpisode(s) : Run(s, SomeChange());
        } else if (r < 88) {
            config_.kills ? KillEpisode(s) : Run(s, SomeChange());
        } else if (r < 95 || !config_.kills) {
            Run(s, {Kind::Close});
            Ensure(s);
        } else {
            KillBetweenCalls(s);
        }
    }

    // A process whose I/O fails makes a change; then, at times, another's change is cut
    // off inside its call before the first one closes.
    void FaultEpisode(int s) {
        if (!Ok() || !slots_[s].open) return;
        ArmFaults(s, 1 + Pick(4));
        Run(s, SomeChange());
        int t = Other(s);
        int r = Pick(100);
        if (!Ok()) return;
        if (r < 25 && config_.kills) {
            Ensure(t);
            int n = 1 + Pick(10);
            slots_[t].worker->Send("pause " + std::to_string(n));
            Note(slots_[t].name + " stops at its file operation " + std::to_string(n));
            Run(t, SomeChange());
            slots_[t].worker->Send("pause 0");
            Run(s, {Kind::Close});
        } else if (r < 45) {
            Run(s, {Kind::Close});
        } else if (r < 60 && config_.kills) {
            KillBetweenCalls(s);
        } else if (r < 80) {
            Ensure(t);
            Run(t, SomeRead());
        }
    }

    // A process stops inside a call at a chosen file operation; another may call meanwhile
    // and wait for it. The stopped one is killed (or let go on); then another process makes
    // one change and closes, or a new process opens the file first.
    void KillEpisode(int s) {
        int t = Other(s);
        Ensure(t);
        if (!Ok() || !slots_[s].open) return;
        int n = Chance(40) ? StressWorker::AtCommit : 1 + (Chance(70) ? Pick(8) : Pick(40));
        slots_[s].worker->Send("pause " + std::to_string(n));
        Note(slots_[s].name + " stops at " +
             (n == StressWorker::AtCommit ? "its change's commit point" : "its file operation " + std::to_string(n)));
        int r = Pick(100);
        Begin(s, r < 80 ? SomeChange() : r < 90 ? SomeRead() : Call{Kind::Close}, ShortWaitMs);
        if (Await(s) != StressWorker::Status::Paused) {
            slots_[s].worker->Send("pause 0");
            return;
        }
        if (Chance(35)) {
            bool kill = Chance(75);
            WhileWaiting(
                t, SomeCall(), [&] { kill ? KillStopped(s) : Go(s); }, s);
        } else {
            KillStopped(s);
        }
        if (!Ok() || slots_[s].open) return;
        r = Pick(100);
        if (r < 40) {
            // A delete makes a small journal record: it fits where a larger one did not.
            Run(t, Chance(60) ? Call{Kind::Delete, SomeKey()} : SomeChange());
            Run(t, {Kind::Close});
            Ensure(t);
            Run(t, SomeRead());
        } else if (r < 75) {
            Ensure(s);
            Run(s, SomeRead());
        }
    }

    // A process keeps the write lock past its call: others call, or wait for it while it
    // calls again, closes or dies.
    void HeldEpisode(int h) {
        int t = Other(h);
        int r = Pick(100);
        if (r < 20) {
            Ensure(t);
            Run(t, SomeCall());
        } else if (r < 55) {
            int action = Pick(100);
            Call call = action < 75 ? Call{Kind::Close} : SomeCall();
            bool kill = action < 50 && config_.kills;
            WhileWaiting(
                t, SomeCall(), [&] { kill ? KillBetweenCalls(h) : Run(h, call); }, h);
        } else if (r < 75) {
            Run(h, SomeCall());
        } else if (r < 85 || !config_.kills) {
            Run(h, {Kind::Close});
        } else {
            KillBetweenCalls(h);
            Ensure(t);
            Run(t, SomeCall());
        }
    }

    // A whole scan against the model, and the file's structure, while nobody holds it.
    void Verify() {
        verifying_ = true;
        int s = Pick(Processes);
        Ensure(s);
        Run(s, {Kind::Start, INT32_MIN});
        while (Ok() && slots_[s].cursor) Run(s, {Kind::Next});
        if (Ok()) CheckFile();
        verifying_ = false;
    }

    void CheckFile() {
        ForkedServer child = ForkServer([this](int, int answers) {
            rt::SetLockWaitLimitMs(ShortWaitMs);
            IsamCheckResult check = IsamCheckFile(path_);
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
        Note("check: " + text);
        if (text.rfind("1 ", 0) != 0) Fail("the file is not sound: " + text);
    }

    // Every process closes; the file opens and holds what the model allows.
    void Finish() {
        for (int s = 0; s < Processes && Ok(); ++s) {
            slots_[s].worker->Send("faults 0 0 0 0");
            slots_[s].faultCalls = 0;
            Run(s, {Kind::Close});
        }
        for (Slot& slot : slots_) slot.worker.reset();
        if (!Ok()) return;
        int h = isopen(path_.c_str(), ISM_INPUT | ISM_MANLOCK);
        if (h < 0) return Fail("the file does not open: error " + std::to_string(is_error));
        std::vector<uint8_t> record(static_cast<size_t>(config_.length));
        const iskeyspec byKey = StressByKey();
        std::map<int32_t, uint32_t> found;
        if (isstart(h, &byKey, 0, record.data(), ISR_FIRST) == 0) {
            while (isread(h, record.data(), ISR_NEXT) == 0) {
                if (!StressRecord::Whole(record)) Fail("a torn record in the file at the end");
                found[is_get_long(record.data())] = StressRecord::Version(record);
            }
        }
        isclose(h);
        for (const auto& [key, version] : found) Expect(model_.Saw(key, version, "the last opener"));
        for (int32_t key : model_.Keys(INT64_MIN, INT64_MAX))
            if (!found.count(key)) Expect(model_.Saw(key, StressModel::Absent, "the last opener"));
        if (Ok()) CheckFile();
    }

    StressConfig config_;
    std::string path_;
    std::mt19937 random_;
    StressOutcome outcome_;
    StressModel model_;
    Slot slots_[Processes];
    std::vector<std::string> history_;
    std::vector<int32_t> keys_;
    std::set<int32_t> used_;
    uint32_t versions_ = 0;
    int processes_ = 0;
    int probe_ = -1;
    int holder_ = -1;
    int stopped_ = -1;  // the process stopped inside its call
    int workload_ = 0;  // calls of the workload, the verifying scans not counted
    bool verifying_ = false;
    int nextVerify_ = VerifyEvery;
};

}  // namespace isamtest
