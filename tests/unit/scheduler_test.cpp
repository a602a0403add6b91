/*
 * Runs repeating member callbacks through the engine's clock and counts how often they fire. A
 * test puts a ticking node in the running scene, schedules it, advances time with tick() and
 * compares the counters. The expected numbers rest on 60 ticks making one second.
 */
#include <gtest/gtest.h>

#include "EngineTest.h"

using namespace eng;

namespace {
struct Ticker : Node {
    static Ticker* make() {
        auto* t = new Ticker;
        t->autorelease();
        return t;
    }
    void onTick(float dt) {
        ++calls;
        lastDt = dt;
        if (stopAfter && calls == stopAfter) unschedule(&Ticker::onTick);
        // Comes last because removal may destroy this node, after which no member may be touched.
        if (removeSelfAfter && calls == removeSelfAfter) removeFromParent(true);
    }
    void other(float) { ++otherCalls; }
    int calls = 0, otherCalls = 0, stopAfter = 0, removeSelfAfter = 0;
    float lastDt = 0;
};
using SchedulerTest = testing_support::EngineTest;
}  // namespace

TEST_F(SchedulerTest, FirstCallOneIntervalLaterThenEveryInterval) {
    Scene* s = runScene();
    auto* t = Ticker::make();
    s->addChild(t);
    t->schedule(&Ticker::onTick, 0.5f);
    tick(29);
    EXPECT_EQ(t->calls, 0);
    tick();
    EXPECT_EQ(t->calls, 1);
    EXPECT_FLOAT_EQ(t->lastDt, 0.5f);
    tick(90);
    EXPECT_EQ(t->calls, 4);
}

TEST_F(SchedulerTest, ZeroIntervalEveryTickAndShortIntervalsCatchUp) {
    Scene* s = runScene();
    auto* every = Ticker::make();
    auto* fast = Ticker::make();
    s->addChild(every);
    s->addChild(fast);
    every->schedule(&Ticker::onTick, 0);
    fast->schedule(&Ticker::onTick, 0.005f);
    tick(60);
    EXPECT_EQ(every->calls, 60);
    // One second holds 200 intervals of 0.005 s, so a single tick must make three or four calls.
    EXPECT_EQ(fast->calls, 200);
}

TEST_F(SchedulerTest, UnscheduleFromInsideAndRescheduleChangesInterval) {
    Scene* s = runScene();
    auto* t = Ticker::make();
    s->addChild(t);
    t->stopAfter = 2;
    t->schedule(&Ticker::onTick, 0.1f);
    t->schedule(&Ticker::other, 1.0f);
    t->schedule(&Ticker::other, 0.25f);  // same member: new interval
    tick(60);
    EXPECT_EQ(t->calls, 2);
    // One second at 0.25 s gives 4 calls; had the 1.0 s entry stayed as well, there would be 5.
    EXPECT_EQ(t->otherCalls, 4);
}

TEST_F(SchedulerTest, DiesWithItsNodeAndWaitsWhileNotRunning) {
    Scene* s = runScene();
    auto* gone = Ticker::make();
    s->addChild(gone);
    gone->removeSelfAfter = 1;
    gone->schedule(&Ticker::onTick, 0);
    auto* loose = Ticker::make();
    loose->retain();
    loose->schedule(&Ticker::onTick, 0);
    tick(5);
    EXPECT_EQ(loose->calls, 0);
    EXPECT_EQ(director().scheduler().count(), 1u);
    s->addChild(loose);
    tick(2);
    // The five ticks spent outside the scene are not made up for: two ticks, two calls.
    EXPECT_EQ(loose->calls, 2);
    loose->removeFromParent(true);
    loose->release();
    tick();
    EXPECT_EQ(director().scheduler().count(), 0u);
}
