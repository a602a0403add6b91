// The makeup table as a player meets it: the buttons pop in, grids open and
// scroll, colours put a tool in hand that paints the face, crowns and ear
// rings fly, and the next button finishes the station.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LevelSelection.h"
#include "MakeupScene.h"
#include "MaskLayer.h"
#include "PaintLayers.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "eng/RenderTexture.h"
#include "eng/ScrollView.h"
#include "eng/Settings.h"
#include "eng/Texture.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {

enum Grid { Cheek = 1, Lips, Eye, Earrings, Crowns };  // layout rows "button" and "grid" 1..5

class MakeupTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        MakeupScene::crownselected = MakeupScene::earringselected = 1;
        MakeupScene::cheekshadeselected = MakeupScene::lipstickselected = 1;
        MakeupScene::eyeshadeselected = 1;
        startGame();
    }
    // A new visit of the makeup table for a princess, her stored progress as given.
    void open(int princess = 1, int progress = 2) {
        Settings::instance().setInt(lunettaKey(princess), progress);
        enterScreen<MakeupScene>(princess);
        rows = MakeupScene::layout(princess);
        events.clear();
    }
    static const char* lunettaKey(int princess) {
        static const char* keys[] = {"level1", "level2", "level3"};
        return keys[princess - 1];
    }
    // The buttons react from 2.0 s on.
    void openReady(int princess = 1, int progress = 2) {
        open(princess, progress);
        wait(2.1);
        events.clear();
    }
    Point place(const char* name, int index = 0) { return placeOf(rows, name, index); }
    void openGrid(Grid g) { tap(place("button", g)); }

    static std::string itemImage(Grid g, int n) {
        char path[96];
        std::snprintf(path, sizeof path, MakeupScene::grids()[g - 1].image, n);
        return path;
    }
    // The centre of item n of a grid on screen, scrolled where the grid is now.
    Point itemAt(Grid g, int n) {
        Sprite* item = node(itemImage(g, n));
        if (!item) {
            ADD_FAILURE() << "no item " << itemImage(g, n);
            return {};
        }
        const Rect box = item->boundingBox();
        return item->parent()->convertToWorldSpace({box.midX(), box.midY()});
    }
    bool gridShown(Grid g) { return find(itemImage(g, 1)) != nullptr; }
    // A touch down at `from` and up at `to`, a tick each.
    void press(Point from, Point to) {
        touch(TouchPhase::Began, from);
        tick();
        touch(TouchPhase::Ended, to);
        tick();
    }
    void chooseItem(Grid g, int n) {
        openGrid(g);
        tap(itemAt(g, n));
    }
    // The tool in hand, at its resting place.
    Sprite* tool() {
        for (const char* format :
             {"makeupscene/cheekshade/brush/%d.png", "makeupscene/lips/lipstick/%d.png",
              "makeupscene/eye shade/brush/%d.png"})
            for (int n = 1; n <= 18; ++n) {
                char path[96];
                std::snprintf(path, sizeof path, format, n);
                if (Sprite* s = find(path)) return s;
            }
        return nullptr;
    }
    // Presses the tool, drags the finger through `path`, lets go.
    void paintWith(const std::vector<Point>& path) {
        Sprite* t = tool();
        ASSERT_NE(t, nullptr) << "no tool in hand";
        touch(TouchPhase::Began, t->position());
        tick();
        for (const Point p : path) {
            touch(TouchPhase::Moved, p);
            tick();
        }
        touch(TouchPhase::Ended, path.empty() ? t->position() : path.back());
        tick();
    }
    PaintLayers* paint() {
        for (Node* n : director().runningScene()->children().front()->children())
            if (auto* p = dynamic_cast<PaintLayers*>(n)) return p;
        return nullptr;
    }
    bool nextShown() { return find("spa/grid/next.png") != nullptr; }

    std::vector<lunetta::NodeRow> rows;
};

// Points of the face: in the left cheek's area, and a finger place whose
// lipstick stamp (50 left, 90 up) falls on the lips.
constexpr Point kLeftCheek{293, 600};
constexpr Point kOnLipsByStamp{430, 500};
// The lips themselves: the finger there puts the lipstick's stamp well above them.
constexpr Point kOnLips{380, 590};
// On the background, away from the tool, the grids and the face.
constexpr Point kBackground{600, 700};
// Over the left eye's area, for the eye shade.
constexpr Point kLeftEye{305, 724};

}  // namespace

TEST_F(MakeupTest, StationThreeOnTheMapOpensTheTable) {
    SelectionScene::charSelected = 2;
    Settings::instance().setInt("level2", 2);
    director().replaceScene(LevelSelection::scene());
    tick();
    tapImage("level selection/3.png");
    wait(2.1);
    EXPECT_EQ(screen(), "MakeupScene");
    // Princess 2's own face, hair and dress.
    for (const char* image : {"spa/model2/2.png", "spa/model2/hair.png",
                              "makeupscene/Princess body/2nd princess body/dress.png"})
        EXPECT_NE(find(image), nullptr) << image;
    EXPECT_EQ(find("spa/model 1/1.png"), nullptr);
}

TEST_F(MakeupTest, ButtonsReactFromTwoSecondsAndHiddenGridsTakeNoTaps) {
    open();
    wait(1.9);
    openGrid(Cheek);
    EXPECT_FALSE(gridShown(Cheek));
    EXPECT_TRUE(soundsPlayed().empty());
    // The lips grid is the current one but hidden: its items take no tap.
    tap(itemAt(Lips, 1));
    EXPECT_EQ(tool(), nullptr);
    wait(0.2);
    openGrid(Cheek);
    EXPECT_TRUE(gridShown(Cheek));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
    openGrid(Crowns);
    EXPECT_FALSE(gridShown(Cheek));
    EXPECT_TRUE(gridShown(Crowns));
}

TEST_F(MakeupTest, OnlyTheGridOpenNowTakesTaps) {
    openReady();
    openGrid(Cheek);
    const Point colour = itemAt(Cheek, 1);
    const char* brush = "makeupscene/cheekshade/brush/1.png";
    openGrid(Earrings);  // the cheek shades close
    tap(colour);
    wait(0.8);  // whatever ear ring stands there has landed
    EXPECT_EQ(node(brush), nullptr) << "a closed grid's colour";
    openGrid(Cheek);
    tap(colour);
    wait(0.6);
    EXPECT_NE(find(brush), nullptr);
}

TEST_F(MakeupTest, ATapIsATouchThatTravelsLessThanTwentyUnits) {
    openReady();
    openGrid(Lips);
    const Point item = itemAt(Lips, 2);
    press(item, {item.x + 20, item.y});  // 20 or more: a scroll
    EXPECT_EQ(tool(), nullptr);
    wait(1);  // let the grid come to rest
    const Point again = itemAt(Lips, 2);
    press(again, {again.x + 12, again.y + 12});  // 17 units: a tap
    wait(0.6);
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(tool()->source(), "makeupscene/lips/lipstick/2.png");
    EXPECT_EQ(tool()->position(), MakeupScene::toolRest(MakeupScene::Lips));
}

TEST_F(MakeupTest, ADownOutsideEveryItemKeepsTheLastItemTouched) {
    openReady();
    openGrid(Earrings);
    const Point first = itemAt(Earrings, 1);
    press(first, {first.x + 200, first.y});  // remembered, then scrolled off: nothing
    wait(1.5);
    EXPECT_FALSE(find("makeupscene/ear ring/1.png"));
    // Down on the background, up on an item near the old point: still a tap.
    const Point back = itemAt(Earrings, 1);
    ASSERT_LT(distance(back, first), 15.0f) << "the grid bounced back";
    press(kBackground, {first.x + 5, first.y});
    EXPECT_NE(find("makeupscene/ear ring/1.png"), nullptr) << "the ear ring flies";
}

TEST_F(MakeupTest, SwitchingGridsPutsTheToolAwayUntilANewColour) {
    openReady();
    chooseItem(Cheek, 4);
    wait(0.6);
    Sprite* brush = tool();
    ASSERT_NE(brush, nullptr);
    const Point at = brush->position();
    openGrid(Eye);
    EXPECT_EQ(tool(), nullptr);
    openGrid(Cheek);
    EXPECT_EQ(tool(), nullptr) << "back on its grid, the brush stays away";
    events.clear();
    touch(TouchPhase::Began, at);
    tick();
    touch(TouchPhase::Moved, kLeftCheek);
    tick();
    touch(TouchPhase::Ended, kLeftCheek);
    tick();
    EXPECT_TRUE(soundsPlayed().empty()) << "a hidden tool cannot be pressed";
    EXPECT_TRUE(paint()->layers().empty());
    EXPECT_EQ(MakeupScene::cheekshadeselected, 1);
}

TEST_F(MakeupTest, ACrownInFlightIgnoresItemTapsButNotButtons) {
    openReady();
    chooseItem(Crowns, 3);
    const std::vector<std::string> flight = {"sounds/click.mp3", "sounds/sparkle.mp3",
                                             "sounds/love it.mp3", "sounds/sparkle.mp3"};
    EXPECT_EQ(soundsPlayed(), flight);
    tap(itemAt(Crowns, 1));  // ignored while the crown flies
    openGrid(Lips);
    EXPECT_TRUE(gridShown(Lips));
    tap(itemAt(Lips, 1));  // ignored too
    EXPECT_EQ(tool(), nullptr);
    wait(0.7);
    Sprite* crown = find("makeupscene/crown/3.png", 1);
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(crown->position(), MakeupScene::kCrownPlace);
    EXPECT_FLOAT_EQ(crown->scaleX(), 1.0f);
    EXPECT_EQ(MakeupScene::crownselected, 3);
    tap(itemAt(Lips, 1));  // landed: taps count again
    EXPECT_NE(tool(), nullptr);
}

TEST_F(MakeupTest, ASecondCrownReplacesTheFirst) {
    openReady();
    chooseItem(Crowns, 2);
    wait(0.8);
    tap(itemAt(Crowns, 5));
    wait(0.8);
    const auto placed = [&](int n) {
        int count = 0;
        for (Node* c : director().runningScene()->children().front()->children())
            if (auto* s = dynamic_cast<Sprite*>(c); s && s->source() == itemImage(Crowns, n))
                ++count;
        return count;
    };
    EXPECT_EQ(placed(2), 0);
    EXPECT_EQ(placed(5), 1);
    EXPECT_EQ(MakeupScene::crownselected, 5);
    EXPECT_EQ(MakeupScene::earringselected, 1);
}

TEST_F(MakeupTest, TheNextButtonComesWhenTheSetIsComplete) {
    struct Case {
        const char* what;
        Grid last;
        int* landed;  // written when a crown or an ear ring lands
    } cases[] = {{"a painted kind last: the touch that chose it", Eye, nullptr},
                 {"a crown last: as it lands", Crowns, &MakeupScene::crownselected},
                 {"an ear ring last: as it lands", Earrings, &MakeupScene::earringselected}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openReady(1, 2);
        for (const Grid g : {Cheek, Lips, Eye, Earrings, Crowns}) {
            if (g == c.last) continue;
            chooseItem(g, 1);
            wait(0.8);
        }
        EXPECT_FALSE(nextShown());
        chooseItem(c.last, 2);
        if (c.landed) {
            // No touch ends after the tap: the landing itself shows the button.
            for (int i = 0; i < 60 && *c.landed != 2; ++i) {
                EXPECT_FALSE(nextShown()) << "still flying";
                tick();
            }
            ASSERT_EQ(*c.landed, 2);
        }
        EXPECT_TRUE(nextShown());
        tapImage("spa/grid/next.png");
        EXPECT_EQ(screen(), "DressUpScene");
        EXPECT_EQ(Settings::instance().getInt("level1"), 3);
    }
}

TEST_F(MakeupTest, TheNextButtonFinishesStationThreeOnce) {
    struct Case {
        int progress;
        bool stores;
    } cases[] = {{2, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        openReady(3, c.progress);
        for (const Grid g : {Cheek, Lips, Eye, Earrings, Crowns}) {
            chooseItem(g, 1);
            wait(0.8);
        }
        tap(kBackground);
        wait(0.5);
        events.clear();
        tapImage("spa/grid/next.png");
        EXPECT_EQ(soundsPlayed().front(), "sounds/click.mp3");
        EXPECT_EQ(Settings::instance().getInt("level3"), 3);
        EXPECT_EQ(events.count(EventKind::SettingsFlush), c.stores ? 1u : 0u);
        EXPECT_EQ(screen(), "DressUpScene");
    }
}

TEST_F(MakeupTest, TheBackKeyGoesToTheSpa) {
    open();
    pressBack();
    EXPECT_EQ(events.count(EventKind::DebugLog, "showing startapp interstial here....."), 1u);
    EXPECT_EQ(events.of(EventKind::ScreenChange).back().detail, "fade 0");
    EXPECT_EQ(screen(), "SampleMasking");
}

TEST_F(MakeupTest, PaintLandsOnlyFromThePressedToolInsideItsArea) {
    openReady();
    chooseItem(Cheek, 6);
    wait(0.6);
    EXPECT_EQ(MakeupScene::cheekshadeselected, 1) << "chosen, not painted";
    Sprite* brush = tool();
    ASSERT_NE(brush, nullptr);
    const Point rest = brush->position();
    // A drag that does not start on the tool moves nothing and paints nothing.
    touch(TouchPhase::Began, kBackground);
    tick();
    touch(TouchPhase::Moved, kLeftCheek);
    tick();
    touch(TouchPhase::Ended, kLeftCheek);
    tick();
    EXPECT_EQ(brush->position(), rest);
    EXPECT_TRUE(paint()->layers().empty());
    // With the tool, outside the cheeks: the tool follows, nothing lands.
    const Point offCheeks{620, 660};
    paintWith({{600, 650}, offCheeks});
    EXPECT_EQ(brush->position(), (Point{offCheeks.x, offCheeks.y + MakeupScene::kToolAboveFinger}));
    EXPECT_EQ(MakeupScene::cheekshadeselected, 1);
    paintWith({kLeftCheek});
    EXPECT_EQ(MakeupScene::cheekshadeselected, 6);
    EXPECT_EQ(paint()->layers().size(), 2u) << "a layer per press";
}

TEST_F(MakeupTest, AToolTakenAwayMidStrokePaintsNoMore) {
    for (const TakenAway how : {TakenAway::Cancel, TakenAway::Pause}) {
        SCOPED_TRACE(nameOf(how));
        openReady();
        chooseItem(Cheek, 3);
        wait(0.6);
        Sprite* t = tool();
        ASSERT_NE(t, nullptr);
        touch(TouchPhase::Began, t->position());
        tick();
        touch(TouchPhase::Moved, kLeftCheek);
        tick();
        ASSERT_EQ(MakeupScene::cheekshadeselected, 3);
        takeAway(how);
        MakeupScene::cheekshadeselected = 1;
        // The next touch, away from the tool and then over the cheek, paints nothing.
        touch(TouchPhase::Began, kBackground);
        tick();
        touch(TouchPhase::Moved, kLeftCheek);
        tick();
        touch(TouchPhase::Ended, kLeftCheek);
        tick();
        EXPECT_EQ(MakeupScene::cheekshadeselected, 1);
    }
}

TEST_F(MakeupTest, LipsAreTestedAtTheStampAndNewLipstickShowsOnTop) {
    // Strokes held in place, so each stamp there clears the layer all but fully.
    const auto held = [](Point finger) { return std::vector<Point>(6, finger); };
    const Point beside{kOnLipsByStamp.x + 20, kOnLipsByStamp.y};  // stamps 20 right of the first
    openReady();
    chooseItem(Lips, 3);
    wait(0.6);
    paintWith(held(kOnLips));
    EXPECT_EQ(MakeupScene::lipstickselected, 1);
    paintWith(held(kOnLipsByStamp));
    paintWith(held(beside));
    EXPECT_EQ(MakeupScene::lipstickselected, 3);
    tap(itemAt(Lips, 12));
    wait(0.6);
    paintWith(held(kOnLipsByStamp));
    EXPECT_EQ(MakeupScene::lipstickselected, 12);
    openGrid(Earrings);  // the lipstick, which stands over the lips, goes away
    const Frame both = frame();

    // Each colour alone, in visits of its own, at the same places.
    const auto alone = [&](int n, std::vector<Point> path) {
        openReady();
        chooseItem(Lips, n);
        wait(0.6);
        paintWith(path);
        openGrid(Earrings);
        return frame();
    };
    const Frame pink = alone(3, held(kOnLipsByStamp));
    const Frame other = alone(12, held(kOnLipsByStamp));
    const Point middle = kOnLips, right{413, 590};
    ASSERT_GT(difference(pixel(pink, middle), pixel(other, middle)), 20) << "colours that differ";
    EXPECT_LE(difference(pixel(both, middle), pixel(other, middle)), 2) << "the new colour on top";
    const Frame pinkBeside = alone(3, held(beside));
    EXPECT_LE(difference(pixel(both, right), pixel(pinkBeside, right)), 2)
        << "the old colour where the new one did not go";
}

TEST_F(MakeupTest, OpeningAPaintLayerLeavesTheScreenAsItWas) {
    openReady();
    chooseItem(Eye, 2);
    wait(0.6);
    const Frame before = frame();
    touch(TouchPhase::Began, tool()->position());
    tick();
    ASSERT_EQ(paint()->layers().size(), 1u);
    const Frame after = frame();
    touch(TouchPhase::Ended, tool()->position());
    tick();
    int worst = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(before[i]) - int(after[i])));
    EXPECT_LE(worst, 1) << "the stamp's spot at (30, 750) and everywhere else";
}

TEST_F(MakeupTest, ManyPressesKeepAtMostEightPaintTargets) {
    openReady();
    chooseItem(Cheek, 1);
    wait(0.6);
    for (int i = 0; i < 11; ++i) {
        paintWith({kLeftCheek});
        EXPECT_LE(paint()->targets(), PaintLayers::kMaxTargets);
    }
    EXPECT_NE(paint()->folded(), nullptr);
    // The newest layer still takes paint.
    Sprite* brush = tool();
    touch(TouchPhase::Began, brush->position());
    tick();
    RenderTexture* newest = paint()->layers().back()->renderTarget();
    const Frame before = newest->texture()->readPixels();
    touch(TouchPhase::Moved, {kLeftCheek.x, kLeftCheek.y + 30});
    tick();
    EXPECT_NE(newest->texture()->readPixels(), before);
    touch(TouchPhase::Ended, kLeftCheek);
    tick();
}

// The paint targets cover the face, not the window, and once the stack is
// full a press takes over a folded layer's target: the screen shows what
// window-sized layers would show. (Each press paints a spot of its own: a
// pixel under many layers gathers a level of rounding from each.)
TEST_F(MakeupTest, PaintTargetsCoverTheFaceAreReusedAndShowWhatWindowLayersWould) {
    const auto targets = [] {
        return std::count_if(
            Texture2D::all().begin(), Texture2D::all().end(),
            [](const Texture2D* t) { return t->kind() == Texture2D::Kind::Target; });
    };
    const auto session = [&](bool windowSized, long* targetsMade) {
        openReady();
        if (windowSized) paint()->setArea({0, 0, 768, 1024});
        long full = -1;
        const auto pressed = [&] {
            if (paint()->targets() == PaintLayers::kMaxTargets && full < 0) full = targets();
        };
        chooseItem(Cheek, 2);
        wait(0.6);
        for (int i = 0; i < 4; ++i) {
            paintWith({{275.f + 12 * i, 570}, {440.f + 12 * i, 660}});
            pressed();
        }
        chooseItem(Eye, 3);
        wait(0.6);
        for (int i = 0; i < 6; ++i) {
            paintWith({{272.f + 14 * i, 710}, {420.f + 14 * i, 738}});
            pressed();
        }
        chooseItem(Lips, 5);
        wait(0.6);
        for (int i = 0; i < 2; ++i) {
            paintWith({{kOnLipsByStamp.x - 20 + 40.f * i, kOnLipsByStamp.y}});
            pressed();
        }
        EXPECT_NE(paint()->folded(), nullptr);
        *targetsMade = targets() - full;
        openGrid(Earrings);  // the lipstick goes away
        return frame();
    };
    long made = 0;
    const Frame window = session(true, &made);
    const Frame face = session(false, &made);
    EXPECT_EQ(made, 0) << "targets made by presses once the stack was full";

    const Rect area = paint()->area();
    EXPECT_LE(area.size.width * area.size.height, 768 * 1024 / 8) << "about the face";
    for (const MaskLayer* layer : paint()->layers()) {
        EXPECT_EQ(layer->renderTarget()->pixelWidth(), area.size.width);
        EXPECT_EQ(layer->renderTarget()->pixelHeight(), area.size.height);
    }
    const auto worst = [](const Frame& a, const Frame& b) {
        int d = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (i % 4 != 3) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
        return d;
    };
    EXPECT_LE(worst(window, face), 2);
    // And the paint shows: against the table before any press.
    openReady();
    EXPECT_GT(worst(frame(), face), 40);
}

TEST_F(MakeupTest, SelectionsLastAcrossVisitsAndPrincesses) {
    openReady(1);
    chooseItem(Eye, 7);
    wait(0.6);
    paintWith({kLeftEye});
    chooseItem(Earrings, 9);
    wait(0.8);
    EXPECT_EQ(MakeupScene::eyeshadeselected, 7);
    EXPECT_EQ(MakeupScene::earringselected, 9);
    pressBack();
    openReady(3);
    EXPECT_EQ(MakeupScene::eyeshadeselected, 7);
    EXPECT_EQ(MakeupScene::earringselected, 9);
    chooseItem(Earrings, 4);
    wait(0.8);
    EXPECT_EQ(MakeupScene::earringselected, 4);
    EXPECT_EQ(MakeupScene::eyeshadeselected, 7);
    EXPECT_EQ(MakeupScene::crownselected, 1);
}

TEST_F(MakeupTest, AToolLeftOnAButtonAndPressedThereOpensItsGridSafely) {
    openReady();
    chooseItem(Cheek, 1);
    wait(0.6);
    const Point lipsButton = place("button", Lips);
    paintWith({{lipsButton.x, lipsButton.y - 20}});  // the brush is left over the lips button
    // One press hits both: the brush opens a layer, the button the lips grid
    // (no lipstick painted yet); the drag then finds no lips paint to stamp.
    touch(TouchPhase::Began, tool()->position());
    tick();
    EXPECT_TRUE(gridShown(Lips));
    EXPECT_EQ(tool(), nullptr);
    touch(TouchPhase::Moved, kOnLipsByStamp);
    tick();
    touch(TouchPhase::Ended, kOnLipsByStamp);
    tick();
    EXPECT_EQ(MakeupScene::lipstickselected, 1);
    EXPECT_EQ(screen(), "MakeupScene");
}
