// The monkey's two watching oracles on small planted screens: a loop that
// outlives its screen, and a screen where touches change nothing.
#include "Oracles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EngineTest.h"
#include "eng/Action.h"
#include "eng/Audio.h"
#include "eng/Create.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Scene.h"

namespace {

using monkey::Oracles;

// A screen whose build, touch and leaving are given by the test.
struct Hooks {
    // Each hook may be left empty, since the screen tests it before calling, so scene({}) gives a
    // screen that only takes touches.
    std::function<void(eng::Layer&)> build, touched, left;
};

// N does nothing inside the class. It makes Screen<1>, Screen<2> and Screen<3> separate types, so
// one test can change between screens whose type names differ, and the reports are matched on
// those names.
template <int N>
class Screen : public eng::Layer {
public:
    // The hooks are copied in before init(), because init() is what calls build. Being a copy, the
    // screen does not see changes made to h afterwards.
    static eng::Scene* scene(const Hooks& h) {
        auto* s = eng::Scene::create();
        auto* l = new Screen();
        l->hooks_ = h;
        l->init();
        l->autorelease();
        s->addChild(l);
        return s;
    }
    // The build hook runs here, before scene() has put the layer into its scene and so before that
    // scene can be running. Whatever the hook starts, such as a sound, starts while the previous
    // screen is still up.
    bool init() override {
        eng::Layer::init();
        if (hooks_.build) hooks_.build(*this);
        setTouchEnabled(true);
        return true;
    }
    void onTouchesBegan(const eng::TouchSet&) override {
        if (hooks_.touched) hooks_.touched(*this);
    }
    // The hook runs ahead of the base class's onExit, so it can stop what the screen started
    // before the layer itself is taken down.
    void onExit() override {
        if (hooks_.left) hooks_.left(*this);
        eng::Layer::onExit();
    }

private:
    Hooks hooks_;
};

class OraclesTest : public testing_support::EngineTest {
protected:
    // The oracles are made last, after the engine is set up and leftover sounds are stopped, so
    // each test begins with nothing playing. Holding them by pointer is what allows this: a plain
    // member would be built with the fixture, before SetUp.
    void SetUp() override {
        EngineTest::SetUp();
        quiet();
        oracles = std::make_unique<Oracles>();
    }
    // The reverse of SetUp: the oracles go first, while the engine is still up, and so do not
    // watch the sounds being cut off.
    void TearDown() override {
        oracles.reset();
        quiet();
        EngineTest::TearDown();
    }
    // A touch as the monkey plays one: judged before and after.
    void monkeyTap(long move) {
        oracles->beforeTouch();
        tap({100, 100});
        oracles->afterTouch();
        oracles->afterMove(move);
    }
    static void quiet() {
        eng::Audio::instance().stopAllEffects();
        eng::Audio::instance().stopBackgroundMusic();
    }
    std::unique_ptr<Oracles> oracles;
};

Hooks building(std::function<void(eng::Layer&)> build) {
    return {.build = std::move(build), .touched = nullptr, .left = nullptr};
}

// --- loops outliving their screen ----------------------------------------------

struct LoopCase {
    // Also used as the suffix of the test's name, which gtest limits to letters, digits and
    // underscores.
    const char* name;
    bool loop;         // the first screen's effect loops
    bool music;        // and music plays on
    bool stopOnLeave;  // the first screen stops its effects when it goes
    bool flagged;
};

class LoopOracle : public OraclesTest, public ::testing::WithParamInterface<LoopCase> {};

// The effect starts only once the first screen is running, so the left hook captures id by
// reference and reads the value playEffect stored later. Both id and c are locals of this test,
// which works because the first screen is replaced before the body returns.
TEST_P(LoopOracle, FlagsALoopedEffectThatPlaysOnIntoTheNextScreen) {
    const LoopCase c = GetParam();
    unsigned id = 0;
    director().runWithScene(
        Screen<1>::scene({.build = nullptr, .touched = nullptr, .left = [&](eng::Layer&) {
                              if (c.stopOnLeave) eng::Audio::instance().stopEffect(id);
                          }}));
    tick(10);
    id = eng::Audio::instance().playEffect("sounds/fenpu.wav", c.loop);
    if (c.music) eng::Audio::instance().playBackgroundMusic("sounds/theme.mp3", true);
    tick(10);
    director().replaceScene(Screen<2>::scene({}));
    tick(2);
    // The message calls front() on a list that is normally empty. gtest evaluates streamed text
    // only when the expectation fails, and then there is an entry to show.
    if (!c.flagged) {
        EXPECT_TRUE(oracles->leakedLoops.empty()) << oracles->leakedLoops.front();
        return;
    }
    // This has to be an ASSERT, because front() below needs an entry. The reference taken there
    // points into the list, so it is used only before the next screen change, which could add to
    // the list and move it.
    ASSERT_EQ(oracles->leakedLoops.size(), 1u);
    const std::string& line = oracles->leakedLoops.front();
    EXPECT_NE(line.find("sounds/fenpu.wav: started on "), std::string::npos) << line;
    EXPECT_NE(line.find("Screen<1>, still playing on "), std::string::npos) << line;
    EXPECT_NE(line.find("Screen<2>"), std::string::npos) << line;
    // Said once, not at every later change.
    director().replaceScene(Screen<3>::scene({}));
    // Nothing has stopped the loop, so it is still playing as the third screen comes in, yet the
    // count must stay at one.
    tick(2);
    EXPECT_EQ(oracles->leakedLoops.size(), 1u);
}

// LoopStopped and MusicOnly keep looping music on across the change, so they also show that music
// is not reported. OneShot shows that an effect which does not loop is not reported either.
INSTANTIATE_TEST_SUITE_P(Cases, LoopOracle,
                         ::testing::Values(LoopCase{.name = "LoopLeft",
                                                    .loop = true,
                                                    .music = false,
                                                    .stopOnLeave = false,
                                                    .flagged = true},
                                           LoopCase{.name = "LoopStopped",
                                                    .loop = true,
                                                    .music = true,
                                                    .stopOnLeave = true,
                                                    .flagged = false},
                                           LoopCase{.name = "OneShot",
                                                    .loop = false,
                                                    .music = false,
                                                    .stopOnLeave = false,
                                                    .flagged = false},
                                           LoopCase{.name = "MusicOnly",
                                                    .loop = false,
                                                    .music = true,
                                                    .stopOnLeave = false,
                                                    .flagged = false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OraclesTest, ALoopTheNewScreenStartsWhileBuiltIsItsOwn) {
    // The second screen starts its buzz in its build, in the first one's
    // tick, as a screen's call-back builds the next one.
    director().runWithScene(Screen<1>::scene(building([](eng::Layer& l) {
        l.runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.1), eng::CallFunc::create([] {
                 // The argument is built before replaceScene is called, so the buzz begins while
                 // Screen<1> is still the running screen. An oracle that simply noted the running
                 // screen at that moment would blame Screen<1> and report a leak at once.
                 eng::Director::instance().replaceScene(Screen<2>::scene(building([](eng::Layer&) {
                     eng::Audio::instance().playEffect("sounds/bee.mp3", true);
                 })));
             })}));
    })));
    tick(20);
    // Without this check the empty list below would prove nothing: it would be just as empty if
    // the change had never happened.
    ASSERT_EQ(director().runningScreenName(), "(anonymous namespace)::Screen<2>");
    EXPECT_TRUE(oracles->leakedLoops.empty()) << oracles->leakedLoops.front();
    // ... and it must stop when that screen goes.
    director().replaceScene(Screen<3>::scene({}));
    tick(2);
    ASSERT_EQ(oracles->leakedLoops.size(), 1u);
    EXPECT_NE(oracles->leakedLoops.front().find("started on (anonymous namespace)::Screen<2>"),
              std::string::npos)
        << oracles->leakedLoops.front();
}

// --- dead ends -----------------------------------------------------------------------

// A screen that animates by itself for ever: a drifting node and a blink.
void ambient(eng::Layer& l) {
    // The drift repeats every 1.4 seconds and the blink every 3.1 (0.1 + 2.9 + 0.1), so the
    // picture keeps changing with no touch at all. The oracle must not take this movement for an
    // answer to a tap.
    eng::Node* drift = eng::Node::create();
    l.addChild(drift);
    drift->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::MoveTo::create(0.7, {300, 300}), eng::MoveTo::create(0.7, {0, 0})})));
    eng::Node* lid = eng::Node::create();
    l.addChild(lid);
    lid->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::FadeOut::create(0.1), eng::DelayTime::create(2.9), eng::FadeIn::create(0.1)})));
}

struct DeadEndCase {
    const char* name;
    bool tapsDoSomething;
    int taps;  // one a second
    bool flagged;
};

class DeadEndOracle : public OraclesTest, public ::testing::WithParamInterface<DeadEndCase> {};

// The hooks share answer by reference: build fills it in while the scene is made, and touched
// flips its visibility later. Its fade waits 150 seconds, beyond the two minutes, so a pending
// change must not hold back the report.
TEST_P(DeadEndOracle, FlagsTwoMinutesOfTouchesThatChangeNothing) {
    const DeadEndCase c = GetParam();
    eng::Node* answer = nullptr;
    Hooks h;
    h.build = [&](eng::Layer& l) {
        ambient(l);
        answer = eng::Node::create();
        l.addChild(answer);
        // A wait the child cannot shorten.
        answer->runAction(
            eng::Sequence::create({eng::DelayTime::create(150), eng::FadeOut::create(1)}));
    };
    if (c.tapsDoSomething)
        h.touched = [&](eng::Layer&) { answer->setVisible(!answer->isVisible()); };
    // scene() copies h, so both hooks must be set by now.
    director().runWithScene(Screen<1>::scene(h));
    tick();
    // The oracle is asked twice with the same move number, right after the tap and again 58 ticks
    // later, so an effect that shows only after a moment is judged too.
    for (int i = 1; i <= c.taps; ++i) {
        monkeyTap(i);
        tick(58);
        oracles->afterMove(i);
    }
    if (!c.flagged) {
        EXPECT_TRUE(oracles->deadEnds.empty()) << oracles->deadEnds.front();
        return;
    }
    ASSERT_EQ(oracles->deadEnds.size(), 1u) << "flagged once a stay";
    // Only the leading digits are matched, so 120 and 125 would both pass and the test does not
    // depend on the exact tap at which the report comes.
    EXPECT_NE(oracles->deadEnds.front().find("Screen<1>: 12"), std::string::npos)
        << oracles->deadEnds.front();
}

// At one tap a second, 200 taps run well past two minutes while 115 stop just short of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeadEndOracle,
    ::testing::Values(
        DeadEndCase{.name = "TapsIgnored", .tapsDoSomething = false, .taps = 200, .flagged = true},
        DeadEndCase{.name = "TapsAnswered", .tapsDoSomething = true, .taps = 200, .flagged = false},
        DeadEndCase{
            .name = "NotLongEnough", .tapsDoSomething = false, .taps = 115, .flagged = false}),
    [](const auto& info) { return std::string(info.param.name); });

// The loop starts at 1 and so makes one tap fewer than kDeadEndTaps. The wait then goes 60 seconds
// past kDeadEndSeconds, which shows that time alone, without enough taps, is not reported.
TEST_F(OraclesTest, WaitingWithoutTouchingIsNoDeadEnd) {
    director().runWithScene(Screen<1>::scene(building(ambient)));
    for (int i = 1; i < Oracles::kDeadEndTaps; ++i)
        monkeyTap(i);
    tick(ticksFor(Oracles::kDeadEndSeconds + 60));
    oracles->afterMove(100);
    EXPECT_TRUE(oracles->deadEnds.empty()) << oracles->deadEnds.front();
}

// The 200 taps are split evenly over two screens. The same number on one screen is reported in the
// TapsIgnored case, so an empty list here means that the change of screen restarted the count.
TEST_F(OraclesTest, ANewScreenStartsItsStayAfresh) {
    director().runWithScene(Screen<1>::scene(building(ambient)));
    for (int i = 1; i <= 100; ++i) {
        monkeyTap(i);
        tick(58);
    }
    EXPECT_TRUE(oracles->insisting()) << "nothing worked for a while: no back key";
    director().replaceScene(Screen<2>::scene(building(ambient)));
    // The replacement is given a tick to take effect before insisting() is read, since it must now
    // answer for the new screen.
    tick();
    EXPECT_FALSE(oracles->insisting());
    for (int i = 101; i <= 200; ++i) {
        monkeyTap(i);
        tick(58);
    }
    EXPECT_TRUE(oracles->deadEnds.empty()) << oracles->deadEnds.front();
}

}  // namespace
