#include <algorithm>
#include <functional>

#include "ForestScene.h"
#include "LevelSelection.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "eng/Audio.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Settings.h"

using namespace eng;
using scene_tests::ScreenTest;

namespace {

const std::string kPet = "Lunetta png/forest scene/pet in forest scene/";
const std::string kHair = "Lunetta png/forest scene/Forest-priencess-rough-hairs.png";
const std::string kBrush = "Lunetta png/forest scene/Hair Brush.png";
const std::string kPetBrush = kPet + "grid/Hair brush button.png";
const std::string kIcons[3] = {kPet + "grid/potion 1 button 2.png",
                               kPet + "grid/Potion 2 button 2.png",
                               kPet + "grid/Potion3 button 2.png"};
const std::string kPourers[3] = {kPet + "grid/potion 1 button.png",
                                 kPet + "grid/Potion 2 button.png",
                                 kPet + "grid/Potion3 button.png"};

// Points of the tests' own: beside the princess's hair; where a finger moves
// or lifts once it no longer matters (anywhere; after the pet's brushing; after
// the princess's); where the pet brush is dragged, and dragged again, away from
// the pet; where a potion is dropped away from its target; bottom right, over
// nothing a touch works on.
constexpr Point kBesideTheHair{600, 300};
constexpr Point kAnywhere{100, 100};
constexpr Point kLiftAfterThePet{300, 300};
constexpr Point kLiftAfterThePrincess{300, 800};
constexpr Point kBrushDraggedTo{400, 700};
constexpr Point kBrushDraggedAgainTo{500, 800};
constexpr Point kAwayFromTheTarget{500, 300};
constexpr Point kNothingBottomRight{700, 100};

class ForestTest : public ScreenTest<ForestScene> {
protected:
    // Straight into the scene for princess 2, as the map's station 1 would.
    void openForest() { openScreen<ForestScene>(2); }
    // A fresh scene, as every entry builds one.
    void enterForest() { enterScreen<ForestScene>(2); }

    // Bee N (the one whose wings beestartN starts); made in the order 2, 1, 4, 3.
    Sprite* bee(int n) {
        constexpr int rank[5] = {0, 2, 1, 4, 3};
        return node("bee1.png", rank[n]);
    }
    Sprite* bush(int n) {
        return n % 2 ? node("Lunetta png/forest scene/Bush-1.png", (n + 1) / 2)
                     : node("Lunetta png/forest scene/bush-2.png", n / 2);
    }
    ParticleSystem* starBurst() { return childOf<ParticleSystem>(layer()); }
    ParticleSystem* glow(int potion) { return childOf<ParticleSystem>(node(kPourers[potion - 1])); }
    // `n` moves that keep a tool over a hair, wobbling by a few units.
    void strokes(Point over, int n) {
        for (int i = 0; i < n; ++i)
            move({over.x + static_cast<float>(i % 2) * 6, over.y});
    }

    // --- the stages, as a player goes through them ---
    // Taps the four bees and the four bushes before any bee has moved.
    void clearAll() {
        for (int n : {1, 2, 3, 4})
            tap(centreOf(bee(n)));
        for (int n : {1, 2, 3, 4})
            tap(centreOf(bush(n)));
        wait(1.0);  // the brush slides in
    }
    // Takes the hair brush and brushes the princess until her hair is gone.
    void brushPrincess() {
        press(centreOf(node(kBrush)));
        strokes(centreOf(node(kHair)), 85);
        release(centreOf(node(kHair)));
    }
    // Until the pet, its tray and the hint hand are in.
    void petEntrance() { wait(4.6); }
    void brushPet() {
        Sprite* hair = node(kPet + "rough hairs.png");
        press(centreOf(node(kPetBrush)));
        strokes(centreOf(hair), 85);
        release(centreOf(hair));
        wait(0.6);  // the icons, sent home by the release, are back
    }
    // Drops potion N on the pet and lets go; returns the game time of the drop.
    double dropPotion(int n) {
        const Point target = placed("dropTarget");
        press(centreOf(node(kIcons[n - 1])));
        move({target.x - 30, target.y - 40});
        move(target);
        const double dropped = director().gameTime();
        release(target);
        return dropped;
    }
    void playToNextButton() {
        clearAll();
        brushPrincess();
        petEntrance();
        brushPet();
        dropPotion(1);
        wait(6.0);
        tap(kNothingBottomRight);  // the first touch up after the pour
        ASSERT_NE(nextButton(), nullptr);
        ASSERT_TRUE(nextButton()->isVisible());
    }
};

}  // namespace

TEST_F(ForestTest, ThePrincessCriesAndTheBeesFlapOnlyWhileTheyFly) {
    openForest();
    EXPECT_EQ(looping(), std::vector<std::string>{"sounds/bee.mp3"});
    auto* tears = dynamic_cast<ProgressTimer*>(layer()->children()[2]);
    ASSERT_NE(tears, nullptr);
    EXPECT_FALSE(nextButton()->isVisible());
    EXPECT_TRUE(hintHand()->isVisible());
    EXPECT_EQ(barCover()->tag(), 1);
    for (const auto& p : kPourers)
        EXPECT_FALSE(node(p)->isVisible()) << p;
    EXPECT_FALSE(starBurst()->isEmitting());

    // Each bee rests, then flies with its wings going (action tag 1), then rests again.
    struct Case {
        int bee;
        double setsOff, arrives, rests;
        Point far;
    } cases[] = {{4, 0.4, 1.5, 0.5, landed("bee", 4)},
                 {1, 0.5, 2.5, 1.5, landed("bee", 1)},
                 {3, 0.7, 2.0, 1.7, landed("bee", 3)},
                 {2, 0.8, 2.3, 1.0, landed("bee", 2)}};
    const double start = director().gameTime();
    for (const auto& c : cases) {
        waitUntil(start + c.setsOff - 0.05);
        EXPECT_EQ(bee(c.bee)->actionByTag(1), nullptr) << c.bee;
        wait(0.1);
        EXPECT_NE(bee(c.bee)->actionByTag(1), nullptr) << c.bee;
    }
    EXPECT_FLOAT_EQ(tears->percentage(), 0);
    for (const auto& c : cases) {
        waitUntil(start + c.arrives + c.rests / 2);  // resting at the far point
        const Sprite* b = bee(c.bee);
        EXPECT_EQ(b->actionByTag(1), nullptr) << c.bee;
        EXPECT_NEAR(b->position().x, c.far.x, 0.01) << c.bee;
        EXPECT_NEAR(b->position().y, c.far.y, 0.01) << c.bee;
    }
    waitUntil(start + 4.1);  // the tears have run down and the eyes blink
    EXPECT_FLOAT_EQ(tears->percentage(), 100);
    EXPECT_GT(node("Lunetta png/forest scene/forest priencess eye lids.png")->opacity(), 0);
}

TEST_F(ForestTest, ABeeAndABushUnderOneTouchCountTwo) {
    openForest();
    // Bee 3 rests over bush 2's left edge until it sets off.
    const Rect b = bee(3)->boundingBox(), bush2 = bush(2)->boundingBox();
    ASSERT_TRUE(b.intersectsRect(bush2));
    const Point both{(std::max(b.minX(), bush2.minX()) + std::min(b.maxX(), bush2.maxX())) / 2,
                     (std::max(b.minY(), bush2.minY()) + std::min(b.maxY(), bush2.maxY())) / 2};
    tap(both);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/lice.wav", "sounds/tweezer.wav"}));
    EXPECT_EQ(bee(3)->tag(), 1);
    // Six more make eight: the brush comes at the sixth one's touch up.
    for (int n : {1, 2, 4})
        tap(centreOf(bee(n)));
    for (int n : {1, 3})
        tap(centreOf(bush(n)));
    EXPECT_EQ(node(kBrush)->runningActionCount(), 0u);
    tap(centreOf(bush(4)));
    wait(1.0);
    EXPECT_FLOAT_EQ(node(kBrush)->position().x, landed("hairBrush").x);
    EXPECT_FLOAT_EQ(node(kBrush)->position().y, landed("hairBrush").y);
}

TEST_F(ForestTest, TheBrushSlidesInAtTheTouchUpAfterTheEighthRemoval) {
    openForest();
    for (int n : {1, 2, 3, 4})
        tap(centreOf(bee(n)));
    for (int n : {1, 2, 3})
        tap(centreOf(bush(n)));
    // A tapped bush falls out at the bottom; a second tap on where it was does nothing.
    Sprite* brush = node(kBrush);
    press(centreOf(bush(4)));
    wait(0.5);
    EXPECT_EQ(brush->runningActionCount(), 0u);
    EXPECT_FLOAT_EQ(brush->position().x, placed("hairBrush").x);
    release(centreOf(bush(4)));
    EXPECT_EQ(brush->runningActionCount(), 1u);
    wait(1.0);
    EXPECT_FLOAT_EQ(brush->position().x, landed("hairBrush").x);
    EXPECT_FLOAT_EQ(bush(4)->position().y, -111);
    EXPECT_FLOAT_EQ(bush(1)->rotation(), 50);
    EXPECT_FLOAT_EQ(bush(2)->rotation(), -50);
    EXPECT_EQ(count("sounds/tweezer.wav"), 2);
    EXPECT_EQ(count("sounds/btn_click.wav"), 2);
    EXPECT_FALSE(hintHand()->isVisible());
}

TEST_F(ForestTest, EightyFiveStrokesClearTheHairAndTheBarThenShowsAHundred) {
    openForest();
    const Point parked = barCover()->position();
    clearAll();
    Sprite* hair = node(kHair);
    Sprite* brush = node(kBrush);
    press(centreOf(brush));
    EXPECT_FLOAT_EQ(brush->rotation(), 10);
    move(kBesideTheHair);  // no stroke
    EXPECT_EQ(hair->opacity(), 255);
    EXPECT_EQ(barCover()->tag(), 1);
    strokes(centreOf(hair), 40);
    EXPECT_EQ(barCover()->tag(), 0);
    EXPECT_FLOAT_EQ(bar()->percentage(), 40);
    // Let go: the brush stays where it was, upright, and is taken up again there.
    const Point letGo = brush->position();
    release(letGo);
    wait(1.0);
    EXPECT_EQ(brush->position(), letGo);
    EXPECT_FLOAT_EQ(brush->rotation(), 0);
    EXPECT_FLOAT_EQ(barCover()->position().x, window(ForestScene::kGaugeShown).x);
    press(letGo);
    strokes(centreOf(hair), 44);
    EXPECT_EQ(hair->opacity(), 3);
    EXPECT_FLOAT_EQ(bar()->percentage(), 84);
    EXPECT_EQ(count("sounds/sparkle.wav"), 0);
    strokes(centreOf(hair), 1);
    EXPECT_EQ(hair->opacity(), 0);
    EXPECT_FLOAT_EQ(bar()->percentage(), 100);
    EXPECT_EQ(barCover()->tag(), 1);
    EXPECT_TRUE(starBurst()->isEmitting());
    EXPECT_EQ(count("sounds/sparkle.wav"), 1);
    const Point done = brush->position();
    move(kAnywhere);  // the brush is no longer held
    EXPECT_EQ(brush->position(), done);
    release(kAnywhere);
    wait(1.6);
    EXPECT_FLOAT_EQ(barCover()->position().x, parked.x);
    EXPECT_FLOAT_EQ(brush->position().x, placed("hairBrush").x);
    EXPECT_FLOAT_EQ(node("Lunetta png/forest scene/princess.png")->position().x,
                    landed("princess").x);
    EXPECT_FALSE(node("Lunetta png/forest scene/forest priencess eye lids.png")->isVisible());
}

TEST_F(ForestTest, ThePetBrushReturnsOnReleaseAndIsTakenAgainOnlyOnceBack) {
    openForest();
    clearAll();
    brushPrincess();
    Sprite* button = node(kPetBrush);
    const Point tray = landed("petBrushButton");
    wait(4.4);  // in the tray, but the pet is not in yet
    events.clear();
    tap(tray);
    EXPECT_EQ(count("sounds/btn_click.wav"), 0);
    wait(0.2);  // handstart
    EXPECT_TRUE(hintHand()->isVisible());
    EXPECT_FLOAT_EQ(hintHand()->position().x, window(ForestScene::kHandAtBrush).x);

    press(tray);
    EXPECT_EQ(count("sounds/btn_click.wav"), 1);
    EXPECT_FLOAT_EQ(button->rotation(), 10);
    EXPECT_FALSE(hintHand()->isVisible());
    move(kBrushDraggedTo);
    EXPECT_EQ(button->position(), kBrushDraggedTo);
    release(kBrushDraggedTo);
    EXPECT_FLOAT_EQ(button->rotation(), 0);
    wait(0.25);  // on its way back: it cannot be taken
    const Point halfway = button->position();
    EXPECT_NE(halfway, tray);
    press(halfway);
    move(kBrushDraggedAgainTo);
    EXPECT_EQ(count("sounds/btn_click.wav"), 1);
    EXPECT_NE(button->position(), kBrushDraggedAgainTo);
    release(kBrushDraggedAgainTo);
    wait(0.3);
    EXPECT_EQ(button->position(), tray);
    press(tray);
    EXPECT_EQ(count("sounds/btn_click.wav"), 2);
    EXPECT_FLOAT_EQ(button->rotation(), 10);
}

TEST_F(ForestTest, APetBrushTakenAwayMidDragGoesHome) {
    startGame();
    for (const TakenAway how : {TakenAway::Cancel, TakenAway::Pause}) {
        SCOPED_TRACE(nameOf(how));
        enterForest();
        clearAll();
        brushPrincess();
        petEntrance();
        Sprite* button = node(kPetBrush);
        press(landed("petBrushButton"));
        move(kBrushDraggedTo);
        takeAway(how);
        EXPECT_FLOAT_EQ(button->rotation(), 0);
        wait(0.6);
        EXPECT_EQ(button->position(), landed("petBrushButton"));
    }
}

TEST_F(ForestTest, TheBarSlidesInAgainForThePetFromZero) {
    openForest();
    const Point parked = barCover()->position();
    clearAll();
    brushPrincess();
    petEntrance();
    EXPECT_EQ(barCover()->tag(), 1);
    EXPECT_FLOAT_EQ(bar()->percentage(), 100);
    Sprite* hair = node(kPet + "rough hairs.png");
    press(centreOf(node(kPetBrush)));
    strokes(centreOf(hair), 1);
    EXPECT_EQ(barCover()->tag(), 0);
    EXPECT_FLOAT_EQ(bar()->percentage(), 1);
    strokes(centreOf(hair), 84);
    EXPECT_EQ(hair->opacity(), 0);
    EXPECT_FLOAT_EQ(bar()->percentage(), 100);
    EXPECT_EQ(count("sounds/sparkle.wav"), 2);
    release(kLiftAfterThePet);
    wait(1.0);
    // Gone for good, and the brush rests in the tray, disabled.
    EXPECT_FLOAT_EQ(barCover()->position().x, parked.x);
    EXPECT_EQ(barCover()->tag(), 0);
    const Point rest{landed("petBrushButton").x, ForestScene::kPetBrushRestY * kH};
    EXPECT_EQ(node(kPetBrush)->position(), rest);
    events.clear();
    press(rest);
    EXPECT_EQ(count("sounds/btn_click.wav"), 0);
}

TEST_F(ForestTest, ADroppedPotionPoursAndDisablesEveryPotionUntilItsPourEnds) {
    openForest();
    clearAll();
    brushPrincess();
    petEntrance();
    brushPet();
    // Dropped outside the target: back to the tray at the touch up.
    Sprite* icon2 = node(kIcons[1]);
    const Point home2 = icon2->position();
    events.clear();
    press(centreOf(icon2));
    EXPECT_EQ(count("sounds/btn_click.wav"), 1);
    move(kAwayFromTheTarget);
    EXPECT_EQ(icon2->position(), kAwayFromTheTarget);
    EXPECT_EQ(node(kPourers[1])->position(), kAwayFromTheTarget);
    EXPECT_FALSE(node(kPourers[1])->isVisible());
    release(kAwayFromTheTarget);
    wait(0.6);
    EXPECT_EQ(icon2->position(), home2);
    EXPECT_EQ(count("sounds/button_tap_new.mp3"), 0);

    const double dropped = dropPotion(1);
    EXPECT_EQ(count("sounds/button_tap_new.mp3"), 1);
    EXPECT_FALSE(node(kIcons[0])->isVisible());
    EXPECT_TRUE(node(kPourers[0])->isVisible());
    // While it pours no potion can be taken, the poured one included.
    wait(0.5);
    events.clear();
    for (const auto& icon : kIcons) {
        Sprite* s = node(icon);
        const Point before = s->position(), at = centreOf(s);
        press(at);
        move({at.x + 200, at.y});
        EXPECT_EQ(s->position(), before) << icon;
        release({at.x + 200, at.y});
    }
    EXPECT_EQ(count("sounds/btn_click.wav"), 0);
    // The glow and its loop from 2.3 s to 4.3 s after the drop.
    waitUntil(dropped + 2.2);
    EXPECT_FALSE(glow(1)->isEmitting());
    waitUntil(dropped + 2.4);
    EXPECT_TRUE(glow(1)->isEmitting());
    EXPECT_TRUE(glow(1)->isVisible());
    EXPECT_EQ(looping(), std::vector<std::string>{"sounds/fenpu.wav"});
    waitUntil(dropped + 4.2);
    EXPECT_TRUE(glow(1)->isEmitting());
    waitUntil(dropped + 4.4);
    EXPECT_FALSE(glow(1)->isEmitting());
    EXPECT_FALSE(glow(1)->isVisible());
    EXPECT_TRUE(looping().empty());
    // Look 2 has come in by the end of the pour.
    waitUntil(dropped + 6.0);
    EXPECT_EQ(node(kPet + "2.png")->opacity(), 255);
    EXPECT_TRUE(node(kIcons[0])->isVisible());
    EXPECT_FALSE(node(kPourers[0])->isVisible());
    Sprite* cap1 = node(kPet + "grid/cap.png");
    EXPECT_EQ(cap1->opacity(), 0);
    EXPECT_EQ(cap1->position(), placed("cap", 1));
    events.clear();
    press(centreOf(icon2));
    EXPECT_EQ(count("sounds/btn_click.wav"), 1);
}

TEST_F(ForestTest, TheNextButtonAppearsAtTheFirstTouchUpAfterTheFirstPour) {
    openForest();
    clearAll();
    brushPrincess();
    petEntrance();
    brushPet();
    dropPotion(1);
    wait(5.8);
    tap(kNothingBottomRight);  // the pour is not over yet
    EXPECT_FALSE(nextButton()->isVisible());
    wait(0.2);
    EXPECT_FALSE(nextButton()->isVisible());
    tap(kNothingBottomRight);
    EXPECT_TRUE(nextButton()->isVisible());
}

TEST_F(ForestTest, TheNextButtonRecordsStationOneOnlyOverNoProgress) {
    startGame();
    struct Case {
        int stored, after;
        bool written;
    } cases[] = {{0, 1, true}, {2, 2, false}};
    for (const auto& c : cases) {
        Settings::instance().setInt("level2", c.stored);
        enterForest();
        playToNextButton();
        events.clear();
        tap(nextButton()->position());
        EXPECT_EQ(soundsPlayed().front(), "sounds/click.mp3");
        EXPECT_EQ(screen(), "LevelSelection") << c.stored;
        EXPECT_EQ(Settings::instance().getInt("level2"), c.after) << c.stored;
        EXPECT_EQ(LevelSelection::CurrentLevel, c.after) << c.stored;
        EXPECT_EQ(events.count(EventKind::SettingWrite), c.written ? 1u : 0u) << c.stored;
        EXPECT_EQ(events.count(EventKind::SettingsFlush), c.written ? 1u : 0u) << c.stored;
    }
}

TEST_F(ForestTest, OnceTheBeesAreGoneEveryTouchUpStopsAllSounds) {
    openForest();
    for (int n : {1, 2, 3})
        tap(centreOf(bee(n)));
    EXPECT_EQ(looping(), std::vector<std::string>{"sounds/bee.mp3"});
    EXPECT_EQ(stops(), 0u);
    tap(centreOf(bee(4)));
    EXPECT_TRUE(looping().empty());
    EXPECT_EQ(stops(), 1u);
    tap(kNothingBottomRight);
    EXPECT_EQ(stops(), 2u);

    for (int n : {1, 2, 3, 4})
        tap(centreOf(bush(n)));
    wait(1.0);
    brushPrincess();
    petEntrance();
    brushPet();
    dropPotion(1);
    wait(2.5);
    ASSERT_EQ(looping(), std::vector<std::string>{"sounds/fenpu.wav"});
    tap(kNothingBottomRight);
    EXPECT_TRUE(looping().empty());
    EXPECT_TRUE(glow(1)->isEmitting());  // the glow itself goes on to its end
}

TEST_F(ForestTest, TheBackKeyReturnsToTheMapAtAnyStageAndRecordsNothing) {
    startGame();
    const Stage stages[] = {
        {"clearing", [] {}},
        {"princess brushing", [this] { clearAll(); }},
        {"pet entrance",
         [this] {
             clearAll();
             brushPrincess();
             wait(1);
         }},
        {"pour",
         [this] {
             clearAll();
             brushPrincess();
             petEntrance();
             brushPet();
             dropPotion(2);
             wait(2.5);
         }},
        {"next button shown", [this] { playToNextButton(); }},
    };
    expectBackAtEveryStage([this] { enterForest(); }, stages, "LevelSelection", "level2");
}

TEST_F(ForestTest, PrincessTwoIsRescuedFromTheMapToStationTwo) {
    startGame();
    enterScreen<LevelSelection>(2);
    tapImage("level selection/1.png");
    wait(2.1);
    ASSERT_EQ(screen(), "ForestScene");
    shot("forest-1-bees");
    clearAll();
    press(centreOf(node(kBrush)));
    strokes(centreOf(node(kHair)), 40);
    shot("forest-2-brushing");
    strokes(centreOf(node(kHair)), 45);
    release(kLiftAfterThePrincess);
    petEntrance();
    brushPet();
    dropPotion(3);
    wait(3.0);
    shot("forest-3-pour");
    wait(2.5);
    tap(kNothingBottomRight);
    ASSERT_TRUE(nextButton()->isVisible());
    wait(1.0);
    shot("forest-4-done");
    EXPECT_EQ(node(kPet + "4.png")->opacity(), 255);
    expectRescueEnds("level2");
}
