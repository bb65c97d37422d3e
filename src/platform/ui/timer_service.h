// Internal: the timers that count down on the manual clock, and the clock's advancer.
#pragma once

#include <cstdint>

namespace ui {

class TTimer;

namespace detail {

// Lets rt::AdvanceClock step the manual clock from timer to timer (idempotent).
void InstallTimerService();
void RegisterManualTimer(TTimer* timer);
void UnregisterManualTimer(TTimer* timer);
uint64_t NextTimerOrder();
// Steps the manual clock to each due timer up to the target and fires it; re-entrant.
void AdvanceTo(int64_t target);

}  // namespace detail
}  // namespace ui
