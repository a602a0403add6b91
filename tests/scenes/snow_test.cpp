#include <algorithm>
#include <functional>

#include "LevelSelection.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "SnowScene.h"
#include "eng/Audio.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Settings.h"

using namespace eng;
using scene_tests::ScreenTest;

namespace {

// The dryer's nozzle and the cutter's blades, from the finger.
constexpr Point kNozzle = SnowScene::kDryerProbeOffset;
constexpr Point kBlades = SnowScene::kCutterProbeOffset;
// Over nothing a tool works on.
constexpr Point kAside{600, 300};
// Where a finger moves or lifts once it no longer matters where.
constexpr Point kAnywhere{100, 100};
constexpr Point kCorner{0, 0};

class SnowTest : public ScreenTest<SnowScene> {
protected:
    // Straight into the scene for princess 3, as the map's station 1 would.
    void openSnow() { openScreen<SnowScene>(3); }
    void enterSnow() { enterScreen<SnowScene>(3); }
    Sprite* pile(int n) { return made("pile", n); }
    Sprite* chain(int n) { return made("chain", n); }
    Sprite* tangle(int n) { return made("tangle", n); }
    Sprite* hand(int n) { return made("hintHand", n); }
    ProgressTimer* tears() { return childOf<ProgressTimer>(layer()); }
    // The dryer's bar cover is made first, the comb's second.
    Sprite* cover(int n) { return barCover(n); }
    std::vector<ParticleSystem*> emitters() {
        std::vector<ParticleSystem*> out;
        for (Node* c : layer()->children())
            if (auto* p = dynamic_cast<ParticleSystem*>(c)) out.push_back(p);
        return out;
    }
    ParticleSystem* starBurst() { return emitters().back(); }  // z 100, over the snowfalls
    ParticleSystem* glow() { return childOf<ParticleSystem>(made("pouringPotion")); }

    // --- the tools, as a player uses them ---
    // Where the finger goes for the dryer's nozzle to be over a pile's middle.
    Point underNozzle(int n) {
        const Point c = placed("pile", n);
        return {c.x - kNozzle.x, c.y - kNozzle.y};
    }
    // `n` dryer moves over pile `p`, wobbling by a few units.
    void blow(int p, int n) {
        const Point at = underNozzle(p);
        for (int i = 0; i < n; ++i)
            move({at.x + static_cast<float>(i % 2) * 4, at.y});
    }
    void meltAll() {
        press(placed("dryerIcon"));
        for (int p : {1, 2, 3, 4})
            blow(p, 91);
        release(underNozzle(4));
        wait(0.6);
    }
    // The cutter's blades on chain `n`, the finger lifted at once.
    void snip(int n) {
        const Point c = chain(n)->position();
        press(placed("cutterIcon"));
        move(kAside);
        move({c.x - kBlades.x, c.y - kBlades.y});
        release({c.x - kBlades.x, c.y - kBlades.y});
    }
    // The same, waiting until the cutter is back in the tray.
    void cut(int n) {
        snip(n);
        wait(4.0);
    }
    // The potion over the hair; returns the game time of the drop.
    double dropPotion() {
        press(placed("potionIcon"));
        move(kAside);
        move(centreOf(made("hair")));
        const double dropped = director().gameTime();
        release(centreOf(made("hair")));
        return dropped;
    }
    void pourAndWait() {
        dropPotion();
        wait(6.0);  // the pour ends 5.9 s after the drop
    }
    void strokes(int n) {
        const Point over = centreOf(tangle(1));
        for (int i = 0; i < n; ++i)
            move({over.x + static_cast<float>(i % 2) * 6, over.y});
    }
    void comb(int n) {
        press(placed("combIcon"));
        strokes(n);
        release(centreOf(tangle(1)));
        wait(0.6);
    }
};

}  // namespace

TEST_F(SnowTest, ThePrincessCriesInFallingSnowAndTheHandShowsTheDryer) {
    openSnow();
    // Every row's node stands where its row puts it.
    for (const auto& row : SnowScene::layout()) {
        Node* n = row.shape == lunetta::Shape::Bar ? static_cast<Node*>(tears())
                                                   : made(row.name, row.index);
        ASSERT_NE(n, nullptr) << row.name << " " << row.index;
        EXPECT_EQ(n->position(), placed(row.name, row.index)) << row.name << " " << row.index;
    }
    EXPECT_FALSE(nextButton()->isVisible());
    EXPECT_EQ(cover(1)->tag(), 1);
    EXPECT_EQ(cover(2)->tag(), 1);
    EXPECT_TRUE(looping().empty());
    // The star burst waits; three snowfalls fall from above the top edge.
    const auto e = emitters();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_FALSE(starBurst()->isEmitting());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(e[i]->isEmitting()) << i;
        EXPECT_FLOAT_EQ(e[i]->position().x, 0.5f * kW + 300.0f * static_cast<float>(i - 1)) << i;
        EXPECT_FLOAT_EQ(e[i]->position().y, kH + 60) << i;
    }
    EXPECT_FALSE(glow()->isEmitting());

    // Hint hand 1 goes from beside the dryer towards the middle and back, for ever.
    const Point home = placed("hintHand", 1);
    wait(2.0);
    EXPECT_NEAR(hand(1)->position().x, window(SnowScene::kHandTour[0]).x, 0.01);
    wait(1.0);
    EXPECT_NEAR(hand(1)->position().x, window(SnowScene::kHandTour[1]).x, 0.01);
    wait(0.5);
    EXPECT_EQ(hand(1)->position(), home);
    EXPECT_GT(tears()->percentage(), 50);  // running down from 1 s to 4 s
    EXPECT_LT(tears()->percentage(), 100);
    wait(0.6);
    EXPECT_FLOAT_EQ(tears()->percentage(), 100);
    EXPECT_GT(made("eyelids")->opacity(), 0);  // the blink at 4 s
    EXPECT_FALSE(hand(2)->isVisible());
}

TEST_F(SnowTest, OneTouchOnAnIconTakesTheToolAndLiftingSendsItBack) {
    openSnow();
    struct Case {
        const char* icon;
        const char* tool;
    } cases[] = {{"dryerIcon", "dryer"},
                 {"cutterIcon", "cutter"},
                 {"combIcon", "comb"},
                 {"potionIcon", "potion"}};
    for (const auto& c : cases) {
        Sprite* icon = made(c.icon);
        Sprite* tool = made(c.tool);
        const auto shows = [&](const Sprite* s) { return s->isVisible() && s->opacity() == 255; };
        events.clear();
        press(placed(c.icon));
        EXPECT_FALSE(icon->isVisible()) << c.tool;
        EXPECT_TRUE(shows(tool)) << c.tool;
        EXPECT_EQ(count("sounds/btn_click.wav"), 2) << c.tool;  // the icon, then the tool
        move(kAside);
        EXPECT_EQ(tool->position(), kAside) << c.tool;
        release(kAside);
        wait(0.25);  // on its way home: its icon cannot be tapped yet
        EXPECT_NE(tool->position(), kAside) << c.tool;
        press(placed(c.icon));
        EXPECT_EQ(count("sounds/btn_click.wav"), 2) << c.tool;
        release(placed(c.icon));
        wait(0.3);
        EXPECT_EQ(tool->position(), placed(c.tool)) << c.tool;
        EXPECT_FALSE(shows(tool)) << c.tool;
        EXPECT_TRUE(icon->isVisible()) << c.tool;
        // Taken again, at once.
        press(placed(c.icon));
        EXPECT_EQ(count("sounds/btn_click.wav"), 4) << c.tool;
        release(placed(c.icon));
        wait(0.6);
    }
}

TEST_F(SnowTest, ThePotionCutterAndCombIconsStopEverySoundTheDryerIconDoesNot) {
    openSnow();
    // A second finger taps an icon while the first holds the blowing dryer.
    for (const char* icon : {"potionIcon", "cutterIcon", "combIcon"}) {
        press(placed("dryerIcon"));
        ASSERT_EQ(looping(), std::vector<std::string>{"sounds/nail_dryer.wav"}) << icon;
        events.clear();
        press(placed(icon), 1);
        EXPECT_EQ(stops(), 1u) << icon;
        EXPECT_TRUE(looping().empty()) << icon;
        release(placed(icon), 1);
        release(placed("dryerIcon"));
        wait(0.6);
    }
    // During a pour's loop: the dryer icon leaves it playing, the cutter icon ends it.
    dropPotion();
    wait(2.5);
    ASSERT_EQ(looping(), std::vector<std::string>{"sounds/fenpu.wav"});
    events.clear();
    press(placed("dryerIcon"));
    EXPECT_EQ(stops(), 0u);
    EXPECT_EQ(looping(), (std::vector<std::string>{"sounds/fenpu.wav", "sounds/nail_dryer.wav"}));
    release(kAside);
    wait(4.0);  // the pour ends
    dropPotion();
    wait(2.5);
    ASSERT_EQ(looping(), std::vector<std::string>{"sounds/fenpu.wav"});
    events.clear();
    press(placed("cutterIcon"));
    EXPECT_EQ(stops(), 1u);
    EXPECT_TRUE(looping().empty());
    EXPECT_TRUE(glow()->isEmitting());  // the glow itself goes on to its end
}

TEST_F(SnowTest, ASecondFingerOnTheHeldDryerBlowsASecondLoopUntilAFingerLifts) {
    openSnow();
    const std::vector<std::string> one{"sounds/nail_dryer.wav"};
    press(placed("dryerIcon"));
    ASSERT_EQ(looping(), one);
    press(placed("dryer"), 1);
    EXPECT_EQ(looping(), (std::vector<std::string>{one[0], one[0]}));
    EXPECT_EQ(count("sounds/btn_click.wav"), 3);
    release(placed("dryer"), 1);
    EXPECT_TRUE(looping().empty());
    release(placed("dryer"));
    wait(0.6);
    EXPECT_TRUE(made("dryerIcon")->isVisible());
}

TEST_F(SnowTest, ADryerTakenAwayMidDragGoesHomeAndFallsSilent) {
    startGame();
    for (const TakenAway how : {TakenAway::Cancel, TakenAway::Pause}) {
        SCOPED_TRACE(nameOf(how));
        enterSnow();
        press(placed("dryerIcon"));
        blow(1, 10);
        ASSERT_EQ(looping(), std::vector<std::string>{"sounds/nail_dryer.wav"});
        takeAway(how);
        EXPECT_TRUE(looping().empty());
        wait(0.6);
        EXPECT_FALSE(made("dryer")->isVisible());
        EXPECT_EQ(made("dryer")->position(), placed("dryer"));
        EXPECT_TRUE(made("dryerIcon")->isVisible());
        EXPECT_EQ(cover(1)->position(), window(SnowScene::kGaugeGone));
    }
}

TEST_F(SnowTest, TheDryerBarSlidesInAndOutAndCarriesItsPercentage) {
    openSnow();
    const Point parked = cover(2)->position();
    press(placed("dryerIcon"));
    EXPECT_EQ(cover(1)->tag(), 0);
    EXPECT_FALSE(hand(1)->isVisible());
    blow(1, 10);
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 2.5f);
    wait(0.3);
    EXPECT_EQ(cover(1)->position(), window(SnowScene::kGaugeShown));
    release(underNozzle(1));
    EXPECT_EQ(cover(1)->tag(), 1);
    EXPECT_TRUE(looping().empty());
    wait(0.6);
    EXPECT_EQ(cover(1)->position(), window(SnowScene::kGaugeGone));
    EXPECT_EQ(cover(2)->position(), parked);  // the comb's never came
    press(placed("dryerIcon"));
    wait(0.3);
    EXPECT_EQ(cover(1)->position(), window(SnowScene::kGaugeShown));
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 2.5f);
    blow(1, 4);
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 3.5f);
    EXPECT_EQ(count("sounds/nail_dryer.wav"), 2);
}

TEST_F(SnowTest, APileMeltsOnlyUnderTheNozzleIn91MovesAndTheTaskEndsAtTheTouchUp) {
    openSnow();
    press(placed("dryerIcon"));
    // The dryer itself over pile 2, the nozzle beside it: nothing melts.
    const Rect box = pile(2)->boundingBox();
    move({box.minX() + 10, box.midY()});
    EXPECT_FLOAT_EQ(pile(2)->scale(), 1);
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 0);
    blow(2, 90);
    EXPECT_NEAR(pile(2)->scale(), 0.1, 1e-5);
    EXPECT_GT(pile(2)->scale(), 0);
    blow(2, 1);
    EXPECT_EQ(pile(2)->scale(), 0);
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 22.75f);
    blow(2, 5);  // a melted pile is skipped
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 22.75f);
    for (int p : {1, 3, 4})
        blow(p, 91);
    for (int p : {1, 2, 3, 4})
        EXPECT_EQ(pile(p)->scale(), 0) << p;
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 91);
    // Not during the drag ...
    EXPECT_EQ(count("sounds/sparkle.wav"), 0);
    EXPECT_EQ(made("dryer")->position(), underNozzle(4));
    // ... but at the touch up.
    events.clear();
    release(underNozzle(4));
    EXPECT_EQ(count("sounds/sparkle.wav"), 1);
    EXPECT_TRUE(starBurst()->isEmitting());
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 100);
    EXPECT_EQ(stops(), 1u);
    wait(0.6);
    EXPECT_EQ(cover(1)->position(), window(SnowScene::kGaugeGone));
    EXPECT_FALSE(made("dryer")->isVisible());
    EXPECT_TRUE(made("dryerIcon")->isVisible());
    // The dryer can be taken again, with nothing left to melt.
    press(placed("dryerIcon"));
    blow(1, 3);
    EXPECT_FLOAT_EQ(bar(1)->percentage(), 100);
    release(underNozzle(1));
    EXPECT_EQ(count("sounds/sparkle.wav"), 1);
}

TEST_F(SnowTest, EitherChainCompletesTheCutterAndTheOtherCanStillBeCut) {
    startGame();
    struct Case {
        int first, second;
    } cases[] = {{1, 2}, {2, 1}};
    for (const auto& c : cases) {
        enterSnow();
        meltAll();
        comb(85);
        pourAndWait();
        tap(kAside);
        ASSERT_FALSE(nextButton()->isVisible()) << c.first;
        events.clear();
        const Point from = chain(c.first)->position();
        cut(c.first);
        EXPECT_EQ(count("sounds/tweezer.wav"), 1) << c.first;
        EXPECT_EQ(count("sounds/sparkle.wav"), 1) << c.first;
        EXPECT_EQ(chain(c.first)->position(), (Point{from.x - SnowScene::kChainFall, from.y}))
            << c.first;
        EXPECT_EQ(made("cutter")->position(), placed("cutter")) << c.first;
        EXPECT_EQ(made("cutter")->opacity(), 0) << c.first;
        EXPECT_TRUE(made("cutterIcon")->isVisible()) << c.first;
        tap(kAside);
        EXPECT_TRUE(nextButton()->isVisible()) << c.first;
        // The other chain: its own cut, and nothing else changes.
        const Point other = chain(c.second)->position();
        cut(c.second);
        EXPECT_EQ(count("sounds/tweezer.wav"), 2) << c.first;
        EXPECT_EQ(chain(c.second)->position(), (Point{other.x - SnowScene::kChainFall, other.y}))
            << c.first;
        EXPECT_TRUE(nextButton()->isVisible()) << c.first;
        EXPECT_EQ(events.count(EventKind::SettingWrite), 0u) << c.first;
    }
}

TEST_F(SnowTest, AFallenChainCannotBeCutAgain) {
    openSnow();
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        cut(n);
        // The blades on what still shows of it, at the left edge.
        const Rect fallen = chain(n)->boundingBox();
        const Point finger{std::max(fallen.maxX() - 2, 0.0f) - kBlades.x,
                           fallen.midY() - kBlades.y};
        events.clear();
        press(placed("cutterIcon"));
        move(kAside);
        move(finger);
        release(finger);
        EXPECT_EQ(count("sounds/tweezer.wav"), 0);
        EXPECT_EQ(chain(n)->boundingBox().origin, fallen.origin);
        wait(0.6);
        EXPECT_TRUE(made("cutterIcon")->isVisible());
    }
}

TEST_F(SnowTest, TheCutterSnipsChainOneTwiceAndTurnsDownToChainTwo) {
    openSnow();
    Sprite* open = made("cutter");
    Sprite* closed = made("closedCutter");
    // Chain 1: the blades close at each snip point in turn.
    press(placed("cutterIcon"));
    EXPECT_TRUE(hand(2)->isVisible());
    EXPECT_EQ(hand(1)->position(), window(SnowScene::kHandAtChain));
    const Point c1 = chain(1)->position();
    move({c1.x - kBlades.x, c1.y - kBlades.y});
    EXPECT_FALSE(hand(1)->isVisible());
    release(kCorner);
    wait(0.55);
    EXPECT_EQ(closed->position(), window(SnowScene::kSnips1[0]));
    EXPECT_EQ(closed->opacity(), 255);
    EXPECT_EQ(open->opacity(), 0);
    EXPECT_NE(chain(1)->rotation(), 0);  // it shakes under the snip
    wait(1.1);
    EXPECT_EQ(closed->position(), window(SnowScene::kSnips1[1]));
    EXPECT_EQ(closed->opacity(), 255);
    wait(2.5);
    EXPECT_TRUE(made("cutterIcon")->isVisible());
    // Chain 2: one snip with the cutter turned down.
    press(placed("cutterIcon"));
    EXPECT_TRUE(hand(2)->isVisible());   // still at chain 2
    EXPECT_FALSE(hand(1)->isVisible());  // the task is done: no new hint
    const Point c2 = chain(2)->position();
    move({c2.x - kBlades.x, c2.y - kBlades.y});
    EXPECT_FALSE(hand(2)->isVisible());
    release(kCorner);
    wait(0.5);
    EXPECT_EQ(open->position(), window(SnowScene::kSnip2));
    EXPECT_FLOAT_EQ(open->rotation(), -90);
    EXPECT_FLOAT_EQ(closed->rotation(), -90);
    wait(2.4);
    EXPECT_EQ(open->position(), placed("cutter"));
    EXPECT_FLOAT_EQ(open->rotation(), 0);
    EXPECT_EQ(chain(2)->position(), (Point{c2.x - SnowScene::kChainFall, c2.y}));
}

TEST_F(SnowTest, ACutterTakenAgainAsItIsBackFromChainTwoStillTurnsUpright) {
    openSnow();
    Sprite* open = made("cutter");
    Sprite* closed = made("closedCutter");
    snip(2);
    // Back in the tray 2.35 s after the snip, while both blades still turn up (until 2.8 s).
    for (int i = 0; i < 300 && !made("cutterIcon")->isVisible(); ++i)
        tick();
    ASSERT_TRUE(made("cutterIcon")->isVisible());
    ASSERT_NE(open->rotation(), 0);
    press(placed("cutterIcon"));
    wait(0.5);
    EXPECT_FLOAT_EQ(open->rotation(), 0);
    EXPECT_FLOAT_EQ(closed->rotation(), 0);
    release(placed("cutterIcon"));
}

TEST_F(SnowTest, ThePotionPoursOverTheHairWithItsGlowAndGivesItANewLook) {
    openSnow();
    press(placed("potionIcon"));
    EXPECT_EQ(hand(1)->position(), window(SnowScene::kHandAtHair));
    wait(0.5);
    EXPECT_NEAR(hand(1)->scale(), 1.05, 0.01);  // its one pulse
    // Beside the hair: it does not pour.
    const Rect hair = lunetta::boxInGrandparent(made("hair"));
    move({hair.maxX() + 60, hair.midY()});
    EXPECT_EQ(count("sounds/button_tap_new.mp3"), 0);
    const Point over = centreOf(made("hair"));
    move(over);
    const double dropped = director().gameTime();
    EXPECT_EQ(count("sounds/button_tap_new.mp3"), 1);
    EXPECT_FALSE(hand(1)->isVisible());
    Sprite* potion = made("potion");
    Sprite* pourer = made("pouringPotion");
    EXPECT_FALSE(potion->isVisible());
    EXPECT_EQ(potion->position(), placed("potion"));
    EXPECT_TRUE(pourer->isVisible());
    EXPECT_EQ(pourer->position(), over);
    move(kAnywhere);  // no longer held
    EXPECT_EQ(pourer->position(), over);
    release(kAnywhere);
    waitUntil(dropped + 1.7);
    EXPECT_EQ(pourer->position(), landed("pouringPotion"));
    waitUntil(dropped + 2.2);
    EXPECT_FALSE(glow()->isEmitting());
    waitUntil(dropped + 2.4);
    EXPECT_TRUE(glow()->isEmitting());
    EXPECT_EQ(looping(), std::vector<std::string>{"sounds/fenpu.wav"});
    waitUntil(dropped + 4.4);
    EXPECT_FALSE(glow()->isEmitting());
    EXPECT_FALSE(glow()->isVisible());
    EXPECT_TRUE(looping().empty());
    waitUntil(dropped + 5.0);
    EXPECT_EQ(made("hair")->opacity(), 0);
    EXPECT_EQ(made("newHair")->opacity(), 255);
    EXPECT_EQ(tangle(1)->opacity(), 0);
    EXPECT_EQ(tangle(2)->opacity(), 255);  // tangled still, in another look
    events.clear();
    waitUntil(dropped + 6.0);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/sparkle.wav", "sounds/fenpu.wav"}));
    EXPECT_TRUE(starBurst()->isEmitting());
    EXPECT_FALSE(pourer->isVisible());
    EXPECT_TRUE(made("potionIcon")->isVisible());
    Sprite* cap = made("cap");
    EXPECT_EQ(cap->position(), placed("cap"));
    // A second pour opens the bottle again; the hair keeps its new look.
    press(placed("potionIcon"));
    EXPECT_FALSE(hand(1)->isVisible());  // the task is done: no hint
    move(over);
    EXPECT_EQ(cap->opacity(), 255);
    release(over);
    wait(6.0);
    EXPECT_EQ(made("newHair")->opacity(), 255);
    EXPECT_EQ(made("hair")->opacity(), 0);
}

TEST_F(SnowTest, CombingBeforeAPourKeepsTheBarFullAndClearsTheTangles) {
    openSnow();
    press(placed("combIcon"));
    EXPECT_EQ(cover(2)->tag(), 0);
    strokes(1);
    EXPECT_EQ(tangle(1)->opacity(), 252);
    EXPECT_FLOAT_EQ(bar(2)->percentage(), 100);  // tangle 2 is already gone
    wait(0.3);
    EXPECT_EQ(cover(2)->position(), window(SnowScene::kGaugeShown));
    strokes(83);
    EXPECT_EQ(tangle(1)->opacity(), 3);
    EXPECT_EQ(count("sounds/sparkle.wav"), 0);
    strokes(1);
    EXPECT_EQ(tangle(1)->opacity(), 0);
    EXPECT_EQ(count("sounds/sparkle.wav"), 1);
    EXPECT_TRUE(starBurst()->isEmitting());
    wait(0.3);
    EXPECT_EQ(cover(2)->position(), window(SnowScene::kGaugeGone));
    release(kAside);
    wait(0.6);
    // A pour now leaves the tangles as they are.
    pourAndWait();
    EXPECT_EQ(tangle(2)->opacity(), 0);
    EXPECT_EQ(made("newHair")->opacity(), 255);
}

TEST_F(SnowTest, CombingAfterAPourNeedsNoBarAndTheFirstStrokeDoesTheTask) {
    openSnow();
    const Point parked = cover(2)->position();
    pourAndWait();
    meltAll();
    cut(1);
    events.clear();
    press(placed("combIcon"));
    EXPECT_EQ(cover(2)->tag(), 1);  // the bar does not come in
    strokes(1);
    EXPECT_EQ(tangle(2)->opacity(), 252);
    EXPECT_EQ(count("sounds/sparkle.wav"), 1);
    strokes(1);
    EXPECT_EQ(tangle(2)->opacity(), 249);
    wait(0.4);
    EXPECT_EQ(cover(2)->position(), parked);
    // The comb task is done, so the next button comes at this touch up, with the tears gone.
    ASSERT_TRUE(tears()->isVisible());
    release(kAside);
    EXPECT_TRUE(nextButton()->isVisible());
    EXPECT_FALSE(tears()->isVisible());
}

TEST_F(SnowTest, TheNextButtonAndTheTearsChangeAtTheFirstTouchUpWithAllFourDone) {
    openSnow();
    cut(2);
    comb(85);
    pourAndWait();
    press(placed("dryerIcon"));
    for (int p : {1, 2, 3, 4})
        blow(p, 91);
    EXPECT_FALSE(nextButton()->isVisible());  // the dryer's task ends at the touch up
    EXPECT_TRUE(tears()->isVisible());
    release(underNozzle(4));
    EXPECT_TRUE(nextButton()->isVisible());
    EXPECT_FALSE(tears()->isVisible());
}

TEST_F(SnowTest, TheNextButtonShowsWhenACutOrAPourDoneLastEndsWithNoTouch) {
    startGame();
    for (const bool cutLast : {true, false}) {
        SCOPED_TRACE(cutLast ? "cut last" : "pour last");
        Settings::instance().setInt("level3", 0);
        enterSnow();
        meltAll();
        comb(85);
        if (cutLast)
            pourAndWait();
        else
            cut(1);
        tap(kAside);
        ASSERT_FALSE(nextButton()->isVisible());
        // The last task, its finger lifted at once: it ends in its animation.
        if (cutLast)
            snip(1);
        else
            dropPotion();
        Sprite* icon = made(cutLast ? "cutterIcon" : "potionIcon");  // back when it ends
        for (int i = 0; i < 420 && !icon->isVisible(); ++i) {
            EXPECT_FALSE(nextButton()->isVisible());
            tick();
        }
        ASSERT_TRUE(icon->isVisible());
        EXPECT_FALSE(tears()->isVisible());
        expectRescueEnds("level3");
    }
}

TEST_F(SnowTest, TheNextButtonRecordsStationOneOnlyOverNoProgress) {
    startGame();
    struct Case {
        int stored, after;
        bool written;
    } cases[] = {{0, 1, true}, {2, 2, false}};
    for (const auto& c : cases) {
        Settings::instance().setInt("level3", c.stored);
        enterSnow();
        meltAll();
        cut(1);
        comb(85);
        pourAndWait();
        tap(kAside);
        ASSERT_TRUE(nextButton()->isVisible());
        events.clear();
        tap(nextButton()->position());
        EXPECT_EQ(soundsPlayed().front(), "sounds/click.mp3");
        EXPECT_EQ(screen(), "LevelSelection") << c.stored;
        EXPECT_EQ(Settings::instance().getInt("level3"), c.after) << c.stored;
        EXPECT_EQ(LevelSelection::CurrentLevel, c.after) << c.stored;
        EXPECT_EQ(events.count(EventKind::SettingWrite), c.written ? 1u : 0u) << c.stored;
        EXPECT_EQ(events.count(EventKind::SettingsFlush), c.written ? 1u : 0u) << c.stored;
    }
}

TEST_F(SnowTest, TheBackKeyReturnsToTheMapAtAnyStageAndRecordsNothing) {
    startGame();
    const Stage stages[] = {
        {"start", [] {}},
        {"dryer blowing",
         [this] {
             press(placed("dryerIcon"));
             blow(1, 10);
         }},
        {"pouring",
         [this] {
             dropPotion();
             wait(2.5);
         }},
        {"next button shown",
         [this] {
             meltAll();
             cut(1);
             comb(85);
             pourAndWait();
             tap(kAside);
         }},
    };
    expectBackAtEveryStage([this] { enterSnow(); }, stages, "LevelSelection", "level3");
}

TEST_F(SnowTest, PrincessThreeIsRescuedFromTheMapToStationTwo) {
    startGame();
    enterScreen<LevelSelection>(3);
    tapImage("level selection/1.png");
    wait(2.1);
    ASSERT_EQ(screen(), "SnowScene");
    wait(4.0);
    shot("snow-1-start");
    press(placed("dryerIcon"));
    blow(1, 50);
    shot("snow-2-dryer");
    blow(1, 41);
    for (int p : {2, 3, 4})
        blow(p, 91);
    release(kAside);
    wait(0.6);
    cut(1);
    cut(2);
    dropPotion();
    wait(3.0);
    shot("snow-3-pour");
    wait(3.0);
    comb(85);
    ASSERT_TRUE(nextButton()->isVisible());
    wait(1.0);
    shot("snow-4-done");
    expectRescueEnds("level3");
}
