/*
 * Queues touches and back-key presses with the director, ticks, and compares as text what the
 * recording layers heard. Each layer appends its callbacks to one log shared by the fixture, so
 * the order of lines shows the order of delivery between layers as well as within one. Layers are
 * attached to the running scene and registered before the input is delivered, and the log is read
 * after a tick. tap() and pressBack() need no tick() of their own here, and cancelAll() is heard
 * at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "eng/Scene.h"
#include "eng/Touch.h"

using namespace eng;
using testing_support::EngineTest;

namespace {

// Records every call it gets as "<name> <what> <x>,<y>".
struct Recorder : Layer {
    // The recorder comes back autoreleased, so whoever wants to keep it gives it to a parent, as
    // layer() does with the scene.
    static Recorder* make(std::vector<std::string>* log, const char* name) {
        auto* r = new Recorder;
        r->init();
        r->log = log;
        r->name = name;
        r->autorelease();
        return r;
    }
    void note(const char* what, const Touch* t) {
        const Point p = t->location();
        // The casts drop fractions, so expected lines hold whole numbers: a point at 384.0, 768.0
        // is logged as "384,768".
        log->push_back(name + " " + what + " " + std::to_string(static_cast<int>(p.x)) + "," +
                       std::to_string(static_cast<int>(p.y)));
    }
    // The return value is the claim: a recorder that answers false still logs the begin but hears
    // no moves or end of that touch.
    bool onTouchBegan(Touch* t) override {
        note("began", t);
        return claims;
    }
    void onTouchMoved(Touch* t) override { note("moved", t); }
    void onTouchEnded(Touch* t) override { note("ended", t); }
    void onTouchCancelled(Touch* t) override { note("cancelled", t); }
    // The set callbacks log one line per call, taken from the first touch of the set, so several
    // touches delivered together would still leave a single line.
    void onTouchesBegan(const TouchSet& s) override { note("all-began", s.front()); }
    void onTouchesMoved(const TouchSet& s) override { note("all-moved", s.front()); }
    void onTouchesEnded(const TouchSet& s) override { note("all-ended", s.front()); }
    void onTouchesCancelled(const TouchSet& s) override { note("all-cancelled", s.front()); }
    void onBackKey() override { log->push_back(name + " back"); }
    // Borrowed from the fixture and used without a check, so it must be set before the first event
    // arrives.
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool claims = true;
};

class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        // The base fixture is set up first because runScene() relies on it.
        EngineTest::SetUp();
        scene = runScene();
    }
    Recorder* layer(const char* name) {
        Recorder* r = Recorder::make(&log, name);
        scene->addChild(r);
        return r;
    }
    // Not owned. A test that resets the director must assign a new scene here before it calls
    // layer() again.
    Scene* scene = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TouchTest, AllAtOnceGetsDesignPointsWithYUpUnderExactFit) {
    // The frame is stretched onto a 768 x 1024 design: x 540 of 1080 is half the width, 384, and y
    // 480 of 1920 from the top is three quarters up from the bottom, 768.
    director().setFrameSize({1080, 1920});
    layer("a")->setTouchEnabled(true);
    const TouchPoint down{7, 540, 480};  // view pixels, y down
    director().handleTouches(TouchPhase::Began, &down, 1);
    EXPECT_TRUE(log.empty());  // delivered at the next tick
    tick();
    touch(TouchPhase::Moved, {100, 200}, 7);
    touch(TouchPhase::Ended, {110, 210}, 7);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a all-began 384,768", "a all-moved 100,200",
                                             "a all-ended 110,210"}));
}

TEST_F(TouchTest, OneByOneInPriorityOrderWithClaimsAndSwallowing) {
    struct Case {
        const char* what;
        bool firstClaims, firstSwallows;
        std::vector<std::string> want;
    } cases[] = {
        {"claimed, not swallowed: everyone sees it",
         true,
         false,
         {"first began 10,10", "second began 10,10", "all all-began 10,10", "first moved 20,20",
          "second moved 20,20", "all all-moved 20,20", "first ended 20,20", "second ended 20,20",
          "all all-ended 20,20"}},
        {"declined: no moves for the first",
         false,
         false,
         {"first began 10,10", "second began 10,10", "all all-began 10,10", "second moved 20,20",
          "all all-moved 20,20", "second ended 20,20", "all all-ended 20,20"}},
        {"swallowed: the touch is the first's alone",
         true,
         true,
         {"first began 10,10", "first moved 20,20", "first ended 20,20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a new director, so claims and registrations of the previous case
        // cannot reach this one. The scene pointer is renewed before layer() uses it.
        Director::reset();
        scene = runScene();
        log.clear();
        layer("all")->setTouchEnabled(true);
        Recorder* second = layer("second");
        second->registerOneByOne(0, false);
        Recorder* first = layer("first");  // added last, but the lower priority goes first
        first->claims = c.firstClaims;
        first->registerOneByOne(-128, c.firstSwallows);
        touch(TouchPhase::Began, {10, 10});
        tick();
        touch(TouchPhase::Moved, {20, 20});
        touch(TouchPhase::Ended, {20, 20});
        tick();
        EXPECT_EQ(log, c.want);
    }
}

TEST_F(TouchTest, ReplacedSceneHearsNothingMore) {
    Recorder* old = layer("old");
    old->setTouchEnabled(true);
    old->registerOneByOne(0, false);
    old->setKeypadEnabled(true);
    touch(TouchPhase::Began, {10, 10});
    tick();
    Scene* next = Scene::create();
    Recorder* fresh = Recorder::make(&log, "new");
    fresh->setTouchEnabled(true);
    fresh->setKeypadEnabled(true);
    next->addChild(fresh);
    director().replaceScene(next);
    tick();
    // Drops what the old layer logged up to and during the switch, so the checks below see only
    // later input.
    log.clear();
    touch(TouchPhase::Ended, {10, 10});  // the old scene claimed it; it is gone now
    pressBack();
    EXPECT_EQ(log, (std::vector<std::string>{"new back"}));
    tap({5, 5});
    EXPECT_EQ(log,
              (std::vector<std::string>{"new back", "new all-began 5,5", "new all-ended 5,5"}));
}

TEST_F(TouchTest, SceneReplacedFromInsideATouchHandler) {
    struct Leaving : Recorder {
        // Logs before asking for the switch. The layer belongs to the scene being replaced, so it
        // has to outlive its own callback even though its scene is on the way out.
        void onTouchesBegan(const TouchSet& s) override {
            Recorder::onTouchesBegan(s);
            Director::instance().replaceScene(Scene::create());
        }
    };
    auto* l = new Leaving;
    l->init();
    l->log = &log;
    l->name = "leaving";
    scene->addChild(l);
    // The scene holds the layer now. Without this release the creator's reference would keep the
    // layer alive after its scene.
    l->release();
    l->setTouchEnabled(true);
    // Watches the scene without keeping it alive. A null pointer after the tap shows that the
    // replaced scene was really freed, and the log shows that the end of the tap reached nobody.
    WeakRef<Scene> weak(scene);
    tap({1, 1});
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"leaving all-began 1,1"}));
}

TEST_F(TouchTest, BadTouchesAreHarmless) {
    layer("a")->setTouchEnabled(true);
    touch(TouchPhase::Ended, {1, 1}, 42);  // an end without a begin
    touch(TouchPhase::Moved, {1, 1}, 43);  // an unknown id
    tick();
    EXPECT_TRUE(log.empty());
    std::vector<TouchPoint> crowd;
    for (int i = 0; i < 5000; ++i)
        crowd.push_back({i, 1, 1});
    // 5000 distinct ids are sent, twice over, yet the count of active touches must stop at the
    // limit. The cancel then names all 5000, including those that were turned away, and must bring
    // the count to zero.
    director().handleTouches(TouchPhase::Began, crowd.data(), crowd.size());
    director().handleTouches(TouchPhase::Began, crowd.data(), crowd.size());  // begun twice
    tick();
    EXPECT_EQ(director().touchDispatcher().activeTouches(), TouchDispatcher::kMaxTouches);
    director().handleTouches(TouchPhase::Cancelled, crowd.data(), crowd.size());
    tick();
    EXPECT_EQ(director().touchDispatcher().activeTouches(), 0u);
    // A null array with a count of 3. Getting through the tick is the whole check.
    director().handleTouches(TouchPhase::Began, nullptr, 3);
    tick();
}

TEST_F(TouchTest, BackKeyGoesToEnabledLayersAndNothingWhileStopped) {
    layer("on")->setKeypadEnabled(true);
    layer("off");
    pressBack();
    EXPECT_EQ(log, (std::vector<std::string>{"on back"}));
    // A key pressed while stopped is dropped, not kept for later: after the restart and a tick the
    // log still has its one line.
    director().stopAnimation();
    pressBack();
    director().startAnimation();
    tick();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TouchTest, HandlerRemovingItselfAndOthersDuringDelivery) {
    struct Remover : Recorder {
        void onTouchesBegan(const TouchSet& s) override {
            Recorder::onTouchesBegan(s);
            // The victim goes first and the layer itself last, so no member is used after its
            // parent has let go of it.
            if (victim) victim->removeFromParent(true);
            removeFromParent(true);
        }
        Node* victim = nullptr;
    };
    auto* r = new Remover;
    r->init();
    r->log = &log;
    r->name = "remover";
    scene->addChild(r);
    r->release();
    r->setTouchEnabled(true);
    Recorder* victim = layer("victim");
    victim->setTouchEnabled(true);
    r->victim = victim;
    tap({3, 3});
    // The first tap removed both layers, so this one finds no handler. The victim was registered
    // too but must hear neither tap.
    tap({3, 3});
    EXPECT_EQ(log, (std::vector<std::string>{"remover all-began 3,3"}));
    EXPECT_EQ(director().touchDispatcher().handlerCount(), 0u);
}

TEST_F(TouchTest, ALongBurstInOneTickLosesNoBeginEndOrBackKey) {
    Recorder* r = layer("a");
    r->registerOneByOne(0, false);
    r->setKeypadEnabled(true);
    // A stalled game thread: all of it is handed over before one tick.
    touch(TouchPhase::Began, {1, 1}, 0);
    for (int i = 1; i <= 1500; ++i)
        touch(TouchPhase::Moved, {static_cast<float>(i % 700), 1}, 0);
    touch(TouchPhase::Began, {2, 2}, 1);
    for (int i = 1; i <= 1500; ++i) {
        touch(TouchPhase::Moved, {static_cast<float>(i % 700), 2}, 0);
        touch(TouchPhase::Moved, {static_cast<float>(i % 700), 3}, 1);
    }
    touch(TouchPhase::Ended, {5, 5}, 0);
    // Called directly so that the key is queued between the two ends and everything waits for the
    // single tick below.
    director().handleBackKey();
    touch(TouchPhase::Ended, {6, 6}, 1);
    tick();

    std::vector<std::string> changes;
    // How many moves survive the burst is left open, so they are filtered out and only begins,
    // ends and the back key are compared in order.
    for (const std::string& line : log)
        if (line.find("moved") == std::string::npos) changes.push_back(line);
    EXPECT_EQ(changes, (std::vector<std::string>{"a began 1,1", "a began 2,2", "a ended 5,5",
                                                 "a back", "a ended 6,6"}));
    // Each touch still reaches its last point before whatever follows.
    const auto at = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    // Guards the index arithmetic below, which looks one and two lines back. The expected x is 100
    // because 1500 % 700 is 100, the last move of each loop.
    ASSERT_GE(at("a began 2,2"), 2);
    EXPECT_EQ(log[at("a began 2,2") - 1], "a moved 100,1");
    EXPECT_EQ(log[at("a ended 5,5") - 2], "a moved 100,2");
    EXPECT_EQ(log[at("a ended 5,5") - 1], "a moved 100,3");
    EXPECT_EQ(director().touchDispatcher().activeTouches(), 0u);

    log.clear();
    tap({7, 7});  // the next tap works
    EXPECT_EQ(log, (std::vector<std::string>{"a began 7,7", "a ended 7,7"}));
}

TEST_F(TouchTest, ACancelEndsATouchWhereItLastWasAndCancelAllEndsThemAtOnce) {
    Recorder* one = layer("one");
    one->registerOneByOne(0, false);
    layer("all")->setTouchEnabled(true);
    touch(TouchPhase::Began, {100, 200}, 1);
    touch(TouchPhase::Moved, {120, 220}, 1);
    touch(TouchPhase::Cancelled, {0, 1024}, 1);  // the host's point: the view's corner
    tick();
    EXPECT_EQ(log,
              (std::vector<std::string>{"one began 100,200", "all all-began 100,200",
                                        "one moved 120,220", "all all-moved 120,220",
                                        "one cancelled 120,220", "all all-cancelled 120,220"}));
    // Going to the background: the touches in progress end now, queued input goes.
    log.clear();
    touch(TouchPhase::Began, {300, 400}, 2);
    tick();
    touch(TouchPhase::Moved, {310, 410}, 2);
    // Takes effect without a tick. The queued move to 310,410 is discarded, so the cancel is
    // reported at 300,400, the last point that was delivered.
    director().touchDispatcher().cancelAll();
    EXPECT_EQ(director().touchDispatcher().activeTouches(), 0u);
    tick();
    EXPECT_EQ(log,
              (std::vector<std::string>{"one began 300,400", "all all-began 300,400",
                                        "one cancelled 300,400", "all all-cancelled 300,400"}));
    director().touchDispatcher().cancelAll();  // nothing in progress: nothing heard
    EXPECT_EQ(log.size(), 4u);
}
