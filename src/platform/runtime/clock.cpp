/*
 * Supplies the program's time and random numbers from one shared state. The clock is either the
 * system's or a manual one that moves when told to; under the manual clock, wall time is derived
 * from the same counter, so both advance together.
 */
#include "platform/runtime/clock.h"

#include <chrono>
#include <string>

namespace rt {

namespace {

struct ClockState {
    bool manual = false;
    int64_t manualNow = 0;
    int64_t manualStart = 0;
    std::time_t wallStart = 0;
    std::function<void(int64_t)> advancer;
    unsigned randState = 1;
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

int64_t NowMs() {
    const ClockState& s = State();
    if (s.manual) return s.manualNow;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction of two ticks still gives the
// right interval across one wrap.
uint32_t GetTickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(NowMs())); }

std::time_t WallTime() {
    const ClockState& s = State();
    if (!s.manual) return std::time(nullptr);
    // Counts whole seconds since the start: from 5000 to 7500 ms adds 2.
    return s.wallStart + static_cast<std::time_t>((s.manualNow - s.manualStart) / 1000);
}

std::string LocalTimeText() {
    const std::time_t now = WallTime();
    char text[32] = {};
    if (ctime_r(&now, text) == nullptr) return "";
    // ctime_r ends its text with a newline, which is kept.
    return text;
}

bool IsManualClock() { return State().manual; }

void UseManualClock(int64_t startMs, std::time_t wallStart) {
    ClockState& s = State();
    s.manual = true;
    s.manualNow = startMs;
    s.manualStart = startMs;
    s.wallStart = wallStart;
}

void UseSystemClock() { State().manual = false; }

void AdvanceClock(int64_t ms) {
    ClockState& s = State();
    if (!s.manual || ms <= 0) return;
    // Fixed before the advancer runs, since that may move manualNow itself.
    int64_t target = s.manualNow + ms;
    // The advancer is re-entrant: a handler it fires may run a modal loop that advances again.
    if (s.advancer) s.advancer(target);
    // Whatever the advancer did, the clock ends at the target, never behind it.
    if (s.manualNow < target) s.manualNow = target;
}

void SetManualNow(int64_t nowMs) {
    ClockState& s = State();
    if (s.manual) s.manualNow = nowMs;
}

void SetClockAdvancer(std::function<void(int64_t targetMs)> advancer) { State().advancer = std::move(advancer); }

int Rand() {
    unsigned& seed = State().randState;
    // Unsigned arithmetic wraps by design; seed 1 becomes 2745024, whose upper half yields 41.
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
}

void SRand(unsigned seed) { State().randState = seed; }

}  // namespace rt
