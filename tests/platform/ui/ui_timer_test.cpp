// Timers on the manual clock: order, Interval 0, restarts, ticks inside modal loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

// Drives timers by moving a manual clock and records when, or how often, they fire. SetUp starts
// the application and then puts the clock back to 0, so the times expected in the tests are
// absolute and do not depend on earlier tests. Most timers live on the stack without an owner; the
// ones made with new are freed through Free or by their owner.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureTestApplication();
        rt::UseManualClock(0);
    }
};

TEST_F(TimerTest, AdvancingFiresDueTimersInTimeOrder) {
    std::vector<std::string> log;
    TTimer a(nullptr);
    TTimer b(nullptr);
    a.SetInterval(30);
    b.SetInterval(20);
    a.OnTimer = [&](TObject*) { log.push_back("a@" + std::to_string(rt::NowMs())); };
    b.OnTimer = [&](TObject*) { log.push_back("b@" + std::to_string(rt::NowMs())); };
    rt::AdvanceClock(60);
    // Timer a is due at 30 and 60, b at 20, 40 and 60. Both are due at 60, where a comes first.
    EXPECT_EQ(log, (std::vector<std::string>{"b@20", "a@30", "b@40", "a@60", "b@60"}));
    EXPECT_EQ(rt::NowMs(), 60);
}

TEST_F(TimerTest, IntervalZeroAndDisabledTimersNeverFire) {
    int fired = 0;
    TTimer zero(nullptr);
    zero.SetInterval(0);
    zero.OnTimer = [&](TObject*) { ++fired; };
    TTimer off(nullptr);
    off.SetInterval(10);
    off.SetEnabled(false);
    off.OnTimer = [&](TObject*) { ++fired; };
    rt::AdvanceClock(10000);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(off.Enabled());
}

TEST_F(TimerTest, SettingEnabledOrIntervalRestartsTheCountdown) {
    std::vector<int64_t> at;
    TTimer t(nullptr);
    t.SetInterval(100);
    t.OnTimer = [&](TObject*) { at.push_back(rt::NowMs()); };
    rt::AdvanceClock(60);
    // The timer is already enabled, yet setting it again restarts the countdown at 60. The tick
    // moves from 100 to 160, so nothing has fired at 120.
    t.SetEnabled(true);
    rt::AdvanceClock(60);
    EXPECT_TRUE(at.empty());
    rt::AdvanceClock(40);
    t.SetInterval(100);
    rt::AdvanceClock(100);
    EXPECT_EQ(at, (std::vector<int64_t>{160, 260}));
}

TEST_F(TimerTest, TicksKeepFiringInsideAModalLoopOpenedByATick) {
    auto* dialog = new TForm(nullptr);
    TTimer engine(nullptr);
    engine.SetInterval(50);
    TTimer other(nullptr);
    other.SetInterval(70);
    int depth = 0;
    int maxDepth = 0;
    int engineTicks = 0;
    int otherTicks = 0;
    other.OnTimer = [&](TObject*) { ++otherTicks; };
    engine.OnTimer = [&](TObject*) {
        ++engineTicks;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // Only the first tick opens the dialog; otherwise each nested tick would open another.
        if (engineTicks == 1) dialog->ShowModal();
        --depth;
    };
    test::ModalHookScope hook([&](TForm& shown) {
        // This runs while the engine's first tick is still waiting in ShowModal, and moves the
        // clock from 50 to 250.
        AdvanceTimers(200);
        shown.SetModalResult(mrOk);
    });
    rt::AdvanceClock(50);
    // The first tick at 50 opened the dialog; inside it the clock reached 250.
    EXPECT_EQ(rt::NowMs(), 250);
    // The engine ticks at 50, 100, 150, 200 and 250, the other timer at 70, 140 and 210. The depth
    // reaches 2 because the nested ticks run one after another inside the first.
    EXPECT_EQ(engineTicks, 5);
    EXPECT_EQ(maxDepth, 2);
    EXPECT_EQ(otherTicks, 3);
    dialog->Free();
}

TEST_F(TimerTest, ATimerFreedByItsOwnTickStopsCleanly) {
    auto* doomed = new TTimer(nullptr);
    doomed->SetInterval(10);
    int fired = 0;
    doomed->OnTimer = [&](TObject*) {
        ++fired;
        // Free comes last because the handler belongs to the timer being freed, so no capture may
        // be used after it.
        doomed->Free();
    };
    TTimer survivor(nullptr);
    survivor.SetInterval(15);
    int survivorTicks = 0;
    survivor.OnTimer = [&](TObject*) { ++survivorTicks; };
    rt::AdvanceClock(45);
    EXPECT_EQ(fired, 1);
    // The survivor still ticks at 15, 30 and 45, although the other timer went at 10.
    EXPECT_EQ(survivorTicks, 3);
}

TEST_F(TimerTest, AnOwnedTimerGoesWithItsOwner) {
    auto* form = new TForm(nullptr);
    auto* timer = new TTimer(form);
    timer->SetInterval(10);
    int fired = 0;
    timer->OnTimer = [&](TObject*) { ++fired; };
    form->Free();
    rt::AdvanceClock(100);
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace ui
