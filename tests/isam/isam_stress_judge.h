// The model's side of an answer in the shared-file stress run: what the answer to a
// process's call may be, given what earlier calls were told and what the other processes
// hold locked; the answer then narrows the model and what the driver knows of the process.
#pragma once

#include "isam_stress_calls.h"

#include <cerrno>
#include <climits>
#include <span>
#include <string>

namespace isamtest {

// Judge settles bookkeeping first, then sifts out I/O errors and file-lock refusals, and only then
// asks the model. Check is given answers only: a death inside the call goes to the model's CutOff
// instead.
class StressJudge {
public:
    StressJudge(StressModel& model, StressOutcome& outcome) : model_(model), outcome_(outcome) {}

    // The answer r to the pending call of process s: the first fault it shows, or empty.
    std::string Check(std::span<StressProcess> all, int s, const StressWorker::Reply& r) {
        fault_.clear();
        // A view of the caller's slots, set afresh at each Check because LockedByOther reads the
        // other processes through it.
        all_ = all;
        StressProcess& slot = all[static_cast<size_t>(s)];
        Judge(slot, s, r);
        return fault_;
    }

private:
    using Kind = StressCall::Kind;

    void Fail(const std::string& what) {
        // The first fault is kept, since later ones in the same answer may only follow from it.
        if (fault_.empty()) fault_ = what;
    }

    void Expect(const std::string& fault) {
        if (!fault.empty()) Fail(fault);
    }

    // Whether another live process holds (surely, or perhaps) the record lock of key. One
    // stopped inside a call holds it perhaps where the call takes it (a locked read of key)
    // or lets go of it (a close, a delete of key).
    bool LockedByOther(int s, int32_t key, bool surely) const {
        for (int t = 0; t < static_cast<int>(all_.size()); ++t) {
            if (t == s) continue;
            const StressProcess& other = all_[static_cast<size_t>(t)];
            const StressCall& c = other.pending;
            bool takes = other.calling && c.kind == Kind::Read && c.lock && c.key == key;
            bool releases = other.calling && (c.kind == Kind::Close || (c.kind == Kind::Delete && c.key == key));
            bool held = other.locks.count(key) != 0;
            // A process stopped in its close while holding key 7 does not hold it surely, as the
            // lock may be gone, but line by line below it still counts as perhaps.
            if (held && !releases) return true;
            if (!surely && (held || takes || other.maybeLocks.count(key))) return true;
        }
        return false;
    }

    // Every key the model has between low and high (both exclusive) was not there.
    void NoneBetween(const std::string& who, int64_t low, int64_t high) {
        // Keys takes its low end inclusive, hence the 1 added: after key 4, an answer of 7 checks
        // 5 and 6. A key left at {none, v3} by a cut-off call is narrowed to {none}.
        for (int32_t key : model_.Keys(low + 1, high)) Expect(model_.Saw(key, StressModel::Absent, who));
    }

    void Judge(StressProcess& slot, int s, const StressWorker::Reply& r) {
        const StressCall& c = slot.pending;
        const std::string& who = slot.name;
        // A failed open leaves the slot closed, and Begin then sends nothing but another open.
        if (c.kind == Kind::Open) slot.open = r.result == 0;
        if (c.kind == Kind::Close) {
            slot.open = false;
            slot.locks.clear();
            slot.maybeLocks.clear();
        }
        // A delete that failed may have let go of the lock or not, so a sure lock becomes a
        // possible one. This must come before the I/O error return below, which such a delete may
        // take.
        if (c.kind == Kind::Delete && r.result != 0 && slot.locks.erase(c.key)) slot.maybeLocks.insert(c.key);
        // ISE_LOCKED shows the lock was not given; after any other error it may have been taken.
        if (r.result != 0 && c.kind == Kind::Read && c.lock && r.error != ISE_LOCKED) slot.maybeLocks.insert(c.key);
        if (r.result != 0) slot.cursor = false;
        bool ioError = (r.error == EIO || r.error == ENOSPC) && r.detail != 0;
        if (r.result != 0 && ioError) {
            ++outcome_.ioErrors;
            // The driver counts faultCalls down only after Check, so the last call with failing
            // I/O still has 1 here.
            if (slot.faultCalls == 0) Fail(who + " met an I/O error that no fault made");
            // The model is left untouched: the change must not have happened, and a later read
            // that sees it is a fault.
            return;
        }
        if (r.result != 0 && r.error == ISE_FILELOCKED) {
            ++outcome_.lockedOut;
            // heldBefore was sampled just before the call was sent.
            if (!slot.heldBefore) Fail(who + " found the file locked while no process held it");
            return;
        }
        // The three values are key, version and whether the record was whole; a locked read
        // refused with ISE_LOCKED brings them too.
        if (r.values.size() == 3) {
            if (r.values[2] != 1) return Fail(who + " read a torn record of key " + std::to_string(r.values[0]));
            if (c.kind == Kind::Read && r.values[0] != c.key)
                return Fail(who + " read key " + std::to_string(r.values[0]) + " for " + std::to_string(c.key));
        }
        auto unexpected = [&] { Fail(who + "'s " + c.Text() + " failed with error " + std::to_string(r.error)); };
        switch (c.kind) {
        case Kind::Open:
        case Kind::Close:
            if (r.result != 0) unexpected();
            return;
        case Kind::Write:
            if (r.result == 0) return Expect(model_.Acknowledged(c.key, c.Change(), c.version, who));
            // A duplicate proves the key present: {none, v3} becomes {v3}, while {none} alone is a
            // fault.
            if (r.error == ISE_DUPLICATE) return Expect(model_.Refused(c.key, c.Change(), who));
            return unexpected();
        case Kind::Rewrite:
        case Kind::Delete:
            // Only a sure lock makes success a fault; a refusal below is excused by a merely
            // possible one.
            if (r.result == 0 && LockedByOther(s, c.key, true))
                return Fail(who + " changed key " + std::to_string(c.key) + ", which another process holds locked");
            if (r.result == 0) {
                if (c.kind == Kind::Delete) {
                    slot.locks.erase(c.key);
                    slot.maybeLocks.erase(c.key);
                }
                return Expect(model_.Acknowledged(c.key, c.Change(), c.version, who));
            }
            if (r.error == ISE_NOTFOUND) return Expect(model_.Refused(c.key, c.Change(), who));
            if (r.error == ISE_LOCKED && !LockedByOther(s, c.key, false))
                return Fail(who + " found key " + std::to_string(c.key) + " locked while no other process holds it");
            if (r.error != ISE_LOCKED) unexpected();
            return;
        case Kind::Read:
            if (r.result == 0 || r.error == ISE_LOCKED) {
                if (r.values.size() != 3) return unexpected();
                bool refused = r.result != 0;
                // A read that asked for no lock must never be refused for one.
                if (refused && (!c.lock || !LockedByOther(s, c.key, false)))
                    return Fail(who + " was refused the lock of key " + std::to_string(c.key) +
                                ", which no other holds");
                if (c.lock && !refused && LockedByOther(s, c.key, true))
                    return Fail(who + " was given the lock of key " + std::to_string(c.key) + ", which another holds");
                if (c.lock && !refused) slot.locks.insert(c.key);
                // Even a refused read showed a version, so it narrows the model as well.
                return Expect(model_.Saw(c.key, static_cast<uint32_t>(r.values[1]), who));
            }
            if (r.error == ISE_NOTFOUND) return Expect(model_.Saw(c.key, StressModel::Absent, who));
            return unexpected();
        case Kind::Start:
        case Kind::Next: {
            // Start may land on its own key, so low is one less: start 5 accepts 5 and rejects 4.
            // In 64 bits the smallest key does not overflow.
            int64_t low = c.kind == Kind::Start ? int64_t{c.key} - 1 : slot.cursorKey;
            if (r.result == 0 && r.values.size() == 3) {
                int32_t key = static_cast<int32_t>(r.values[0]);
                if (key <= low) return Fail(who + " stepped back to key " + std::to_string(key));
                NoneBetween(who, low, key);
                Expect(model_.Saw(key, static_cast<uint32_t>(r.values[1]), who));
                slot.cursor = true;
                slot.cursorKey = key;
                return;
            }
            bool end = c.kind == Kind::Start ? r.error == ISE_NOTFOUND : r.error == ISE_ENDFILE;
            if (!end) return unexpected();
            // Running off the end proves every key above low absent; the exclusive bound lies one
            // past INT32_MAX so that the largest key is checked too.
            NoneBetween(who, low, int64_t{INT32_MAX} + 1);
            return;
        }
        }
    }

    StressModel& model_;
    StressOutcome& outcome_;
    std::span<StressProcess> all_;
    std::string fault_;
};

}  // namespace isamtest
