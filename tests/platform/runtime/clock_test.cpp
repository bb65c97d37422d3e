/*
 * Checks the replaceable clock and the random generator. In manual mode time moves only through
 * AdvanceClock and SetManualNow, and an installed advancer is given the target so it can step
 * there itself. The clock and advancer are global, so each test sets its own start and TearDown
 * restores the system clock.
 */
#include "platform/runtime/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class RuntimeClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The advancers capture locals of their test by reference, so they must not outlive it.
        rt::SetClockAdvancer(nullptr);
        rt::UseSystemClock();
    }
};

TEST_F(RuntimeClockTest, ManualClockMovesOnlyWhenAdvanced) {
    rt::UseManualClock(1000, 1767225600);
    EXPECT_TRUE(rt::IsManualClock());
    EXPECT_EQ(rt::NowMs(), 1000);
    EXPECT_EQ(rt::GetTickCount(), 1000u);
    EXPECT_EQ(rt::WallTime(), 1767225600);
    rt::AdvanceClock(2500);
    EXPECT_EQ(rt::NowMs(), 3500);
    // 2500 ms add two whole seconds; the remaining half is dropped.
    EXPECT_EQ(rt::WallTime(), 1767225602);
    // A negative step is ignored: the clock does not run backwards.
    rt::AdvanceClock(-10);
    EXPECT_EQ(rt::NowMs(), 3500);
    rt::SetManualNow(4000);
    EXPECT_EQ(rt::NowMs(), 4000);

    rt::UseSystemClock();
    EXPECT_FALSE(rt::IsManualClock());
    int64_t before = rt::NowMs();
    EXPECT_GE(rt::NowMs(), before);
}

TEST_F(RuntimeClockTest, TickCountWrapsToThirtyTwoBits) {
    rt::UseManualClock(0xFFFFFFFFLL - 5);
    EXPECT_EQ(rt::GetTickCount(), 0xFFFFFFFAu);
    rt::AdvanceClock(10);
    // 0xFFFFFFFA + 10 is 0x100000004, whose low 32 bits are 4, while NowMs keeps the full value.
    EXPECT_EQ(rt::GetTickCount(), 4u);
    EXPECT_EQ(rt::NowMs(), 0x100000004LL);
}

TEST_F(RuntimeClockTest, AdvancerStepsTheClockToTheTarget) {
    rt::UseManualClock(0);
    std::vector<int64_t> seen;
    rt::SetClockAdvancer([&](int64_t target) {
        // Steps to 40 and 80; 120 would pass the target of 100.
        for (int64_t t = rt::NowMs() + 40; t <= target; t += 40) {
            rt::SetManualNow(t);
            seen.push_back(rt::NowMs());
        }
    });
    rt::AdvanceClock(100);
    EXPECT_EQ(seen, (std::vector<int64_t>{40, 80}));
    EXPECT_EQ(rt::NowMs(), 100);  // the advancer stopped short; the clock still gets there
}

TEST_F(RuntimeClockTest, AdvanceFromInsideTheAdvancerReachesTheAdvancerAgain) {
    // A timer handler running a modal loop advances the clock itself: its timers must fire.
    rt::UseManualClock(0);
    std::vector<int64_t> targets;
    rt::SetClockAdvancer([&](int64_t target) {
        targets.push_back(target);
        // Only the first call nests, otherwise the recursion would not end. The clock still reads
        // 0 here, so the inner target is 1000.
        if (targets.size() == 1) rt::AdvanceClock(1000);
        // Back in the outer call the target is 10 but the clock is at 1000; max keeps it from
        // being set back.
        rt::SetManualNow(std::max(rt::NowMs(), target));
    });
    rt::AdvanceClock(10);
    EXPECT_EQ(targets, (std::vector<int64_t>{10, 1000}));
    EXPECT_EQ(rt::NowMs(), 1000);
}

TEST_F(RuntimeClockTest, RandIsTheFifteenBitGenerator) {
    rt::SRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(rt::Rand(), value);
    rt::SRand(1);
    EXPECT_EQ(rt::Rand(), 41);
    rt::SRand(12345);
    for (int i = 0; i < 1000; ++i) {
        int value = rt::Rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, rt::RAND_MAX15);
    }
}

}  // namespace
