#include <algorithm>
#include <cmath>

#include "LevelSelection.h"
#include "RockPetScene.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "StoneScene.h"
#include "eng/Audio.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Settings.h"
#include "eng/Texture.h"

using namespace eng;
using scene_tests::ScreenTest;

namespace {

const std::string kDir = "Lunetta png/rock scene/princess rock scene/";
// Points over nothing a touch works on: top right, a little in from there,
// bottom right.
constexpr Point kNothingTopRight{700, 900};
constexpr Point kNothingNearTopRight{650, 850};
constexpr Point kNothingBottomRight{700, 100};
// Where the spray's box, still turned, covers both wounds.
constexpr Point kOverBothWounds{436, 241};

class StoneTest : public ScreenTest<StoneScene> {
protected:
    // Straight into the scene for princess 1, as the map's station 1 would.
    void openStone() { openScreen<StoneScene>(1); }
    StoneScene* stone() { return static_cast<StoneScene*>(layer()); }

    Sprite* fly(int n) { return node("fly1.png", n); }
    Sprite* spray() { return node(kDir + "spary.png"); }
    // The spray's hidden nozzle marker (beside its mist).
    Sprite* nozzle() { return childOf<Sprite>(spray()); }
    ParticleSystem* mist() { return childOf<ParticleSystem>(spray()); }
    Sprite* armrock() { return node(kDir + "rock-3.png", 1); }
    Sprite* legrock() { return node(kDir + "rock-3.png", 2); }
    Sprite* armwound() { return node(kDir + "wound-1.png", 1); }
    Sprite* legwound() { return node(kDir + "wound-2.png", 1); }
    Sprite* armpopup() { return node(kDir + "pop-up-2.png"); }
    Sprite* legpopup() { return node(kDir + "pop-up-1.png"); }
    Sprite* popupWound(Sprite* popup) { return static_cast<Sprite*>(popup->children().front()); }
    Sprite* dimmer() { return node(kDir + "Invesible layer.png"); }
    Sprite* hinthand1() { return node("Lunetta png/hand.png", 1); }
    Sprite* happylips() { return node(kDir + "Happy-lips.png", 1); }
    Sprite* sadlips() { return node(kDir + "sad-lips.png"); }
    ProgressTimer* tears() { return childOf<ProgressTimer>(layer()); }
    ParticleSystem* starBurst() { return childOf<ParticleSystem>(layer()); }

    // --- the stages, as a player goes through them ---
    // Both rocks tapped at once; the spray is in once the flights end.
    void clearRocks() {
        tap(centreOf(armrock()));
        tap(centreOf(legrock()));
        wait(2.4);
    }
    // Drags the spray from where it stands onto a wound: its pop-up opens.
    void openPopup(Sprite* wound) {
        press(spray()->position());
        move(centreOf(wound));
        release(centreOf(wound));
        wait(0.6);
    }
    // Where the spray stands upright with its nozzle over the pop-up's wound.
    Point nozzleOver(Sprite* popup) {
        const Sprite* w = popupWound(popup);
        const Point at = popup->convertToWorldSpace(w->position());
        const Size s = spray()->contentSize();
        return {at.x + s.width / 2 - nozzle()->position().x,
                at.y + s.height / 2 - nozzle()->position().y};
    }
    // Takes the spray in an open pop-up and waits until it stands upright.
    void takeSpray() {
        press(spray()->position());
        wait(0.25);
    }
    void sprayMoves(Point over, int n) {
        for (int i = 0; i < n; ++i)
            move({over.x + static_cast<float>(i % 2) * 4, over.y});
    }
    void healPopup(Sprite* popup) {
        takeSpray();
        const Point over = nozzleOver(popup);
        sprayMoves(over, 85);
        release(over);
    }
    void healBoth() {
        openPopup(armwound());
        healPopup(armpopup());
        wait(1.1);  // the spray is back
        openPopup(legwound());
        healPopup(legpopup());
    }
    void swatFlies(std::initializer_list<int> flies) {
        for (int n : flies)
            tap(centreOf(fly(n)));
    }
};

}  // namespace

TEST_F(StoneTest, ThePrincessCriesAndTheFliesFlapOnlyWhileTheyFly) {
    openStone();
    EXPECT_EQ(looping(), std::vector<std::string>{"sounds/animals132.wav"});
    EXPECT_TRUE(sadlips()->isVisible());
    EXPECT_FALSE(happylips()->isVisible());
    EXPECT_FLOAT_EQ(armwound()->scale(), 0.5f);
    EXPECT_EQ(armpopup()->scale(), 0);
    EXPECT_FALSE(nextButton()->isVisible());
    EXPECT_TRUE(hinthand1()->isVisible());
    ASSERT_NE(tears(), nullptr);
    EXPECT_FLOAT_EQ(tears()->percentage(), 0);
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(fly(n)->isFlippedX()) << n;

    // Fly 3 sets off at 0.2 s with its wings going and rests at its far point at 2.0 s.
    const double start = director().gameTime();
    wait(0.15);
    EXPECT_EQ(fly(3)->actionByTag(1), nullptr);
    wait(0.1);
    EXPECT_NE(fly(3)->actionByTag(1), nullptr);
    wait(2.1 - (director().gameTime() - start));
    EXPECT_EQ(fly(3)->actionByTag(1), nullptr);
    EXPECT_NEAR(fly(3)->position().x, landed("fly", 3).x, 0.01);
    EXPECT_NEAR(fly(3)->position().y, landed("fly", 3).y, 0.01);
    EXPECT_TRUE(fly(3)->isFlippedX());
    wait(0.15);
    EXPECT_FALSE(fly(3)->isFlippedX());  // it turns for the way back
    wait(4.1 - (director().gameTime() - start));
    EXPECT_FLOAT_EQ(tears()->percentage(), 100);
}

TEST_F(StoneTest, OneRockNeverBringsTheSprayAFlightEndingAfterBothDoes) {
    openStone();
    const float parked = spray()->position().x;
    tap(centreOf(armrock()));
    EXPECT_FALSE(stone()->rockActive(0));
    EXPECT_FALSE(hinthand1()->isVisible());
    wait(2.5);  // its flight has ended
    EXPECT_NEAR(armrock()->position().x, landed("armrock").x, 0.01);
    EXPECT_FLOAT_EQ(armrock()->rotation(), -360);
    EXPECT_EQ(spray()->position().x, parked);
    EXPECT_EQ(count("sounds/sparkle.wav"), 0);
    tap(centreOf(armrock()));  // gone for good
    EXPECT_EQ(count("sounds/btn_click.wav"), 1);

    tap(centreOf(legrock()));
    wait(1.9);
    EXPECT_EQ(spray()->position().x, parked);
    wait(0.5);  // the leg rock's flight ends, both rocks gone: the spray comes in
    EXPECT_EQ(count("sounds/sparkle.wav"), 1);
    EXPECT_TRUE(starBurst()->isEmitting());
    EXPECT_EQ(spray()->position(), landed("spray"));
    EXPECT_TRUE(hinthand1()->isVisible());
    // It shows the way from the spray to the princess.
    EXPECT_NEAR(hinthand1()->position().y, window(StoneScene::kHandAtSpray).y, 2);
    EXPECT_GT(hinthand1()->position().x, window(StoneScene::kHandTowardPrincess).x);
}

TEST_F(StoneTest, ASwattedFlyIgnoresTapsWhileItFalls) {
    openStone();
    Sprite* f = fly(2);
    tap(centreOf(f));
    EXPECT_EQ(count("sounds/lice.wav"), 1);
    EXPECT_FALSE(stone()->flyActive(1));
    wait(0.2);
    tap(centreOf(f));
    EXPECT_EQ(count("sounds/lice.wav"), 1);
    EXPECT_NE(f->rotation(), 0);
    wait(0.6);
    EXPECT_FLOAT_EQ(f->position().y, lunetta::kTumbledY);
    EXPECT_FLOAT_EQ(f->position().x, placed("fly", 2).x);
}

TEST_F(StoneTest, OnceTheSprayIsInEveryTouchUpStopsAllSoundsButDuringAPopupOpening) {
    openStone();
    swatFlies({2});
    tap(kNothingTopRight);
    EXPECT_EQ(stops(), 0u);
    clearRocks();
    ASSERT_EQ(looping(), std::vector<std::string>{"sounds/animals132.wav"});
    tap(kNothingTopRight);  // flies are left, yet the buzz ends
    EXPECT_EQ(stops(), 1u);
    EXPECT_TRUE(looping().empty());

    // Taking the spray turns it upright; dropping it on the arm opens the close-up.
    press(spray()->position());
    EXPECT_EQ(looping().size(), 0u);  // no pop-up open: no shower
    wait(0.2);
    EXPECT_FLOAT_EQ(spray()->rotation(), 0);
    move(centreOf(armwound()));
    EXPECT_EQ(dimmer()->opacity(), 255);
    EXPECT_EQ(armwound()->opacity(), 0);
    EXPECT_FLOAT_EQ(spray()->rotation(), 45);
    release(centreOf(armwound()));  // while it opens: the spray is blocked, nothing stops
    EXPECT_EQ(stops(), 1u);
    wait(0.6);
    EXPECT_EQ(armpopup()->scale(), 1);

    takeSpray();
    EXPECT_EQ(looping(), std::vector<std::string>{"sounds/shower.wav"});
    EXPECT_TRUE(mist()->isEmitting());
    release(spray()->position());
    EXPECT_TRUE(looping().empty());
    EXPECT_FALSE(mist()->isEmitting());
    wait(0.2);
    EXPECT_FLOAT_EQ(spray()->rotation(), 45);
    EXPECT_EQ(count("sounds/animals132.wav"), 0);  // the buzz never comes back
}

TEST_F(StoneTest, EachWoundOpensItsPopupOnceAndHealsInEightyFiveMoves) {
    openStone();
    clearRocks();
    openPopup(armwound());
    // With one pop-up open the other wound opens nothing.
    press(spray()->position());
    move(centreOf(legwound()));
    EXPECT_EQ(legwound()->opacity(), 255);
    release(centreOf(legwound()));
    wait(0.6);
    EXPECT_EQ(legpopup()->scale(), 0);

    takeSpray();
    const Point over = nozzleOver(armpopup());
    move({over.x, over.y + 80});  // the nozzle beside the wound: nothing
    EXPECT_EQ(barCover()->tag(), 1);
    EXPECT_EQ(popupWound(armpopup())->opacity(), 255);
    sprayMoves(over, 1);
    EXPECT_EQ(barCover()->tag(), 0);
    EXPECT_FLOAT_EQ(bar()->percentage(), 1);
    sprayMoves(over, 83);
    EXPECT_FLOAT_EQ(bar()->percentage(), 84);
    EXPECT_EQ(popupWound(armpopup())->opacity(), 3);
    EXPECT_EQ(count("sounds/sparkle.wav"), 2);  // each flight's end, both rocks gone
    sprayMoves(over, 1);
    EXPECT_EQ(popupWound(armpopup())->opacity(), 0);
    EXPECT_FLOAT_EQ(bar()->percentage(), 100);
    EXPECT_EQ(barCover()->tag(), 1);
    EXPECT_EQ(dimmer()->opacity(), 0);
    EXPECT_EQ(count("sounds/sparkle.wav"), 3);
    release(over);
    wait(1.1);
    EXPECT_EQ(armpopup()->scale(), 0);
    EXPECT_FLOAT_EQ(barCover()->position().x, window(StoneScene::kGaugeLeaves).x);
    EXPECT_FLOAT_EQ(spray()->position().x, StoneScene::kSprayBackX * kW);  // back for the leg

    // The healed arm opens nothing again; the leg opens its own.
    press(spray()->position());
    move(centreOf(armwound()));
    EXPECT_EQ(dimmer()->opacity(), 0);
    move(centreOf(legwound()));
    release(centreOf(legwound()));
    wait(0.6);
    EXPECT_EQ(legpopup()->scale(), 1);
    EXPECT_EQ(armpopup()->scale(), 0);
    healPopup(legpopup());
    wait(1.1);
    EXPECT_FLOAT_EQ(spray()->position().x,
                    StoneScene::kSprayAwayX * kW);  // no wound left: it stays away
}

// The dimmer is one colour: a few pixels stretched over the window, not a
// window-sized texture held for a layer that mostly stays invisible.
TEST_F(StoneTest, TheDimmerCoversTheWindowFromATinyPicture) {
    openStone();
    clearRocks();
    openPopup(armwound());
    ASSERT_EQ(dimmer()->opacity(), 255);
    const Rect box = dimmer()->boundingBox();
    EXPECT_NEAR(box.origin.x, 0, 1e-3);
    EXPECT_NEAR(box.origin.y, 0, 1e-3);
    EXPECT_NEAR(box.size.width, 768, 1e-3);
    EXPECT_NEAR(box.size.height, 1024, 1e-3);
    EXPECT_LE(dimmer()->texture()->width() * dimmer()->texture()->height(), 16 * 16);
}

TEST_F(StoneTest, WithAFlyLeftSheSmilesButTheNextButtonWaitsForTheLastFly) {
    openStone();
    swatFlies({2, 3, 4});
    clearRocks();
    healBoth();
    EXPECT_TRUE(happylips()->isVisible());
    EXPECT_FALSE(sadlips()->isVisible());
    EXPECT_FALSE(tears()->isVisible());
    EXPECT_FALSE(nextButton()->isVisible());

    // Fly 1 rests at its far point from 1.6 s to 1.8 s of every 4 s round.
    for (int i = 0; i < 300 && std::abs(fly(1)->position().x - landed("fly", 1).x) > 0.01f; ++i)
        tick();
    events.clear();
    press(centreOf(fly(1)));
    EXPECT_FALSE(nextButton()->isVisible());
    release(centreOf(fly(1)));
    EXPECT_TRUE(nextButton()->isVisible());
    EXPECT_EQ(count("sounds/sparkle.wav"), 2);
    EXPECT_EQ(nextButton()->position(), placed("nextButton"));

    events.clear();
    tap(nextButton()->position());
    EXPECT_EQ(soundsPlayed().front(), "sounds/click.mp3");
    EXPECT_EQ(screen(), "RockPetScene");
    EXPECT_EQ(events.count(EventKind::SettingWrite), 0u);
    EXPECT_EQ(events.count(EventKind::SettingsFlush), 0u);
}

TEST_F(StoneTest, TheBackKeyReturnsToTheMap) {
    openStone();
    clearRocks();
    openPopup(armwound());
    pressBack();
    EXPECT_EQ(screen(), "LevelSelection");
    EXPECT_EQ(events.count(EventKind::SettingWrite), 0u);
    EXPECT_EQ(events.of(EventKind::ScreenChange).back().detail, "fade 0");
}

TEST_F(StoneTest, PrincessOneIsRescuedFromTheMapToStationTwo) {
    startGame();
    enterScreen<LevelSelection>(1);
    tapImage("level selection/1.png");
    wait(2.1);
    ASSERT_EQ(screen(), "StoneScene");
    swatFlies({2, 3, 4});
    clearRocks();
    healBoth();
    for (int i = 0; i < 300 && std::abs(fly(1)->position().x - landed("fly", 1).x) > 0.01f; ++i)
        tick();
    swatFlies({1});
    ASSERT_TRUE(nextButton()->isVisible());
    tap(nextButton()->position());
    ASSERT_EQ(screen(), "RockPetScene");
    EXPECT_EQ(Settings::instance().getInt("level1"), 0);  // nothing recorded on the way

    const std::string pet = "Lunetta png/rock scene/";
    // Feed, brush and pour, each tool taken from its tray icon.
    const Point mouth = centreOf(node(pet + "mouth.png"));
    press(centreOf(node(pet + "grid/1.png")));
    move(mouth);
    release(mouth);
    press(centreOf(node(pet + "grid/2.png")));
    const Point over = centreOf(node(pet + "rough-hairs.png")) - RockPetScene::kTipOffset;
    for (int i = 0; i < 85; ++i)
        move({over.x + static_cast<float>(i % 2) * 6, over.y});
    release(over);
    const Point body = centreOf(node(pet + "pet.png"));
    press(centreOf(node(pet + "grid/Potion3 button 2.png")));
    move(body);
    release(body);
    wait(6.0);
    tap(kNothingBottomRight);
    ASSERT_TRUE(nextButton()->isVisible());
    EXPECT_EQ(node(pet + "red-body.png")->opacity(), 255);
    expectRescueEnds("level1");
}

TEST_F(StoneTest, ASprayMovedOntoBothWoundsAtOnceOpensOneCloseUpAndTheSceneStillFinishes) {
    openStone();
    swatFlies({2, 3, 4});
    clearRocks();
    // Taken and moved at once, still turned, to where its box covers both wounds.
    press(spray()->position());
    move(kOverBothWounds);
    EXPECT_NE(armpopup()->runningActionCount() > 0, legpopup()->runningActionCount() > 0);
    EXPECT_NE(armwound()->opacity() == 0, legwound()->opacity() == 0);
    release(kOverBothWounds);
    wait(0.6);
    Sprite* first = armpopup()->scale() == 1 ? armpopup() : legpopup();
    Sprite* second = first == armpopup() ? legpopup() : armpopup();
    EXPECT_EQ(second->scale(), 0);
    healPopup(first);
    wait(1.1);
    EXPECT_FLOAT_EQ(spray()->position().x,
                    StoneScene::kSprayBackX * kW);  // back for the other wound
    openPopup(second == armpopup() ? armwound() : legwound());
    ASSERT_EQ(second->scale(), 1);
    healPopup(second);
    for (int i = 0; i < 300 && std::abs(fly(1)->position().x - landed("fly", 1).x) > 0.01f; ++i)
        tick();
    swatFlies({1});
    EXPECT_TRUE(nextButton()->isVisible());
}

TEST_F(StoneTest, ASprayTakenAwayMidDragIsLetGoWhereItWas) {
    startGame();
    for (const TakenAway how : {TakenAway::Cancel, TakenAway::Pause}) {
        SCOPED_TRACE(nameOf(how));
        enterScreen<StoneScene>(1);
        clearRocks();
        openPopup(armwound());
        takeSpray();
        const Point over = nozzleOver(armpopup());
        sprayMoves(over, 10);
        const auto loops = looping();
        ASSERT_EQ(std::count(loops.begin(), loops.end(), "sounds/shower.wav"), 1);
        takeAway(how);
        EXPECT_TRUE(looping().empty());
        EXPECT_FALSE(mist()->isEmitting());
        wait(0.25);
        EXPECT_FLOAT_EQ(spray()->rotation(), 45);
        // Let go: a new touch's moves do not drag it.
        const Point at = spray()->position();
        press(kNothingTopRight);
        move(kNothingNearTopRight);
        EXPECT_EQ(spray()->position(), at);
        release(kNothingNearTopRight);
    }
}
