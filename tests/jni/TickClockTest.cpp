#include "lunetta/TickClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using lunetta::host::TickClock;

constexpr std::int64_t kMs = 1'000'000;

int runFor(TickClock& clock, int loops, std::int64_t nanosEach) {
    int ticks = 0;
    for (int i = 0; i < loops; ++i)
        ticks += clock.advance(nanosEach);
    return ticks;
}

TEST(TickClock, HandsOutExactlyTheTicksThatHavePassed) {
    struct Case {
        int loops;
        std::int64_t nanosEach;
        int ticks;
    };
    const Case cases[] = {
        // 60 Hz vsync, a hair slow or fast: floor(T x 60), no drift either way.
        {60, 16'666'667, 60},
        {60, 16'666'666, 59},
        {6000, 16'666'667, 6000},
        {6000, 16'666'666, 5999},
        // 144 Hz: about 0.42 ticks a loop.
        {144, 6'944'445, 60},
        // A slow machine at 30 frames a second: two ticks a loop.
        {30, 33'333'334, 60},
        {1, 16 * kMs, 0},
        {1, 0, 0},
    };
    for (const Case& c : cases) {
        TickClock clock;
        EXPECT_EQ(runFor(clock, c.loops, c.nanosEach), c.ticks)
            << c.loops << " x " << c.nanosEach << " ns";
    }
}

TEST(TickClock, KeepsTheFractionOfATickBetweenAdvances) {
    TickClock clock;
    EXPECT_EQ(clock.advance(10 * kMs), 0);
    EXPECT_EQ(clock.advance(6 * kMs), 0);
    EXPECT_EQ(clock.advance(1 * kMs), 1);   // 17 ms in all
    EXPECT_EQ(clock.advance(16 * kMs), 0);  // 33 ms: 1.98 ticks
    EXPECT_EQ(clock.advance(1 * kMs), 1);   // 34 ms: 2.04 ticks
}

TEST(TickClock, AStallRunsAtMostTheCapAndDropsTheBacklog) {
    TickClock clock(60, 5);
    EXPECT_EQ(clock.advance(2'000 * kMs), 5);  // two seconds stuck
    EXPECT_EQ(clock.advance(0), 0);            // nothing left owed
    EXPECT_EQ(clock.advance(16'666'667), 1);   // and on at the normal pace
    EXPECT_EQ(clock.advance(INT64_MAX), 5);    // no overflow on absurd gaps
    // Exactly the cap is not a stall.
    TickClock exact(60, 5);
    EXPECT_EQ(exact.advance(5 * 16'666'667), 5);
    EXPECT_EQ(exact.advance(16'666'667), 1);
}

TEST(TickClock, BackwardsTimeAndResetOweNothing) {
    TickClock clock;
    EXPECT_EQ(clock.advance(-50 * kMs), 0);
    EXPECT_EQ(clock.advance(10 * kMs), 0);
    clock.reset();
    EXPECT_EQ(clock.advance(10 * kMs), 0);  // the 10 ms before the reset are gone
    EXPECT_EQ(clock.advance(7 * kMs), 1);
}

TEST(TickClock, WaitingAsLongAsItSaysMakesTheNextTickDue) {
    TickClock clock;
    EXPECT_EQ(clock.nanosUntilNextTick(), 16'666'667);
    clock.advance(10 * kMs);
    const std::int64_t wait = clock.nanosUntilNextTick();
    EXPECT_EQ(wait, 6'666'667);
    TickClock copy = clock;
    EXPECT_EQ(copy.advance(wait - 1), 0);
    EXPECT_EQ(clock.advance(wait), 1);
}

}  // namespace
