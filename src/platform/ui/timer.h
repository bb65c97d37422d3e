// Timers. Under the system clock a timer runs on Qt's event loop; under the manual clock
// (tests) rt::AdvanceClock fires the due timers in order. Interval 0 never fires; ticks
// never queue up; a tick can fire inside a modal loop opened by its own handler.
#pragma once

#include <cstdint>

#include "platform/ui/component.h"

class QTimer;

namespace ui {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    // Setting the interval or Enabled restarts the countdown.
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

    // The layer's own: one tick (the timer service calls it).
    void Fire();

private:
    friend struct TimerServiceAccess;
    void Arm();
    void Disarm();

    unsigned interval_ = 1000;
    bool enabled_ = true;
    bool manualArmed_ = false;
    int64_t due_ = 0;
    uint64_t order_ = 0;
    QTimer* qtimer_ = nullptr;
};

// Moves the manual clock forward by ms, firing each due timer at its time, exactly as
// rt::AdvanceClock does with the timer service installed, and also when called inside a
// tick (a modal form opened by a timer's handler), where a nested rt::AdvanceClock only
// sets the time.
void AdvanceTimers(int64_t ms);

}  // namespace ui
