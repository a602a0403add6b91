// Work off the game thread: results come back on it, in order, at the tick
// their work was given when results are awaited, and without the game thread
// waiting when they are not.
#include "eng/Background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

namespace bg = eng::background;

class BackgroundTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        bg::finish();
        bg::setAwaitResults(true);
        EngineTest::TearDown();
    }
};

TEST_F(BackgroundTest, AwaitedResultsComeInTheTickOfTheirWorkInOrderOnTheGameThread) {
    runScene();
    const std::thread::id game = std::this_thread::get_id();
    std::vector<std::string> seen;
    std::atomic<int> running = 0, overlapped = 0;
    for (int i = 0; i < 3; ++i)
        bg::run([&, i] {
            if (running.fetch_add(1) > 0) ++overlapped;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const bool offThread = std::this_thread::get_id() != game;
            running.fetch_sub(1);
            return bg::Result([&, i, offThread] {
                EXPECT_EQ(std::this_thread::get_id(), game);
                seen.push_back(std::to_string(i) + (offThread ? " off" : " on") + " tick " +
                               std::to_string(director().ticks()));
            });
        });
    EXPECT_TRUE(seen.empty()) << "nothing is handed over outside a tick";
    tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"0 off tick 1", "1 off tick 1", "2 off tick 1"}));
    EXPECT_EQ(overlapped, 0) << "one after another";
    EXPECT_EQ(bg::pending(), 0);
}

#if defined(__linux__)
// A worker that gave way runs only on cores nothing else wants.
bool gaveWay(int gamePriority) {
    return sched_getscheduler(0) == SCHED_IDLE ||
           getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) > gamePriority;
}

TEST_F(BackgroundTest, WorkNobodyWaitsForGivesWayToTheGameThread) {
    // In real time a work shares the cores with the game thread and the GL
    // driver's threads. Awaited, the game thread is blocked on it anyway, and
    // given way it could starve behind other programs.
    runScene();
    const int game = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited ? "awaited" : "real time");
        bg::setAwaitResults(awaited);
        bool gave = awaited;
        bg::run([&gave, game] {
            gave = gaveWay(game);
            return bg::Result();
        });
        bg::finish();
        EXPECT_EQ(gave, !awaited);
    }
    EXPECT_FALSE(gaveWay(game)) << "the game thread keeps its own priority";
}
#endif

TEST_F(BackgroundTest, InRealTimeTheGameThreadNeverWaitsForUnfinishedWork) {
    runScene();
    bg::setAwaitResults(false);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    int handed = 0;
    bg::run([open] {
        open.wait();
        return bg::Result([] {});
    });
    bg::run([&] { return bg::Result([&] { ++handed; }); });
    tick(30);  // would hang if a tick waited
    EXPECT_EQ(handed, 0) << "the second waits its turn behind the first";
    EXPECT_EQ(bg::pending(), 2);
    gate.set_value();
    bg::finish();
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(bg::pending(), 0);
}

TEST_F(BackgroundTest, WorkThatThrowsIsAnErrorLineNotACrash) {
    runScene();
    bg::run([]() -> bg::Result { throw std::runtime_error("no memory"); });
    tick();
    EXPECT_EQ(events.subjects(eng::EventKind::Error),
              std::vector<std::string>{"background work failed: no memory"});
}

TEST_F(BackgroundTest, AResetHandsOverWhatWasStillRunning) {
    runScene();
    bool handed = false;
    bg::setAwaitResults(false);
    bg::run([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return bg::Result([] {});
    });
    bg::run([&] { return bg::Result([&] { handed = true; }); });
    eng::Director::reset();
    EXPECT_TRUE(handed);
}

}  // namespace
