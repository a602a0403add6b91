/*
 * Plays the rock pet screen through simulated touches and checks feeding, brushing and pouring,
 * then what the next button and the back key do. The fixture's helpers find sprites by image name
 * and act out one step each, so a test reads as a sequence of steps followed by waits and checks.
 * Sounds and stored settings are read from a shared event log, which tests clear just before the
 * part they count. Game time moves on through waits and ticks, so the order of steps and waits
 * matters.
 */
#include <algorithm>

#include "LevelSelection.h"
#include "RockPetScene.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "eng/Audio.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Settings.h"

using namespace eng;
using scene_tests::ScreenTest;

namespace {

const std::string kDir = "Lunetta png/rock scene/";
// Points of the tests' own: a drag's first step out of the tray, on its way
// to the mouth or the pet; where strawberries are dropped away from the mouth;
// away from the hair; bottom right, over nothing a touch works on.
constexpr Point kOnTheWayToTheMouth{200, 400};
constexpr Point kOnTheWayToThePet{200, 300};
constexpr Point kAwayFromTheMouth{500, 700};
constexpr Point kAwayFromTheHair{600, 800};
constexpr Point kNothingBottomRight{700, 100};

// The sprite helpers look their node up anew on each call, so they stay usable after a test enters
// the screen again.
class RockPetTest : public ScreenTest<RockPetScene> {
protected:
    // For tests that call startGame() once and then enter the screen several times; openPet() is
    // used where a test opens it once and makes no startGame() call of its own.
    void enterPet() { enterScreen<RockPetScene>(1); }
    void openPet() { openScreen<RockPetScene>(1); }

    Sprite* strawberry(int n) { return node(kDir + "s" + std::to_string(n) + ".png"); }
    Sprite* strawberryIcon() { return node(kDir + "grid/1.png"); }
    Sprite* combIcon() { return node(kDir + "grid/2.png"); }
    Sprite* potionIcon() { return node(kDir + "grid/Potion3 button 2.png", 1); }
    Sprite* pouring() { return node(kDir + "grid/Potion3 button.png"); }
    Sprite* brush() { return node(kDir + "Hair Brush.png"); }
    Sprite* pet() { return node(kDir + "pet.png"); }
    Sprite* redbody() { return node(kDir + "red-body.png"); }
    Sprite* hair() { return node(kDir + "rough-hairs.png"); }
    Sprite* mouth() { return node(kDir + "mouth.png"); }
    // The glow hangs under the pouring bottle, not under the icon in the tray.
    ParticleSystem* glow() { return childOf<ParticleSystem>(pouring()); }

    // --- the three steps, as a player does them ---
    void feed() {
        press(centreOf(strawberryIcon()));
        move(kOnTheWayToTheMouth);
        move(centreOf(mouth()));
        release(centreOf(mouth()));
    }
    // The brush from the comb icon, its tip over the hair for `n` moves.
    void brushHair(int n = 85) {
        press(centreOf(combIcon()));
        // The hair is tested against the brush's tip, not the finger, so the offset is taken off
        // to bring the tip to the middle of the hair.
        const Point over = centreOf(hair()) - RockPetScene::kTipOffset;
        // The x swings between 0 and 6 units so that each move differs from the last. A move over
        // the hair takes 3 off its opacity: 84 moves leave 255 - 252 = 3, and the default 85 bring
        // it to 0.
        for (int i = 0; i < n; ++i)
            move({over.x + static_cast<float>(i % 2) * 6, over.y});
        release(over);
    }
    // Drops the potion on the pet; returns the game time of the drop.
    double pour() {
        press(centreOf(potionIcon()));
        move(kOnTheWayToThePet);
        move(centreOf(pet()));
        // Read before the release, so whatever time the release takes is already counted when a
        // test waits until `dropped` plus some seconds.
        const double dropped = director().gameTime();
        release(centreOf(pet()));
        return dropped;
    }
};

}  // namespace

TEST_F(RockPetTest, MissedStrawberriesGoBackToTheTrayAndAreEatenOnlyOnce) {
    openPet();
    press(centreOf(strawberryIcon()));
    EXPECT_EQ(count("sounds/btn_click.wav"), 2);  // the icon, then the heap under the finger
    EXPECT_FALSE(strawberryIcon()->isVisible());
    EXPECT_TRUE(hintHand()->isVisible());
    EXPECT_EQ(hintHand()->position(), window(RockPetScene::hintPlace("strawberries")));
    move(kAwayFromTheMouth);
    // All four strawberries follow the finger as one heap.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(strawberry(n)->position(), kAwayFromTheMouth) << n;
    release(kAwayFromTheMouth);
    wait(0.6);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(strawberry(n)->position(), placed("strawberry", n)) << n;
        EXPECT_EQ(strawberry(n)->opacity(), 0) << n;
    }
    EXPECT_TRUE(strawberryIcon()->isVisible());

    // Drops the clicks of the missed try, so the counts below belong to the feeding alone.
    events.clear();
    feed();
    EXPECT_EQ(count("sounds/Eating.wav"), 1);
    EXPECT_EQ(count("sounds/sparkle.wav"), 1);
    EXPECT_FALSE(hintHand()->isVisible());
    wait(1.03);  // at the mouth; the pet starts chewing
    EXPECT_EQ(strawberry(1)->position(), landed("strawberry", 1));
    EXPECT_GT(mouth()->opacity(), 0);
    wait(0.12);  // the first is eaten
    EXPECT_EQ(strawberry(1)->opacity(), 0);
    // The strawberries vanish one after another: the fourth is still whole when the first has
    // gone.
    EXPECT_EQ(strawberry(4)->opacity(), 255);
    wait(1.0);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(strawberry(n)->opacity(), 0) << n;
    EXPECT_EQ(mouth()->opacity(), 0);
    // The icon stays hidden and the tray spot does nothing.
    events.clear();
    // Taps the icon's layout place, since a hidden icon must not answer a touch there.
    tap(placed("strawberryIcon"));
    EXPECT_EQ(count("sounds/btn_click.wav"), 0);
    EXPECT_FALSE(strawberryIcon()->isVisible());
}

TEST_F(RockPetTest, TheBrushBringsTheBarAndALetGoSendsBothAway) {
    openPet();
    // Kept for the end of the test: a finished brushing sends the bar back to this place, while a
    // mere let-go sends it to kGaugeLetGo.
    const Point parked = barCover()->position();
    press(centreOf(combIcon()));
    EXPECT_TRUE(brush()->isVisible());
    EXPECT_FALSE(combIcon()->isVisible());
    // The cover's tag is 0 while the bar is called in and turns 1 as soon as it is sent away,
    // before the slide has ended.
    EXPECT_EQ(barCover()->tag(), 0);
    wait(0.3);
    EXPECT_EQ(barCover()->position(), window(RockPetScene::kGaugeShown));
    move(kAwayFromTheHair);
    EXPECT_EQ(hair()->opacity(), 255);
    release(kAwayFromTheHair);
    EXPECT_EQ(barCover()->tag(), 1);
    wait(0.6);
    EXPECT_EQ(barCover()->position(), window(RockPetScene::kGaugeLetGo));
    EXPECT_EQ(brush()->position(), placed("hairBrush"));
    EXPECT_FALSE(brush()->isVisible());
    EXPECT_TRUE(combIcon()->isVisible());

    events.clear();
    // One move short of the end: the bar gains 1 per move and stands at 84, with no sparkle yet.
    brushHair(84);
    EXPECT_EQ(hair()->opacity(), 3);
    EXPECT_FLOAT_EQ(bar()->percentage(), 84);
    EXPECT_EQ(count("sounds/sparkle.wav"), 0);
    // The brush needs this time to get home; only then is the comb icon back to be pressed again.
    wait(0.6);
    // The progress outlives the let-go, so a single further move finishes the hair: 3 - 3 = 0, and
    // the bar jumps from 84 to 100.
    brushHair(1);
    EXPECT_EQ(hair()->opacity(), 0);
    EXPECT_FLOAT_EQ(bar()->percentage(), 100);
    EXPECT_EQ(barCover()->tag(), 1);
    EXPECT_EQ(count("sounds/sparkle.wav"), 1);
    wait(1.0);
    EXPECT_EQ(barCover()->position(), parked);
    EXPECT_EQ(count("sounds/sparkle.wav"), 2);  // the brush is home
    EXPECT_TRUE(combIcon()->isVisible());
}

TEST_F(RockPetTest, EachPourGlowsFromTwoPointThreeSecondsAndTheLookChangesOnce) {
    openPet();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Each round counts its own sounds; without this the second would also see those of the
        // first.
        events.clear();
        const double dropped = pour();
        EXPECT_EQ(count("sounds/button_tap_new.mp3"), 1);
        EXPECT_FALSE(potionIcon()->isVisible());
        EXPECT_TRUE(pouring()->isVisible());
        // The checks stand 0.1 s either side of each change: the glow starts between 2.2 and 2.4 s
        // and stops between 4.2 and 4.4 s after the drop.
        waitUntil(dropped + 2.2);
        EXPECT_FALSE(glow()->isEmitting());
        waitUntil(dropped + 2.4);
        EXPECT_TRUE(glow()->isEmitting());
        EXPECT_EQ(looping(), std::vector<std::string>{"sounds/fenpu.wav"});
        waitUntil(dropped + 4.2);
        EXPECT_TRUE(glow()->isEmitting());
        waitUntil(dropped + 4.4);
        EXPECT_FALSE(glow()->isEmitting());
        EXPECT_TRUE(looping().empty());
        waitUntil(dropped + 6.0);
        // Holds in both rounds: the second pour leaves the new look in place instead of switching
        // back.
        EXPECT_EQ(redbody()->opacity(), 255);
        EXPECT_EQ(pet()->opacity(), 0);
        EXPECT_EQ(count("sounds/fenpu.wav"), 2);  // the loop, then once at the end
        EXPECT_TRUE(potionIcon()->isVisible());
        EXPECT_FALSE(pouring()->isVisible());
        EXPECT_EQ(redbody()->runningActionCount(), 0u);  // nothing more on a second pour
    }
}

TEST_F(RockPetTest, TheNextButtonShowsWhenThePourDoneLastEndsWithNoTouch) {
    openPet();
    feed();
    brushHair();
    wait(1.0);
    // A touch that hits nothing still ends in a touch up, which would bring the button if two
    // steps were enough.
    tap(kNothingBottomRight);
    EXPECT_FALSE(nextButton()->isVisible());  // two steps done
    pour();
    // The pour ends when the icon is back; no touch has ended since the drop.
    for (int i = 0; i < 420 && !potionIcon()->isVisible(); ++i) {
        // Checked on every tick up to the pour's end, so a button that came early would be caught.
        // At 60 ticks a second the limit of 420 is 7 s, more than the 6 s after which a pour is
        // over.
        EXPECT_FALSE(nextButton()->isVisible());
        tick();
    }
    // The loop also stops when its ticks run out; this tells that apart from a pour that really
    // ended.
    ASSERT_TRUE(potionIcon()->isVisible());
    expectRescueEnds("level1");
}

TEST_F(RockPetTest, TheNextButtonRecordsStationOneOnlyOverNoProgress) {
    startGame();
    struct Case {
        int stored, after;
        bool written;
    } cases[] = {{0, 1, true}, {2, 2, false}};
    for (const auto& c : cases) {
        Settings::instance().setInt("level1", c.stored);
        // Entering the pet's screen directly skips the map, which would otherwise set CurrentLevel
        // from the stored value.
        LevelSelection::CurrentLevel = c.stored;
        enterPet();
        feed();
        brushHair();
        const double dropped = pour();
        waitUntil(dropped + 6.0);
        tap(kNothingBottomRight);
        ASSERT_TRUE(nextButton()->isVisible());
        // From here only the tap on the button counts, so the first sound must be its click and
        // any write must come from it.
        events.clear();
        tap(nextButton()->position());
        EXPECT_EQ(soundsPlayed().front(), "sounds/click.mp3");
        EXPECT_EQ(screen(), "LevelSelection") << c.stored;
        EXPECT_EQ(Settings::instance().getInt("level1"), c.after) << c.stored;
        EXPECT_EQ(LevelSelection::CurrentLevel, c.after) << c.stored;
        // From 0 the station raises progress to 1 with one write and one flush; from 2 it must not
        // lower it, and the store is not touched at all.
        EXPECT_EQ(events.count(EventKind::SettingWrite), c.written ? 1u : 0u) << c.stored;
        EXPECT_EQ(events.count(EventKind::SettingsFlush), c.written ? 1u : 0u) << c.stored;
    }
}

TEST_F(RockPetTest, TheBackKeyReturnsToTheStoneScene) {
    openPet();
    feed();
    pressBack();
    EXPECT_EQ(screen(), "StoneScene");
    // One step of the three was done, yet leaving early records nothing.
    EXPECT_EQ(events.count(EventKind::SettingWrite), 0u);
}

TEST_F(RockPetTest, TheBackKeyMidPourTakesTheGlowsLoopAwayWithTheScene) {
    openPet();
    const double dropped = pour();
    // 3.0 s lies inside the glow, which runs from about 2.3 to 4.3 s, so its loop is certain to be
    // playing when the back key comes.
    waitUntil(dropped + 3.0);
    ASSERT_EQ(looping(), std::vector<std::string>{"sounds/fenpu.wav"});
    pressBack();
    ASSERT_EQ(screen(), "StoneScene");
    // Only the stone scene's own buzz, which it started as it was built.
    EXPECT_EQ(looping(), std::vector<std::string>{"sounds/animals132.wav"});
}

TEST_F(RockPetTest, ABrushTakenAwayMidDragGoesHomeWithItsBar) {
    startGame();
    for (const TakenAway how : {TakenAway::Cancel, TakenAway::Pause}) {
        SCOPED_TRACE(nameOf(how));
        enterPet();
        press(centreOf(combIcon()));
        move(kAwayFromTheHair);
        takeAway(how);
        // From here a touch taken away must look just like a normal let-go off the hair: the same
        // tag, the same 0.6 s way home and the same resting place for the bar.
        EXPECT_EQ(barCover()->tag(), 1);
        wait(0.6);
        EXPECT_EQ(brush()->position(), placed("hairBrush"));
        EXPECT_FALSE(brush()->isVisible());
        EXPECT_TRUE(combIcon()->isVisible());
        EXPECT_EQ(barCover()->position(), window(RockPetScene::kGaugeLetGo));
    }
}
