// The words of the shared-file stress run: how a run is set and what it counted, the calls
// the driver makes, and what the driver knows of each process between its calls.
#pragma once

#include "isam_stress_model.h"
#include "isam_stress_worker.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace isamtest {

struct StressConfig {
    unsigned seed = 1;
    int calls = 1000;        // engine calls the run makes
    bool durable = true;     // power-loss durability (the default) or none (ORV_ISAM_SYNC=0)
    int length = 6000;       // record length: large records take the journal's ring round quickly
    bool kills = true;       // processes are killed inside calls and between them
    bool ioFaults = true;    // writes, syncs and reads fail by seeded patterns
    bool trace = false;      // print every call as it is made
    bool snapshots = false;  // after every call, a copy of the files must open sound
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

struct StressCall {
    enum class Kind { Open, Close, Write, Rewrite, Delete, Read, Start, Next };
    Kind kind;
    int32_t key = 0;
    uint32_t version = 0;
    bool lock = false;

    bool Changes() const { return kind == Kind::Write || kind == Kind::Rewrite || kind == Kind::Delete; }
    StressModel::Change Change() const {
        return kind == Kind::Write     ? StressModel::Change::Write
               : kind == Kind::Rewrite ? StressModel::Change::Rewrite
                                       : StressModel::Change::Delete;
    }
    // As the worker takes it, and as the run's history shows it.
    std::string Text() const {
        switch (kind) {
        case Kind::Open: return "open";
        case Kind::Close: return "close";
        case Kind::Write: return "write " + std::to_string(key) + " " + std::to_string(version);
        case Kind::Rewrite: return "rewrite " + std::to_string(key) + " " + std::to_string(version);
        case Kind::Delete: return "delete " + std::to_string(key);
        case Kind::Read: return "read " + std::to_string(key) + (lock ? " 1" : " 0");
        case Kind::Start: return "start " + std::to_string(key);
        case Kind::Next: return "next";
        }
        return "";
    }
};

struct StressProcess {
    std::unique_ptr<StressWorker> worker;
    std::string name;
    bool open = false;
    int faultCalls = 0;  // calls left with failing I/O
    std::set<int32_t> locks, maybeLocks;
    bool cursor = false;
    int32_t cursorKey = 0;
    StressCall pending{StressCall::Kind::Open};
    bool calling = false;  // the pending call is under way: sent, not yet answered
    int number = 0;        // of the call pending
    bool heldBefore = false;
};

}  // namespace isamtest
