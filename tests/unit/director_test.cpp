/*
 * Drives the director tick by tick, a sixtieth of a second each by default, and checks game time,
 * view mapping, scene changes, stopping and ending. Scenes are built by small layer types whose
 * type name is what the director reports as the screen name. A replacement is asked for first and
 * takes effect in a tick, so the tests ask, tick, and then look at the running scene and the
 * recorded events. Weak references and node counts show whether the old scene was really freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "eng/Action.h"
#include "eng/Application.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Scene.h"

using namespace eng;

namespace {

// A screen in the game's shape: a layer alone in its scene.
struct TitleLayer : Layer {
    static Scene* scene() {
        Scene* s = Scene::create();
        auto* l = new TitleLayer;
        l->init();
        s->addChild(l);
        // The scene now holds the layer's one remaining reference. The scene itself is left to the
        // autorelease pool, so a caller must hand it to the director or retain it before the next
        // drain.
        l->release();
        return s;
    }
};
// Same shape as the title screen, with optional children that each run an endless action. Those
// actions do not finish by themselves, so they expose a manager that keeps nodes of a replaced
// scene.
struct MapLayer : Layer {
    static Scene* scene(int children = 0) {
        Scene* s = Scene::create();
        auto* l = new MapLayer;
        l->init();
        for (int i = 0; i < children; ++i) {
            Node* n = Node::create();
            n->runAction(RepeatForever::create(MoveTo::create(1, {1, 1})));
            l->addChild(n);
        }
        s->addChild(l);
        l->release();
        return s;
    }
};

using DirectorTest = testing_support::EngineTest;

}  // namespace

TEST_F(DirectorTest, GameTimeDoesNotDrift) {
    runScene();
    tick(240);
    // Compared exactly on purpose: adding a rounded 1/60 over and over would build up an error,
    // which the hour below would make plain.
    EXPECT_EQ(director().gameTime(), 4.0);
    tick(216000 - 240);  // an hour
    EXPECT_EQ(director().gameTime(), 3600.0);
    // Changing the interval must keep the time already passed: 3600 plus 30 ticks of 1/30 gives
    // 3601.
    director().setAnimationInterval(1.0 / 30.0);
    tick(30);
    EXPECT_DOUBLE_EQ(director().gameTime(), 3601.0);
}

TEST_F(DirectorTest, ViewToDesignIsExactFitWithYUp) {
    director().setFrameSize({1080, 1920});
    director().setDesignResolutionSize({768, 1024}, ResolutionPolicy::ExactFit);
    EXPECT_EQ(director().winSize(), (Size{768, 1024}));
    struct Case {
        Point view, design;
    } cases[] = {{{0, 0}, {0, 1024}},
                 {{1080, 1920}, {768, 0}},
                 {{540, 960}, {384, 512}},
                 {{108, 0}, {76.8f, 1024}}};
    for (const auto& c : cases) {
        const Point d = director().convertToGL(c.view);
        EXPECT_NEAR(d.x, c.design.x, 1e-3);
        EXPECT_NEAR(d.y, c.design.y, 1e-3);
        const Point v = director().convertToView(d);
        EXPECT_NEAR(v.x, c.view.x, 1e-3);
        EXPECT_NEAR(v.y, c.view.y, 1e-3);
    }
}

TEST_F(DirectorTest, ZeroSecondFadeRunsTheNewSceneFromTheNextTickAndFreesTheOld) {
    director().runWithScene(TitleLayer::scene());
    Scene* title = director().runningScene();
    WeakRef<Scene> weakTitle(title);
    int oldCallbacks = 0;
    // The old screen keeps trying; nothing of it may run after the change.
    title->runAction(RepeatForever::create(CallFunc::create([&] { ++oldCallbacks; })));
    // Half a second ends in tick 30. The endless callback was added first and still runs in that
    // tick, hence 30 calls; the old scene must be gone by the end of it.
    title->runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([&] {
                                           director().replaceScene(
                                               TransitionFade::create(0, MapLayer::scene()));
                                       })}));
    tick(30);
    EXPECT_EQ(oldCallbacks, 30);
    EXPECT_EQ(weakTitle.get(), nullptr);
    EXPECT_EQ(director().runningScreenName(), "(anonymous namespace)::MapLayer");
    tick(10);
    EXPECT_EQ(oldCallbacks, 30);
    const auto changes = events.of(EventKind::ScreenChange);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].detail, "run");
    EXPECT_EQ(changes[1].detail, "fade 0");
    EXPECT_EQ(changes[1].tick, 30u);
}

TEST_F(DirectorTest, TransitionKindsAreReported) {
    runScene();
    director().replaceScene(TransitionCrossFade::create(0, TitleLayer::scene()));
    tick();
    director().replaceScene(MapLayer::scene());
    tick();
    const auto changes = events.of(EventKind::ScreenChange);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].subject, "(anonymous namespace)::TitleLayer");
    EXPECT_EQ(changes[1].detail, "crossfade 0");
    EXPECT_EQ(changes[2].detail, "none");
}

// The losing scene has no owner but the pool, so the tick's drain frees it. The raw pointer must
// not be used after that; the weak reference is what is checked.
TEST_F(DirectorTest, FirstReplaceOfATickWinsAndTheOtherIsFreed) {
    runScene();
    Scene* second = MapLayer::scene();
    WeakRef<Scene> weakSecond(second);
    director().replaceScene(TitleLayer::scene());
    director().replaceScene(second);
    tick();
    EXPECT_EQ(weakSecond.get(), nullptr);
    EXPECT_EQ(director().runningScreenName(), "(anonymous namespace)::TitleLayer");
}

TEST_F(DirectorTest, TimedFadeHandsOverAfterItsDuration) {
    director().runWithScene(TitleLayer::scene());
    WeakRef<Scene> old(director().runningScene());
    Scene* next = MapLayer::scene();
    Node* mover = Node::create();
    next->addChild(mover);
    mover->runAction(MoveTo::create(1, {60, 0}));
    director().replaceScene(TransitionFade::create(0.5, next));
    tick();
    EXPECT_NE(old.get(), nullptr);
    // The new screen's name is reported from the first tick of the fade, although the old scene
    // stays alive until the fade is over.
    EXPECT_EQ(director().runningScreenName(), "(anonymous namespace)::MapLayer");
    tick(30);
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(director().runningScene(), next);
    // The mover covers 60 units a second, so one a tick. Of the 31 ticks the first makes the
    // change, leaving 30 units.
    EXPECT_NEAR(mover->position().x, 30, 1e-3);  // the new scene ran during the fade
}

TEST_F(DirectorTest, ReplacedScenesLeakNothing) {
    runScene();
    for (int i = 0; i < 10; ++i) {
        director().replaceScene(TransitionFade::create(0, MapLayer::scene(100)));
        tick(3);
    }
    // Ten replacements made 1020 nodes, so any scene still held would push the count past 102.
    EXPECT_EQ(nodesCreatedSinceStart(), 102);  // the running scene, its layer, its 100 nodes
    EXPECT_EQ(director().actionManager().nodesWithActions(), 100u);
    Director::reset();
    EXPECT_EQ(nodesCreatedSinceStart(), 0);
    EXPECT_EQ(director().actionManager().nodesWithActions(), 0u);
}

TEST_F(DirectorTest, StoppedAnimationAdvancesNothing) {
    Scene* s = runScene();
    Node* n = addNode(s);
    n->runAction(MoveTo::create(1, {60, 0}));
    tick(10);
    director().stopAnimation();
    tick(50);
    EXPECT_NEAR(n->position().x, 10, 1e-3);
    EXPECT_EQ(director().ticks(), 10u);
    director().startAnimation();
    tick(5);
    // Continues from 10 to 15: the 50 ticks spent stopped are not made up for.
    EXPECT_NEAR(n->position().x, 15, 1e-3);
}

TEST_F(DirectorTest, EndTellsTheHostOnceAndStopsTicks) {
    Scene* s = runScene();
    int told = 0;
    director().setEndHandler([&] { ++told; });
    Node* n = addNode(s);
    n->runAction(MoveTo::create(1, {60, 0}));
    director().end();
    // A second call must neither run the handler again nor record another event.
    director().end();
    tick(10);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(events.count(EventKind::AppEnd), 1u);
    EXPECT_EQ(n->position().x, 0);
}

TEST_F(DirectorTest, ReplaceFromAScheduledCallBackAndANullScene) {
    struct Timer : Layer {
        // Asks for the change while the scheduler is calling into this very layer, which the
        // change will free.
        void go(float) {
            Director::instance().replaceScene(TransitionFade::create(0, MapLayer::scene()));
        }
    };
    Scene* s = runScene();
    auto* t = new Timer;
    t->init();
    s->addChild(t);
    t->release();
    t->schedule(&Timer::go, 0.1f);
    // A null scene is ignored and records no change. It also must not block the timer's request
    // later.
    director().replaceScene(nullptr);
    EXPECT_EQ(TransitionFade::create(0, nullptr), nullptr);
    tick(6);
    EXPECT_EQ(director().runningScreenName(), "(anonymous namespace)::MapLayer");
    // Long enough for the 0.1 second timer to fire again had it survived; the count of 2, the
    // first run and one fade, shows it did not.
    tick(6);
    EXPECT_EQ(events.count(EventKind::ScreenChange), 2u);
}

TEST_F(DirectorTest, ApplicationLaunchesOnceAndTheAttachedViewSetsTheFrame) {
    struct App : Application {
        bool applicationDidFinishLaunching() override {
            ++launches;
            Director::instance().setOpenGLView(&GLView::shared());
            return true;
        }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
        int launches = 0;
    };
    EXPECT_EQ(director().openGLView(), nullptr);
    // Set before the view is attached, so the director has to read the size when it is given the
    // view. Later sizes reach it through the attached view.
    GLView::shared().setFrameSize({600, 800});
    {
        App app;
        App second;  // refused: the first stays the application
        EXPECT_EQ(Application::instance(), &app);
        EXPECT_TRUE(app.run());
        EXPECT_EQ(app.launches, 1);
        EXPECT_EQ(director().openGLView(), &GLView::shared());
        EXPECT_EQ(director().frameSize(), (Size{600, 800}));
        GLView::shared().setFrameSize({300, 400});
        EXPECT_EQ(director().frameSize(), (Size{300, 400}));
        GLView::shared().setFrameSize({0, 10});  // ignored
        EXPECT_EQ(director().frameSize(), (Size{300, 400}));
    }
    EXPECT_EQ(Application::instance(), nullptr);
    // The shared view outlives this test, so the 300 by 400 frame must not carry over to later
    // ones.
    GLView::shared().setFrameSize({768, 1024});
}

TEST_F(DirectorTest, AScreenWhoseChangeIsAskedForReactsToNothingMoreThatTick) {
    // Everything the screen below does in one tick, in the tick's order:
    // input, then the actions node by node, then the timers.
    const std::vector<std::string> all = {"back", "second back", "touch", "a1",
                                          "a2",   "a3",          "b",     "timer"};
    struct Screen : Layer {
        void onBackKey() override { note("back"); }
        void onTouchesBegan(const TouchSet&) override { note("touch"); }
        void tock(float) { note("timer"); }
        // Logs first and asks afterwards, so the step that asks for the change is itself the last
        // entry expected. The log and the next scene are borrowed from the loop below.
        void note(const std::string& what) {
            log->push_back(what);
            if (what == asker) Director::instance().replaceScene(next);
        }
        std::vector<std::string>* log = nullptr;
        std::string asker;
        Scene* next = nullptr;
    };
    // Reports through the first screen, to show that a back key already being handed round stops
    // before the next layer.
    struct SecondBack : Layer {
        void onBackKey() override { screen->note("second back"); }
        Screen* screen = nullptr;
    };
    std::vector<std::string> cases = all;
    // The control case: no step matches, so all eight must run and the scene must stay.
    cases.push_back("nobody");
    for (const std::string& asker : cases) {
        SCOPED_TRACE(asker);
        Director::reset();
        Scene* s = runScene();
        std::vector<std::string> log;
        auto* screen = new Screen;
        screen->init();
        screen->log = &log;
        screen->asker = asker;
        Scene* nextScene = TitleLayer::scene();
        nextScene->retain();  // past the ticks' autorelease drains
        screen->next = nextScene;
        WeakRef<Scene> next(nextScene);
        s->addChild(screen);
        screen->release();
        screen->setKeypadEnabled(true);
        screen->setTouchEnabled(true);
        auto* second = new SecondBack;
        second->init();
        second->screen = screen;
        s->addChild(second);
        second->release();
        second->setKeypadEnabled(true);
        auto after = [&](const char* what) {
            // Copies the pointers, since the callback runs ticks after this helper has returned.
            return CallFunc::create([=] { screen->note(what); });
        };
        Node* a = addNode(s);
        // The three sequences test the stop at different depths: a2 follows within one sequence,
        // a3 is another action of the same node, and b belongs to another node.
        a->runAction(Sequence::create({DelayTime::create(0.5), after("a1"), after("a2")}));
        a->runAction(Sequence::create({DelayTime::create(0.5), after("a3")}));
        addNode(s)->runAction(Sequence::create({DelayTime::create(0.5), after("b")}));
        screen->schedule(&Screen::tock, 0.5f);
        // Half a second is 30 ticks, so this stops one short and lets input, actions and timer
        // meet in the next tick.
        tick(29);
        ASSERT_TRUE(log.empty());

        director().handleBackKey();
        touch(TouchPhase::Began, {10, 10});
        tick();  // the delays and the timer end in this tick too
        const auto upTo = std::find(all.begin(), all.end(), asker);
        // Expects the list up to and including the asker: for "touch" that is back, second back,
        // touch. For "nobody" the search reaches the end, which must not be stepped past.
        EXPECT_EQ(log, std::vector<std::string>(all.begin(), upTo == all.end() ? upTo : upTo + 1));
        EXPECT_EQ(director().runningScene(), upTo == all.end() ? s : next.get());
        // Pairs with the retain above. In the "nobody" case the director did not take the scene,
        // so this frees it.
        nextScene->release();
    }
}
