// The seeded choices of the shared-file stress run: the dice every choice is drawn from, and
// the keys and calls of its workload, picked with an eye on what the model allows.
#pragma once

#include "isam_stress_calls.h"

#include <random>
#include <set>
#include <vector>

namespace isamtest {

struct StressDice {
    explicit StressDice(unsigned seed) : random(seed) {}
    bool Chance(int percent) { return static_cast<int>(random() % 100) < percent; }
    int Pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    std::mt19937 random;
};

class StressWorkload {
public:
    StressWorkload(StressDice& dice, const StressModel& model) : dice_(dice), model_(model) {}

    // A key no call has used.
    int32_t NewKey() {
        for (;;) {
            int32_t key = 1 + dice_.Pick(2000000);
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
        if (!present.empty() && dice_.Chance(85))
            return present[static_cast<size_t>(dice_.Pick(static_cast<int>(present.size())))];
        if (!keys_.empty() && dice_.Chance(50))
            return keys_[static_cast<size_t>(dice_.Pick(static_cast<int>(keys_.size())))];
        return 1 + dice_.Pick(2000000);
    }

    StressCall SomeChange() {
        using Kind = StressCall::Kind;
        int r = dice_.Pick(100);
        if (r < 45) return {Kind::Write, NewKey(), ++versions_};
        if (r < 50) return {Kind::Write, SomeKey(), ++versions_};
        if (r < 80) return {Kind::Rewrite, SomeKey(), ++versions_};
        return {Kind::Delete, SomeKey()};
    }

    StressCall SomeRead() { return {StressCall::Kind::Read, SomeKey(), 0, dice_.Chance(25)}; }

    StressCall SomeCall() { return dice_.Chance(60) ? SomeChange() : SomeRead(); }

private:
    StressDice& dice_;
    const StressModel& model_;
    std::vector<int32_t> keys_;
    std::set<int32_t> used_;
    uint32_t versions_ = 0;
};

}  // namespace isamtest
