/*
 * Runs moves, fades, turns, eases, sequences, spawns and call-backs on nodes of a running scene
 * and checks what the nodes hold after a given number of ticks. Time moves only through tick(), 60
 * ticks to the second, so a 1 s move to x = 60 stands at x = n after n ticks, and most expected
 * numbers follow from that. Tests start actions first, tick next and read last, since starting an
 * action changes nothing by itself. Order of execution is read from a shared log that call-backs
 * made by note() append to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "eng/Action.h"
#include "eng/Create.h"
#include "eng/Easing.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Scene.h"
#include "eng/Touch.h"

using namespace eng;

namespace {

class ActionTest : public testing_support::EngineTest {
protected:
    // The base set-up resets the director, so the scene has to be started after it. Scene and node
    // are plain pointers that hold no reference: they are good only while the running scene keeps
    // them, not after a reset or a removal.
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = addNode(scene);
    }
    // Keeps the bare pointer until the call-back runs and only then copies the text into the log,
    // so pass string literals or text that lives as long as the action.
    CallFunc* note(const char* what) {
        return CallFunc::create([this, what] { log.push_back(what); });
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
    std::vector<std::string> log;
};

// A node that also takes progress and flips, which a plain Node does not. It starts at 20 rather
// than 0, so a run to 100 that ignored the present value would show: halfway is 60, not 50.
struct Meter : Node, PercentageTarget, FlipTarget {
    float percentage() const override { return pct; }
    void setPercentage(float p) override { pct = p; }
    void setFlippedX(bool f) override { flipped = f; }
    bool isFlippedX() const override { return flipped; }
    float pct = 20;
    bool flipped = false;
};

}  // namespace

TEST_F(ActionTest, StandsWhereTheClockSaysAfterEveryTick) {
    node->runAction(MoveTo::create(1.0, {60, 0}));
    // The ten ticks past the end check that the node stays at 60 instead of running on.
    for (int n = 1; n <= 70; ++n) {
        tick();
        EXPECT_NEAR(node->position().x, std::min(n, 60), 1e-3) << "tick " << n;
    }
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, FourSecondDelayFiresOnTick240) {
    // 4.0 s at 60 ticks per second is 240 ticks: nothing may fire on 239, and the call-back may
    // not slip to 241.
    node->runAction(Sequence::create({DelayTime::create(4.0), note("fired")}));
    tick(239);
    EXPECT_TRUE(log.empty());
    tick();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_DOUBLE_EQ(director().gameTime(), 4.0);
}

TEST_F(ActionTest, FloatDurationsEndOnTheirTick) {
    struct Case {
        float seconds;
        int tick;
    } cases[] = {{0.3f, 18}, {0.7f, 42}, {0.1f, 6}, {2.3f, 138}, {10.3f, 618}};
    for (const auto& c : cases) {
        int firedOn = 0;
        Node* n = addNode(scene);
        n->runAction(Sequence::create({DelayTime::create(c.seconds), CallFunc::create([&] {
                                           // The tick in progress is already counted when a
                                           // call-back runs, so the difference from start is the
                                           // number of the tick it fired on.
                                           firedOn = static_cast<int>(director().ticks());
                                       })}));
        const auto start = director().ticks();
        // One tick more than needed, so a call-back that comes a tick late reports its wrong
        // number instead of leaving 0.
        tick(c.tick + 1);
        EXPECT_EQ(firedOn - static_cast<int>(start), c.tick) << c.seconds;
    }
}

TEST_F(ActionTest, OneTickCrossingSeveralStepsRunsEachCallBackOnceInOrder) {
    // Steps shorter than a tick: the leftover of each flows into the next.
    node->runAction(
        Sequence::create({note("a"), DelayTime::create(0.004), note("b"), DelayTime::create(0.004),
                          note("c"), MoveTo::create(1.0 / 60.0, {60, 0}), note("d")}));
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    // The two delays use 0.008 s of the tick's 0.016667 s. The remaining 0.008667 s is 0.52 of the
    // move's length, so x is 31.2.
    EXPECT_NEAR(node->position().x, 60 * (1.0 / 60.0 - 0.008) * 60, 1e-3);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FLOAT_EQ(node->position().x, 60);
}

TEST_F(ActionTest, RepeatForeverCarriesLeftoverAcrossPasses) {
    // A pass of 1.5 ticks: 40 passes in exactly one second.
    int passes = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.025), CallFunc::create([&] { ++passes; })})));
    // Three ticks are 0.05 s, exactly two passes of 0.025 s. If the leftover were dropped, each
    // pass would take two whole ticks and a second would hold 30 passes, not 40.
    tick(3);
    EXPECT_EQ(passes, 2);
    tick(57);
    EXPECT_EQ(passes, 40);
}

TEST_F(ActionTest, RepeatForeverOfMovesAndScales) {
    int passes = 0;
    // One pass is 90 ticks: out by tick 30, back by 60, scaled up by 75 and down again by 90.
    // Every step goes to a fixed value, so each pass must start from where the previous one left
    // the node.
    node->runAction(RepeatForever::create(
        Sequence::create({MoveTo::create(0.5, {30, 0}), MoveTo::create(0.5, {0, 0}),
                          EaseSineInOut::create(ScaleTo::create(0.25, 2.0f)),
                          ScaleTo::create(0.25, 1.0f), CallFunc::create([&] { ++passes; })})));
    tick(15);
    EXPECT_NEAR(node->position().x, 15, 1e-3);
    tick(45);
    EXPECT_NEAR(node->position().x, 0, 1e-3);
    tick(15);
    EXPECT_NEAR(node->scaleX(), 2, 1e-4);
    tick(15 + 90 * 10);  // 990 ticks: 11 passes of 1.5 s
    EXPECT_EQ(passes, 11);
    EXPECT_NEAR(node->position().x, 0, 1e-3);
    EXPECT_NEAR(node->scaleX(), 1, 1e-4);
}

// A length of zero or less counts as already over: the end value is set on the first tick, and the
// sequence goes on to its call-back in that same tick.
TEST_F(ActionTest, ZeroAndNegativeDurationsCompleteOnTheTickReached) {
    Node* other = addNode(scene);
    node->runAction(Sequence::create({MoveTo::create(0, {5, 5}), note("after zero")}));
    other->runAction(Sequence::create({FadeTo::create(-3, 10), note("after negative")}));
    tick();
    EXPECT_EQ(node->position(), (Point{5, 5}));
    EXPECT_EQ(other->opacity(), 10);
    EXPECT_EQ(log.size(), 2u);
}

// An instant uses up no time, so repeating it until the tick is spent would never finish. One run
// per tick is the limit that keeps the loop finite.
TEST_F(ActionTest, RepeatForeverOfAnInstantRunsOncePerTick) {
    int calls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    tick(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionTest, EasingCurves) {
    struct Case {
        const char* name;
        // Worked by hand from the usual curve formulas. For example, bounceOut at 0.2 is 7.5625 *
        // 0.04 = 0.3025, and backOut at 0.5 is 1 minus backIn at 0.5. The back curves leave the
        // range 0 to 1 on purpose.
        double (*f)(double);
        double t, want;
    } cases[] = {
        {"backIn 0.5", easing::backIn, 0.5, -0.0876975},
        {"backOut 0.5", easing::backOut, 0.5, 1.0876975},
        {"backInOut 0.25", easing::backInOut, 0.25, -0.0996818},
        {"backInOut 0.75", easing::backInOut, 0.75, 1.0996818},
        {"bounceOut 0.2", easing::bounceOut, 0.2, 0.3025},
        {"bounceOut 0.5", easing::bounceOut, 0.5, 0.765625},
        {"bounceOut 0.9", easing::bounceOut, 0.9, 0.988125},
        {"sineInOut 0.25", easing::sineInOut, 0.25, 0.1464466},
        {"sineInOut 0.5", easing::sineInOut, 0.5, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.f(c.t), c.want, 1e-6) << c.name;
    // Whatever happens in between, a curve must map 0 to 0 and 1 to 1, or an eased action would
    // jump at its start or miss its target.
    for (auto f : {easing::backIn, easing::backOut, easing::backInOut, easing::bounceOut,
                   easing::sineInOut}) {
        EXPECT_NEAR(f(0), 0, 1e-9);
        EXPECT_NEAR(f(1), 1, 1e-9);
    }
}

TEST_F(ActionTest, EasedActionsFollowTheCurveAndEndExactly) {
    node->runAction(EaseBackOut::create(MoveTo::create(1.0, {100, 0})));
    Node* b = addNode(scene);
    b->runAction(EaseBounceOut::create(MoveTo::create(1.0, {0, 0.3f})));
    tick(30);
    // backOut(0.5) is about 1.0877, so halfway through the time the node is already past its
    // target, near x = 108.77.
    EXPECT_NEAR(node->position().x, 100 * easing::backOut(0.5), 1e-3);
    tick(30);
    // Compared exactly, not nearly: the last step has to land on the target itself, free of the
    // rounding that start plus distance times curve can leave.
    EXPECT_EQ(node->position().x, 100.0f);
    EXPECT_EQ(b->position().y, 0.3f);
}

TEST_F(ActionTest, RotateToTurnsTheShortWayAndEndsOnItsAngle) {
    struct Case {
        float from, to, mid;
    } cases[] = {{350, 10, 360}, {0, 270, -45}, {90, 90, 90}, {-720, 45, -697.5f}};
    for (const auto& c : cases) {
        Node* n = addNode(scene);
        n->setRotation(c.from);
        n->runAction(RotateTo::create(1.0, c.to));
        tick(30);
        EXPECT_NEAR(n->rotation(), c.mid, 1e-3) << c.from << " -> " << c.to;
        tick(30);
        // The end is the angle asked for, not an equal one: 350 to 10 travels towards 370 but must
        // read 10.
        EXPECT_EQ(n->rotation(), c.to);
    }
    node->setRotation(10);
    // A relative turn is not shortened: 10 - 400 gives -390, more than a full round.
    node->runAction(RotateBy::create(0.5, -400));
    tick(30);
    EXPECT_NEAR(node->rotation(), -390, 1e-3);
}

TEST_F(ActionTest, FadesJumpsCurvesAndProgress) {
    Node* in = addNode(scene);
    Node* out = addNode(scene);
    Node* to = addNode(scene);
    to->setOpacity(200);
    // FadeIn must ignore this 77 and run from 0 to 255, which gives 127.5, rounded to 128, at half
    // time. Starting from 77 would give 166. FadeTo does start from the node's own value, so 200
    // to 100 reads 150.
    in->setOpacity(77);
    in->runAction(FadeIn::create(1.0));
    out->runAction(FadeOut::create(1.0));
    to->runAction(FadeTo::create(1.0, 100));
    node->setPosition(0, 0);
    node->runAction(JumpTo::create(1.0, {100, 0}, 40, 2));
    Node* curve = addNode(scene);
    // The three points are two control points and the end; the start is the node's own position,
    // here the origin. At half time x is 37.5 + 12.5 = 50 and y is 37.5 + 37.5 = 75.
    curve->runAction(BezierTo::create(1.0, {{0, 100}, {100, 100}, {100, 0}}));
    auto* meter = new Meter;
    scene->addChild(meter);
    // The scene holds its own reference from addChild, so the one from new is given up here. The
    // pointer stays usable while the meter is in the scene.
    meter->release();
    meter->runAction(ProgressTo::create(1.0, 100));

    tick(15);  // a quarter: the top of the first hop
    EXPECT_NEAR(node->position().x, 25, 1e-3);
    EXPECT_NEAR(node->position().y, 40, 1e-3);
    tick(15);
    EXPECT_EQ(in->opacity(), 128);
    EXPECT_EQ(out->opacity(), 128);
    EXPECT_EQ(to->opacity(), 150);
    EXPECT_NEAR(curve->position().x, 50, 1e-3);
    EXPECT_NEAR(curve->position().y, 75, 1e-3);
    EXPECT_NEAR(meter->pct, 60, 1e-3);
    tick(30);
    EXPECT_EQ(in->opacity(), 255);
    EXPECT_EQ(out->opacity(), 0);
    EXPECT_EQ(node->position(), (Point{100, 0}));
    EXPECT_EQ(curve->position(), (Point{100, 0}));
    EXPECT_EQ(meter->pct, 100);
}

TEST_F(ActionTest, FlipXAndProgressIgnoreNodesThatCannot) {
    auto* meter = new Meter;
    scene->addChild(meter);
    meter->release();
    meter->runAction(FlipX::create(true));
    // On a plain node both actions do nothing, but they must still finish so that the sequence
    // reaches its note. ProgressTo takes its 0.1 s, 6 of the 10 ticks below.
    node->runAction(
        Sequence::create({FlipX::create(true), ProgressTo::create(0.1, 5), note("ok")}));
    tick(10);
    EXPECT_TRUE(meter->flipped);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ActionTest, TagsStopTheFirstMatchAndStopAllStopsEverything) {
    auto* a = node->runAction(RepeatForever::create(DelayTime::create(1)));
    a->setTag(1);
    auto* b = node->runAction(RepeatForever::create(DelayTime::create(1)));
    b->setTag(1);
    node->runAction(MoveTo::create(5, {1, 1}));
    EXPECT_EQ(node->actionByTag(1), a);
    // Both a and b carry tag 1, and only the one started first goes; the untagged move is left
    // alone. A tag that matches nothing is no error.
    node->stopActionByTag(1);
    EXPECT_EQ(node->runningActionCount(), 2u);
    EXPECT_EQ(node->actionByTag(1), b);
    node->stopActionByTag(42);
    EXPECT_EQ(node->runningActionCount(), 2u);
    node->stopAllActions();
    EXPECT_EQ(node->runningActionCount(), 0u);
    tick();
    // Once a tick has passed, the manager must not go on holding a node that has no actions left.
    EXPECT_EQ(director().actionManager().nodesWithActions(), 0u);
}

TEST_F(ActionTest, CallBackOfADeadTargetNeverRuns) {
    struct Screen : Node {
        void done() { ++*calls; }
        int* calls = nullptr;
    };
    int calls = 0;
    auto* screen = new Screen;
    screen->calls = &calls;
    // The sequence runs on node, not on the screen, so it goes on after the screen is freed. The
    // call-back must neither keep its target alive nor call it once it is gone; calls lives in the
    // test, so it can be read either way.
    node->runAction(
        Sequence::create({DelayTime::create(0.5), CallFunc::create(screen, &Screen::done)}));
    screen->release();
    tick(60);
    EXPECT_EQ(calls, 0);
}

TEST_F(ActionTest, NodeRemovedFromInsideItsOwnCallBack) {
    WeakRef<Node> weak(node);
    // The call-back frees the very node whose sequence is being stepped, so the steps after it
    // must not run. From then on the fixture's node pointer dangles; only the weak reference may
    // be asked.
    node->runAction(Sequence::create(
        {CallFunc::create([this] { node->removeFromParent(true); }), note("never")}));
    Node* sib = addNode(scene);
    sib->runAction(MoveTo::create(1, {60, 0}));
    tick();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(weak.get(), nullptr);
    tick();
    // Two ticks, x = 2: the removal in the middle of the walk neither skipped the sibling nor
    // stepped it twice.
    EXPECT_NEAR(sib->position().x, 2, 1e-3);
}

TEST_F(ActionTest, ActionStartedFromACallBackBeginsNextTick) {
    node->runAction(Sequence::create({CallFunc::create([this] {
        node->runAction(MoveTo::create(1, {60, 0}));
        log.push_back("started");
    })}));
    // The new move gets none of this tick's time, though the call-back that started it used none;
    // its first step is on the next tick.
    tick();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(node->position().x, 0);
    tick();
    EXPECT_NEAR(node->position().x, 1, 1e-3);
}

TEST_F(ActionTest, CallBackStoppingItsOwnSequence) {
    // The stop comes from inside the sequence's own step, so it has to take effect at once:
    // neither the note nor the move may follow in the same tick.
    node->runAction(Sequence::create({CallFunc::create([this] { node->stopAllActions(); }),
                                      note("never"), MoveTo::create(1, {9, 9})}));
    tick(5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(node->position(), (Point{0, 0}));
}

TEST_F(ActionTest, ActionsOfNodesOutsideTheRunningTreeWait) {
    Node* loose = Node::create();
    // Nothing owns the node until it joins the scene, so the test holds a reference over the first
    // ten ticks and gives it back at the end.
    loose->retain();
    loose->runAction(MoveTo::create(1, {60, 0}));
    tick(10);
    EXPECT_EQ(loose->position().x, 0);
    scene->addChild(loose);
    tick(10);
    // Time spent outside the tree is not made up for: 10 ticks in the scene give x = 10, not 20.
    EXPECT_NEAR(loose->position().x, 10, 1e-3);
    loose->release();
}

TEST_F(ActionTest, RunningOneActionOnTwoNodesIsRefused) {
    auto* move = MoveTo::create(1, {1, 1});
    node->runAction(move);
    Node* other = addNode(scene);
    // An action belongs to one node at a time. The refusal is a null return, so a caller that uses
    // the result has to check it.
    EXPECT_EQ(other->runAction(move), nullptr);
    EXPECT_EQ(other->runningActionCount(), 0u);
}

namespace {
// Starts an action from one of the three places game code starts them.
struct Starter : Layer {
    // Takes itself off the schedule after one call; otherwise every tick would start another move.
    // The check on start matters because calling an empty std::function throws.
    void fire(float) {
        if (start) start();
        unschedule(&Starter::fire);
    }
    void onTouchesBegan(const TouchSet&) override {
        if (start) start();
    }
    std::function<void()> start;
};
}  // namespace

TEST_F(ActionTest, AStartedActionFirstStepsOnTheNextActionWalkWhateverNodeItIsOn) {
    enum class From { SequenceCallBack, ScheduledCallBack, TouchHandler };
    enum class On { Self, EarlierInWalk, LaterInWalk, NodeWithoutActions };
    // Touches are handled before the actions advance in a tick; call-backs
    // run during or after that walk.
    struct Case {
        From from;
        const char* what;
        float xAfterStartingTick;
    } cases[] = {
        {From::SequenceCallBack, "sequence call-back", 0},
        {From::ScheduledCallBack, "scheduled call-back", 0},
        {From::TouchHandler, "touch handler", 1},
    };
    for (const Case& c : cases) {
        for (On on : {On::Self, On::EarlierInWalk, On::LaterInWalk, On::NodeWithoutActions}) {
            for (bool inSequence : {false, true}) {
                // Each of the 24 combinations gets a fresh director, so the fixture's scene and
                // node are gone from the first pass on; only the local ones may be used below.
                Director::reset();
                Scene* s = runScene();
                Node* earlier = addNode(s);
                // The 100 s delays outlast the test and keep three nodes registered, which fixes
                // the walk order as earlier, starter, later. The idle node gets none, so its first
                // action has to register it.
                earlier->runAction(DelayTime::create(100));
                auto* starter = createObject<Starter>();
                s->addChild(starter);
                starter->runAction(DelayTime::create(100));
                Node* later = addNode(s);
                later->runAction(DelayTime::create(100));
                Node* idle = addNode(s);
                tick();  // all registered with the action manager, in this order
                Node* target = on == On::Self            ? starter
                               : on == On::EarlierInWalk ? earlier
                               : on == On::LaterInWalk   ? later
                                                         : idle;
                starter->start = [target, inSequence] {
                    Action* move = MoveTo::create(1, {60, 0});
                    target->runAction(inSequence ? Sequence::create({move}) : move);
                };
                switch (c.from) {
                    case From::SequenceCallBack:
                        starter->runAction(
                            Sequence::create({CallFunc::create([starter] { starter->start(); })}));
                        break;
                    case From::ScheduledCallBack:
                        // With interval 0 the call-back is due on the next tick, the one counted
                        // as the starting tick.
                        starter->schedule(&Starter::fire, 0);
                        break;
                    case From::TouchHandler:
                        starter->setTouchEnabled(true);
                        touch(TouchPhase::Began, {1, 1});
                        break;
                }
                tick();
                SCOPED_TRACE(std::string(c.what) + ", target " +
                             std::to_string(static_cast<int>(on)) +
                             (inSequence ? ", in a sequence" : ", alone"));
                // A move started by a touch has had its first step, 1/60 of 60, by the end of this
                // tick; one started from a call-back still stands at 0. Position in the walk and
                // wrapping in a sequence must make no difference.
                EXPECT_NEAR(target->position().x, c.xAfterStartingTick, 1e-3);
                tick();
                EXPECT_NEAR(target->position().x, c.xAfterStartingTick + 1, 1e-3);
            }
        }
    }
}

TEST_F(ActionTest, ToActionsStartFromWhatTheNodeHoldsAtTheirFirstStep) {
    // The node's value changes after runAction and before the first tick:
    // alone, eased or as a sequence's step, the action starts from the new
    // value (`from`) and moves 1/60 of the way in the first tick.
    struct Case {
        const char* what;
        // Builds a new action for each form, because one already given to a node cannot be run on
        // another.
        std::function<ActionInterval*()> make;
        std::function<void(Node*, float)> set;
        std::function<float(Node*)> read;
        // The expected value at any time is from + (to - from) * t. Opacity is stored in whole
        // steps, so a fade may be off by half a step, hence its 0.51.
        float from, to, tolerance;
    } cases[] = {
        {"move",
         [] {
             return MoveTo::create(1, {60, 0});
         },
         [](Node* n, float v) { n->setPosition(v, 0); }, [](Node* n) { return n->position().x; },
         30, 60, 1e-3f},
        {"scale", [] { return ScaleTo::create(1, 2.2f); }, [](Node* n, float v) { n->setScale(v); },
         [](Node* n) { return n->scaleX(); }, 1.6f, 2.2f, 1e-4f},
        {"rotate", [] { return RotateTo::create(1, 90); },
         [](Node* n, float v) { n->setRotation(v); }, [](Node* n) { return n->rotation(); }, 30, 90,
         1e-3f},
        {"rotate by", [] { return RotateBy::create(1, 60); },
         [](Node* n, float v) { n->setRotation(v); }, [](Node* n) { return n->rotation(); }, 30, 90,
         1e-3f},
        {"fade", [] { return FadeTo::create(1, 0); },
         [](Node* n, float v) { n->setOpacity(static_cast<std::uint8_t>(v)); },
         [](Node* n) { return static_cast<float>(n->opacity()); }, 120, 0, 0.51f},
        {"jump",
         [] {
             return JumpTo::create(1, {60, 0}, 0, 1);
         },
         [](Node* n, float v) { n->setPosition(v, 0); }, [](Node* n) { return n->position().x; },
         30, 60, 1e-3f},
    };
    enum Form { Alone, Eased, InSequence };
    for (const Case& c : cases) {
        for (Form form : {Alone, Eased, InSequence}) {
            Node* n = addNode(scene);
            ActionInterval* a = c.make();
            n->runAction(form == Alone   ? static_cast<Action*>(a)
                         : form == Eased ? static_cast<Action*>(EaseSineInOut::create(a))
                                         : Sequence::create({a}));
            // Set after runAction but before any tick. The plain move then reads 30.5 after one
            // tick; had it kept the 0 it was started at, it would read 1.
            c.set(n, c.from);
            tick();
            // The eased form has covered far less after one tick: sineInOut(1/60) is about 0.0007.
            const double t = form == Eased ? easing::sineInOut(1.0 / 60) : 1.0 / 60;
            SCOPED_TRACE(std::string(c.what) + " form " + std::to_string(form));
            EXPECT_NEAR(c.read(n), c.from + (c.to - c.from) * t, c.tolerance);
            tick(59);
            EXPECT_NEAR(c.read(n), c.to, c.tolerance);
        }
    }
}

TEST_F(ActionTest, SpawnRunsItsStepsSideBySideAsOneStepOfASequence) {
    node->runAction(Sequence::create(
        {Spawn::create({MoveTo::create(1, {60, 0}), ScaleTo::create(0.5, 2.0f), note("a")}),
         note("after"), MoveTo::create(0.5, {0, 0})}));
    // The sequence counts as one running action, however many steps the spawn inside it advances
    // together.
    EXPECT_EQ(node->runningActionCount(), 1u);
    tick(30);
    // At 30 ticks the scale is finished and the move is halfway; "after" has to wait for the
    // longer of the two.
    EXPECT_NEAR(node->position().x, 30, 1e-3);
    EXPECT_FLOAT_EQ(node->scaleX(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    tick(29);
    EXPECT_EQ(log.size(), 1u);
    tick();  // the longest step ends on tick 60, and the sequence goes on
    EXPECT_EQ(log, (std::vector<std::string>{"a", "after"}));
    tick(30);
    EXPECT_NEAR(node->position().x, 0, 1e-3);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, SpawnHandsOnWhatItsLongestStepLeavesOfTheTick) {
    // 1.5 ticks long (0.025 s): the move after it is half a tick in at tick 2.
    const auto start = director().ticks();
    node->runAction(
        Sequence::create({Spawn::create({DelayTime::create(0.01), DelayTime::create(0.025)}),
                          note("spawned"), MoveTo::create(1, {60, 0})}));
    tick();
    EXPECT_TRUE(log.empty());
    tick();
    EXPECT_EQ(director().ticks() - start, 2u);
    EXPECT_EQ(log.size(), 1u);
    // Tick 2 ends at 0.03333 s, 0.00833 s past the longest step, so x is 0.5. Counting from the
    // shorter delay would hand on 0.02333 s and give 1.4.
    EXPECT_NEAR(node->position().x, 0.5, 1e-3);
    EXPECT_DOUBLE_EQ(Spawn::create({DelayTime::create(0.5), DelayTime::create(2)})->duration(), 2);
}

TEST_F(ActionTest, SpawnRepeatsAndStopsWithAllItsSteps) {
    int passes = 0;
    node->runAction(RepeatForever::create(
        Spawn::create({MoveTo::create(0.5, {30, 0}),
                       Sequence::create({DelayTime::create(1), CallFunc::create([&] {
                                             ++passes;
                                             // Puts the node back for the next pass. Without it
                                             // the move would start at 30, where the last pass
                                             // left it, and have no distance to cover, so the x =
                                             // 15 below would not show that it runs again.
                                             node->setPosition(0, 0);
                                         })})})));
    tick(120);
    EXPECT_EQ(passes, 2);
    tick(15);
    EXPECT_NEAR(node->position().x, 15, 1e-3);
    node->stopAllActions();
    tick(60);
    EXPECT_NEAR(node->position().x, 15, 1e-3);
    EXPECT_EQ(passes, 2);

    // A step that stops the node's actions ends the spawn there: later steps never run.
    Node* other = addNode(scene);
    other->runAction(Spawn::create({CallFunc::create([other] { other->stopAllActions(); }),
                                    note("never"), MoveTo::create(1, {9, 9})}));
    tick(5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(other->position(), (Point{0, 0}));
}

TEST_F(ActionTest, BoundCallBackGetsItsArgumentsAndNeverOutlivesItsTarget) {
    struct Screen : Node {
        void land(int which, Point at) { landed.push_back({which, at}); }
        std::vector<std::pair<int, Point>> landed;
    };
    // Never added to the scene, so the reference from new is the only one, and the release below
    // frees the screen while its call-back is still waiting.
    auto* screen = new Screen;
    int which = 2;
    node->runAction(Sequence::create({CallFunc::create(screen, &Screen::land, which, Point{3, 4}),
                                      CallFunc::create(screen, &Screen::land, 4, Point{})}));
    which = 3;  // copied when bound
    tick();
    EXPECT_EQ(screen->landed, (std::vector<std::pair<int, Point>>{{2, {3, 4}}, {4, {}}}));

    node->runAction(Sequence::create(
        {DelayTime::create(0.5), CallFunc::create(screen, &Screen::land, 1, Point{})}));
    screen->release();
    tick(60);  // no crash, nothing called on the freed screen (ASan checks it)
}
