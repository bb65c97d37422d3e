#include "platform/ui/timer.h"

#include <QTimer>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/timer_service.h"

namespace ui {

struct TimerServiceAccess {
    static int64_t Due(const TTimer* t) { return t->due_; }
    static uint64_t Order(const TTimer* t) { return t->order_; }
    static void Rearm(TTimer* t, int64_t now) {
        t->due_ = now + t->interval_;
        t->order_ = detail::NextTimerOrder();
    }
};

namespace detail {

namespace {

std::vector<TTimer*>& ManualTimers() {
    static std::vector<TTimer*> timers;
    return timers;
}

TTimer* NextDue(int64_t target) {
    TTimer* best = nullptr;
    for (TTimer* t : ManualTimers()) {
        int64_t due = TimerServiceAccess::Due(t);
        if (due > target) continue;
        if (best == nullptr || due < TimerServiceAccess::Due(best) ||
            (due == TimerServiceAccess::Due(best) && TimerServiceAccess::Order(t) < TimerServiceAccess::Order(best))) {
            best = t;
        }
    }
    return best;
}

}  // namespace

void AdvanceTo(int64_t target) {
    while (TTimer* timer = NextDue(target)) {
        int64_t due = TimerServiceAccess::Due(timer);
        if (due > rt::NowMs()) rt::SetManualNow(due);
        // The next tick counts from this one; a handler that advances the clock itself sees
        // this timer due again (re-entrantly, as window timers fire in nested loops).
        TimerServiceAccess::Rearm(timer, rt::NowMs());
        timer->Fire();
    }
    if (rt::NowMs() < target) rt::SetManualNow(target);
}

void InstallTimerService() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    rt::SetClockAdvancer(AdvanceTo);
}

void RegisterManualTimer(TTimer* timer) {
    auto& timers = ManualTimers();
    if (std::find(timers.begin(), timers.end(), timer) == timers.end()) timers.push_back(timer);
}

void UnregisterManualTimer(TTimer* timer) {
    auto& timers = ManualTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

uint64_t NextTimerOrder() {
    static uint64_t order = 0;
    return ++order;
}

}  // namespace detail

namespace {

// Qt counts in int milliseconds; a longer interval waits as long as Qt can.
int QtInterval(unsigned ms) { return static_cast<int>(std::min<unsigned>(ms, INT_MAX)); }

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    detail::InstallTimerService();
    Arm();
}

TTimer::~TTimer() {
    Disarm();
    if (qtimer_ != nullptr) {
        // The timer may be freed by its own tick, inside the Qt timer's signal.
        qtimer_->disconnect();
        qtimer_->deleteLater();
    }
}

void TTimer::SetInterval(unsigned ms) {
    interval_ = ms;
    Arm();
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Arm();
}

void TTimer::Disarm() {
    if (manualArmed_) detail::UnregisterManualTimer(this);
    manualArmed_ = false;
    if (qtimer_ != nullptr) qtimer_->stop();
}

void TTimer::Arm() {
    Disarm();
    if (!enabled_ || interval_ == 0) return;
    if (rt::IsManualClock()) {
        due_ = rt::NowMs() + interval_;
        order_ = detail::NextTimerOrder();
        manualArmed_ = true;
        detail::RegisterManualTimer(this);
        return;
    }
    if (qtimer_ == nullptr) {
        detail::EnsureQtApplication();
        qtimer_ = new QTimer();
        QObject::connect(qtimer_, &QTimer::timeout, [this] {
            // Restarting gives the tick a fresh Qt timer, so a modal loop opened by the
            // handler still gets this timer's next ticks.
            qtimer_->start(QtInterval(interval_));
            Fire();
        });
    }
    qtimer_->start(QtInterval(interval_));
}

void AdvanceTimers(int64_t ms) {
    if (!rt::IsManualClock() || ms <= 0) return;
    detail::InstallTimerService();
    detail::AdvanceTo(rt::NowMs() + ms);
}

void TTimer::Fire() {
    if (OnTimer) detail::Guarded([&] { OnTimer(this); });
}

}  // namespace ui
