// The one clock behind timers, GetTickCount and wall time. Tests switch it to a manual
// clock and move it by hand; the UI layer's timers fire as it advances.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace rt {

// Milliseconds on a monotonic scale.
int64_t NowMs();
// GetTickCount: NowMs truncated to 32 bits.
uint32_t GetTickCount();
// Seconds since 1970-01-01 (time()); under the manual clock, the manual wall start plus
// the manual milliseconds elapsed.
std::time_t WallTime();
// WallTime as the runtime's ctime text: "Thu Jan  1 00:00:00 2026\n", local time.
std::string LocalTimeText();

bool IsManualClock();
// Starts the manual clock at the given tick and wall time.
void UseManualClock(int64_t startMs = 0, std::time_t wallStart = 1767225600);
void UseSystemClock();
// Moves the manual clock forward. When an advancer is installed (the UI layer's timer
// service), it is handed the target time and steps the clock there itself, firing what
// falls due on the way; otherwise the clock is set to the target at once.
void AdvanceClock(int64_t ms);
// Sets the manual clock's time directly (used by the advancer while stepping).
void SetManualNow(int64_t nowMs);
void SetClockAdvancer(std::function<void(int64_t targetMs)> advancer);

// The runtime's 15-bit pseudo-random generator (RAND_MAX 32767), seedable, deterministic.
constexpr int RAND_MAX15 = 32767;
int Rand();
void SRand(unsigned seed);

}  // namespace rt
