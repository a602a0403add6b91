#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "LevelSelection.h"
#include "MaskLayer.h"
#include "PaintLayers.h"
#include "Progress.h"
#include "SampleMasking.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "Stations.h"
#include "eng/ParticleSystem.h"
#include "eng/RenderTexture.h"
#include "eng/Settings.h"
#include "eng/SpriteFrame.h"
#include "eng/TextureCache.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {

constexpr double kOpening = 9.3;  // the princess and step 0's tools show at about 9.1 s
const std::string kTool = "spa/other/table tool/";

class SpaTest : public SceneTest {
protected:
    // A place of the spa's (window fractions), as the screen computes it.
    static Point at(lunetta::Place p) { return {float(p.x * 768), float(p.y * 1024)}; }
    void SetUp() override {
        SceneTest::SetUp();
        startGame();
    }
    // Into the spa of a princess with her stored progress, as the map's
    // station 2 opens it; the spa's first tick has run.
    void enterSpa(int princess, int progress = 1) {
        SelectionScene::charSelected = princess;
        if (const char* key = lunetta::progressKey(princess))
            Settings::instance().setInt(key, progress);
        rows = SampleMasking::layout(princess);
        director().replaceScene(lunetta::stationScene(lunetta::Station::Spa));
        tick();
        ASSERT_EQ(screen(), "SampleMasking");
        events.clear();
    }
    Point place(const char* name, int index = 0) { return placeOf(rows, name, index); }
    void next() { tap(place("nextArrow")); }
    void back() { tap(place("backArrow")); }

    // Every node of the running scene, in tree order, with whether it shows
    // (it and its ancestors visible).
    void walk(const std::function<void(Node*, bool)>& visit) {
        std::function<void(Node*, bool)> go = [&](Node* n, bool shown) {
            shown = shown && n->isVisible();
            visit(n, shown);
            for (Node* c : n->children())
                go(c, shown);
        };
        go(director().runningScene(), true);
    }
    // The sprite showing `image`, shown or not; the n-th in tree order.
    Sprite* sprite(const std::string& image, int n = 1) { return node(image, n); }
    // The pictures a player sees (shown, not transparent), sorted, those
    // matching `only` if given.
    std::vector<std::string> seen(const std::string& only = "") {
        std::vector<std::string> out;
        const std::regex pick(only.empty() ? ".*" : only);
        walk([&](Node* node, bool shown) {
            auto* s = dynamic_cast<Sprite*>(node);
            if (s && shown && s->opacity() > 0 && !s->source().empty() &&
                std::regex_match(s->source(), pick))
                out.push_back(s->source());
        });
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> tableTools() {
        return seen("spa/other/table tool/.*|spa/plate.png|spa/other/steamer.png|pluker1.png");
    }
    std::vector<std::string> logLines() const { return events.subjects(EventKind::DebugLog); }

    // Into the spa, through the opening, on to `step`; the hint hand of the
    // last step forward has gone.
    void atStep(int step) {
        enterSpa(2);
        wait(kOpening);
        for (int i = 0; i < step; ++i)
            next();
        wait(6.2);
        events.clear();
    }
    // A finger pressed at `from`, moved through `path`, lifted at its end.
    void stroke(Point from, const std::vector<Point>& path, int id = 0) {
        touch(TouchPhase::Began, from, id);
        tick();
        for (const Point p : path) {
            touch(TouchPhase::Moved, p, id);
            tick();
        }
        touch(TouchPhase::Ended, path.empty() ? from : path.back(), id);
        tick();
    }
    // Back and forth over a box, every `step` units: enough passes for a stamp
    // to have cleared every place in it.
    static std::vector<Point> scrub(Rect box, float step = 12) {
        std::vector<Point> out;
        bool right = true;
        for (float y = box.minY(); y <= box.maxY(); y += step, right = !right)
            for (float x = 0; x <= box.size.width; x += step)
                out.push_back({right ? box.minX() + x : box.maxX() - x, y});
        return out;
    }
    // The same places moved by (dx, dy): where the finger goes for a stamp
    // that lies off the finger.
    static std::vector<Point> shifted(std::vector<Point> path, float dx, float dy) {
        for (Point& p : path)
            p = {p.x + dx, p.y + dy};
        return path;
    }
    Point at(const std::string& image) {
        Sprite* s = find(image);
        EXPECT_NE(s, nullptr) << "no visible " << image;
        return s ? s->position() : Point{};
    }
    // The brush of a cream step: pressed where it waits, dragged so its stamp
    // (kBrushStamp from the finger) goes over `places`.
    void brushOver(const std::vector<Point>& places) {
        Sprite* brush = nullptr;
        for (const char* b : {"spa/other/1.png", "spa/other/2.png", "spa/other/3.png"})
            if (!brush) brush = find(b);
        ASSERT_NE(brush, nullptr);
        stroke(brush->position(),
               shifted(places, -spa_places::kBrushStamp.x, -spa_places::kBrushStamp.y));
    }
    // The table shower of the step: its rinse stamp lies 30 left of the finger.
    void rinseOver(const std::vector<Point>& places) {
        Sprite* shower = find(kTool + "shower.png");
        ASSERT_NE(shower, nullptr);
        stroke(shower->position(), shifted(places, 30, 0));
        wait(0.6);  // glided back to the table
    }
    PaintLayers* paint() {
        for (Node* n : director().runningScene()->children().front()->children())
            if (auto* p = dynamic_cast<PaintLayers*>(n)) return p;
        return nullptr;
    }
    Sprite* eyes() { return sprite("spa/model2/eyes-shut.png"); }
    // Shut and staying so.
    bool eyesStayShut() { return eyes()->opacity() == 255 && eyes()->runningActionCount() == 0; }
    // Blinking: the loop runs (its first fade-out shows the lids for a moment).
    bool eyesBlink() { return eyes()->runningActionCount() == 1; }
    int played(const std::string& sound) {
        const std::vector<std::string> all = soundsPlayed();
        return static_cast<int>(std::count(all.begin(), all.end(), sound));
    }

    // At most this far apart, two frames show the same picture: llvmpipe
    // shades each 64-pixel tile on one of two rasterisers, picked by what
    // else the tile holds, and they round filtered texels up to 3 apart (4
    // after a blend). What paint leaves is 20 and more.
    static constexpr int kSame = 4;
    // The largest difference of a colour channel inside `box`.
    static int difference(const Frame& a, const Frame& b, Rect box = {0, 0, 768, 1024}) {
        int worst = 0;
        for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y)
            for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (static_cast<std::size_t>(y) * 768 + x) * 4 + c;
                    worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
                }
        return worst;
    }

    // Where a blemish tool's tip (its one child, a hidden marker) stands
    // from the finger that holds the tool by its centre.
    Point tipFrom(Sprite* tool) { return centreOf(tool->children().front()) - tool->position(); }
    // The small stars of a popped pimple.
    ParticleSystem* smallStars() {
        ParticleSystem* found = nullptr;
        walk([&](Node* n, bool) {
            auto* ps = dynamic_cast<ParticleSystem*>(n);
            if (ps && ps->definitionPath() == "spa/cloth_stars.plist" && ps->scale() < 1)
                found = ps;
        });
        return found;
    }
    std::vector<std::string> mouth(const char* princess = "model2") {
        return seen("spa/" + std::string(princess) + "/(lips|och).png");
    }

    std::vector<lunetta::NodeRow> rows;
};

// The cheeks and chin, where soap and cream go: below the eyes (which
// blink) and right of the hint hand's path.
constexpr Rect kCheeks{250, 380, 260, 150};
// Inside it, the left cheek.
constexpr Rect kLeftCheek{255, 390, 60, 60};

// Points of the tests' own. A tap away from every tool, once a bottle has
// poured; a finger outside every zone of the hair and the face.
constexpr Point kTapAfterPour{300, 750};
constexpr Point kOutsideEveryZone{700, 300};
// A slice's or an eye pad's first step off its plate, on its way to an eye
// (for an eye pad, or a little right of that).
constexpr Point kOffThePlate{500, 300};
constexpr Point kOffThePadPlate{300, 300};
constexpr Point kOffThePadPlateRight{400, 300};
// Where a tool is dragged to and let go, away from where it works; where a
// placed slice or eye pad is dragged, to see it stay.
constexpr Point kAwayFromTheFace{400, 600};
constexpr Point kAwayFromTheEyes{600, 200};
// Where a blemish tool goes aside, clear of the pimples and the hairs.
constexpr Point kRemoverAside{600, 250};
constexpr Point kTweezersAside{650, 300};
// Over the face, below the eyes: where the steamer is held.
constexpr Point kOverTheFace{380, 560};

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST_F(SpaTest, TheOpeningShowsOnlyTheRoomTheTableAndTheBoxAndTouchesDoNothing) {
    enterSpa(2);
    const std::vector<std::string> room{"spa/bg.png", "spa/box-close.png", "spa/tabel.png"};
    wait(0.5);
    EXPECT_EQ(seen(), room);
    wait(1.5);  // the box has risen to where the open box waits
    Sprite* closed = sprite("spa/box-close.png");
    EXPECT_EQ(closed->position(), landingOf(rows, "closedBox"));
    EXPECT_EQ(closed->position(), place("openBox"));
    wait(0.7);
    EXPECT_EQ(closed->opacity(), 0);
    EXPECT_EQ(sprite("spa/box.png")->opacity(), 255);

    // While the icons fly, every tool, the arrows and the finish button stay
    // hidden: touches at their places do nothing.
    wait(2.0);
    EXPECT_EQ(seen("(?!spa/tools/).*"),
              (std::vector<std::string>{"spa/bg.png", "spa/box.png", "spa/tabel.png"}));
    // A tap on every node's place: the tools, the arrows, the finish button.
    std::vector<Point> places;
    walk([&](Node* n, bool) {
        if (dynamic_cast<Sprite*>(n))
            places.push_back(n->convertToWorldSpace(n->anchorPointInPoints()));
    });
    ASSERT_EQ(places.size(), rows.size() - 1);  // every row but the face layer
    // Sixteen fingers at a time, so the opening's clock hardly moves.
    for (std::size_t i = 0; i < places.size(); i += 16) {
        const std::size_t n = std::min<std::size_t>(16, places.size() - i);
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            for (std::size_t k = 0; k < n; ++k)
                touch(phase, places[i + k], static_cast<int>(k));
            tick();
        }
    }
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_TRUE(logLines().empty());

    wait(kOpening - 5.0);
    for (const char* shows :
         {"spa/model2/2.png", "spa/model2/hair.png", "spa/model2/lips.png",
          "spa/Spa-princess-body1.png", "spa/Spa-princess-body1 2.png", "spa/next.png"})
        EXPECT_NE(find(shows), nullptr) << shows;
    EXPECT_EQ(find("spa/box.png"), nullptr);
    EXPECT_EQ(tableTools(), sorted({kTool + "shampoo.png", kTool + "shower.png"}));
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/sparkle.mp3", "sounds/click.mp3"}));
}

TEST_F(SpaTest, TheIconsFlyOutOfTheBoxAndAreGoneOnceStepZeroBegins) {
    enterSpa(2);
    wait(3.6);
    Sprite* first = sprite("spa/tools/1.png");
    EXPECT_EQ(first->position(), Point(150, 150));
    EXPECT_EQ(first->opacity(), 255);
    wait(5.3);  // icon 12 is on its way; the others have left
    EXPECT_EQ(first->position(), Point(150, 150));
    const Size third = sprite("spa/tools/3.png")->contentSize();
    EXPECT_EQ(sprite("spa/tools/3.png")->position(),
              Point(768 - third.width * 0.5f - 50 + 1000, third.height * 0.5f + 50));
    for (int i = 2; i <= 11; ++i) {
        const std::string icon = "spa/tools/" + std::to_string(i) + ".png";
        EXPECT_GT(sprite(icon)->position().x, 768) << icon;
    }
    wait(kOpening - 8.9);
    const std::regex icon("spa/tools/[0-9]+\\.png");
    walk([&](Node* n, bool) {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            EXPECT_FALSE(std::regex_match(s->source(), icon)) << s->source();
        }
    });
}

TEST_F(SpaTest, TheArrowsWalkTheStepsAndEachLaysItsOwnTools) {
    enterSpa(2);
    wait(kOpening);
    events.clear();
    back();  // step 0 first: the back arrow does nothing yet
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_TRUE(logLines().empty());

    struct Case {
        bool forward;
        int step;
        std::vector<std::string> tools;
        std::vector<std::string> log;
        std::string brush;  // "" for none shown
        std::vector<std::string> onTheFace;
    };
    const std::string plate = "spa/plate.png";
    const std::string shower = kTool + "shower.png";
    const std::vector<std::string> cucumbers{"spa/other/cucamber.png", "spa/other/cucamber.png"};
    const std::vector<std::string> strawberries{"spa/other/stabery.png", "spa/other/stabery.png"};
    const std::vector<std::string> pads{"spa/tools/for-eye-dirt-s.png",
                                        "spa/tools/for-eye-dirt.png"};
    const std::string towel = "spa/head-towel.png";
    const std::string hair = "spa/model2/hair.png";
    // clang-format off
    const Case cases[] = {
        {true, 1, {kTool + "conditioner.png", shower}, {"index  2 true", "index  3 true", "nextCount 1 "}, "", {hair}},
        {true, 2, {kTool + "soap-stand.png", kTool + "soap.png", shower, kTool + "towel.png"}, {"index  4 true", "index  5 true", "index  6 true", "index  7 true", "nextCount 2 "}, "", {hair}},
        {true, 3, {kTool + "apricot-cream.png", shower}, {"index  9 true", "nextCount 3 "}, "spa/other/2.png", {towel}},
        {true, 4, {kTool + "green-cream.png", shower, plate}, {"index  8 true", "nextCount 4 "}, "spa/other/1.png", {towel, cucumbers[0], cucumbers[1]}},
        {true, 5, {kTool + "pink-cream.png", shower, plate}, {"index  10 true", "nextCount 5 "}, "spa/other/3.png", {towel, strawberries[0], strawberries[1]}},
        {true, 6, {kTool + "pimple-remover.png", "pluker1.png", plate}, {"index  14 true", "index  15 true", "index  16 true", "nextCount 6 "}, "", {towel, pads[0], pads[1]}},
        {true, 7, {kTool + "towel.png", "spa/other/steamer.png"}, {"index  17 true", "index  18 true", "nextCount 7 "}, "", {towel}},
        {false, 6, {kTool + "pimple-remover.png", "pluker1.png", plate}, {"index  16 true", "index  15 true", "index  14 true", "nextxount 6 "}, "", {towel, pads[0], pads[1]}},
        {false, 5, {kTool + "pink-cream.png", shower, plate}, {"index  10 true", "nextxount 5 "}, "spa/other/3.png", {towel, strawberries[0], strawberries[1]}},
        {false, 4, {kTool + "green-cream.png", shower, plate}, {"index  8 true", "nextxount 4 "}, "spa/other/1.png", {towel, cucumbers[0], cucumbers[1]}},
        {false, 3, {kTool + "apricot-cream.png", shower}, {"index  9 true", "nextxount 3 "}, "spa/other/2.png", {towel}},
        {false, 2, {kTool + "soap-stand.png", kTool + "soap.png", shower, kTool + "towel.png"}, {"index  7 true", "index  6 true", "index  5 true", "index  4 true", "nextxount 2 "}, "", {hair}},
        {false, 1, {kTool + "conditioner.png", shower}, {"index  3 true", "index  2 true", "nextxount 1 "}, "", {hair}},
        {false, 0, {kTool + "shampoo.png", shower}, {"index  1 true", "index  0 true", "nextxount 0 "}, "", {hair}},
    };
    // clang-format on
    const std::string onTheFace =
        "spa/head-towel.png|spa/model2/hair.png|spa/other/(cucamber|stabery).png|spa/tools/for-.*";
    for (const Case& c : cases) {
        events.clear();
        c.forward ? next() : back();
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"}) << c.step;
        EXPECT_EQ(logLines(), c.log) << c.step;
        EXPECT_EQ(tableTools(), sorted(c.tools)) << c.step;
        EXPECT_EQ(seen("spa/other/[123].png"),
                  c.brush.empty() ? std::vector<std::string>{} : std::vector{c.brush})
            << c.step;
        EXPECT_EQ(seen(onTheFace), sorted(c.onTheFace)) << c.step;
        // The finish button comes with the first arrival at step 7 and stays.
        EXPECT_EQ(find("spa/grid/next.png") != nullptr, c.forward ? c.step == 7 : true) << c.step;
        if (c.forward && c.step == 7) {
            events.clear();
            next();  // the next arrow does nothing at step 7
            EXPECT_TRUE(soundsPlayed().empty());
            EXPECT_TRUE(logLines().empty());
        }
    }
    // Back at step 0, the back arrow is inert until the next step forward.
    events.clear();
    back();
    EXPECT_TRUE(logLines().empty());
    next();
    back();
    EXPECT_EQ(logLines().back(), "nextxount 0 ");
}

TEST_F(SpaTest, TheBrushOfACreamStepWaitsOnItsPot) {
    enterSpa(2);
    wait(kOpening);
    for (int i = 0; i < 3; ++i)
        next();
    Sprite* brush = find("spa/other/2.png");
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->position(), find(kTool + "apricot-cream.png")->position());
    EXPECT_EQ(brush->anchorPoint(), Point(0.6f, 0.2f));
    EXPECT_TRUE(brush->isFlippedY());
    EXPECT_EQ(brush->tag(), 0);  // made held, and dropped on its pot by the arrow's release
    next();
    EXPECT_EQ(sprite("spa/other/2.png"), nullptr);  // replaced, not kept
    EXPECT_EQ(find("spa/other/1.png")->position(), find(kTool + "green-cream.png")->position());
}

TEST_F(SpaTest, TheHintHandSweepsThreeTimesOnEachStepForward) {
    enterSpa(2);
    wait(kOpening);
    Sprite* hand = sprite("spa/hand.png");
    const Point rest = place("hintHand");
    EXPECT_EQ(rest, Point(72, 236.00003f));
    EXPECT_EQ(hand->position(), rest);
    EXPECT_EQ(hand->opacity(), 0);
    next();
    wait(1);
    EXPECT_EQ(hand->opacity(), 255);
    EXPECT_GT(hand->position().y, rest.y);
    wait(0.9);  // nearly at the face, then back to the table at once
    EXPECT_GT(hand->position().x, 220);
    wait(3.1);
    EXPECT_EQ(hand->opacity(), 255);  // the third sweep
    wait(1.1);
    EXPECT_EQ(hand->opacity(), 0);
    EXPECT_EQ(hand->position(), rest);
    back();  // stepping back shows no hand
    wait(0.5);
    EXPECT_EQ(hand->opacity(), 0);
}

TEST_F(SpaTest, TheShampooAndConditionerBobFiftyBelowTheRaisedTools) {
    enterSpa(2);
    wait(kOpening);
    // The table raised every tool by 50 over where its row puts it.
    auto raised = [&](const char* image, int index) {
        Sprite* s = sprite(kTool + image);
        const Point at = lunetta::placeOf(*lunetta::findRow(rows, "tool", index), 768, 1024, false,
                                          {}, s->contentSize());
        return std::pair{s, at};
    };
    const auto [shower, showerRow] = raised("shower.png", 1);
    EXPECT_EQ(shower->position(), Point(showerRow.x, showerRow.y + 50));
    next();
    const auto [conditioner, y0] = raised("conditioner.png", 2);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < ticksFor(4); ++i) {
        tick();
        low = std::min(low, conditioner->position().y);
        high = std::max(high, conditioner->position().y);
    }
    EXPECT_EQ(conditioner->position().x, y0.x);
    EXPECT_NEAR(low, y0.y, 0.01);
    EXPECT_NEAR(high, y0.y + 15, 0.01);
}

TEST_F(SpaTest, FinishingRecordsTheSpaOnceAndGoesOnToTheMakeupTable) {
    struct Case {
        int stored, after;
        bool written;
    } cases[] = {{0, 2, true}, {1, 2, true}, {3, 3, false}};
    for (const Case& c : cases) {
        enterSpa(2, c.stored);
        wait(kOpening);
        for (int i = 0; i < 7; ++i)
            next();
        back();  // the finish button stays, and works from step 6
        ASSERT_NE(find("spa/grid/next.png"), nullptr);
        events.clear();
        tapImage("spa/grid/next.png");
        tick();
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
        EXPECT_EQ(screen(), "MakeupScene") << c.stored;
        EXPECT_EQ(Settings::instance().getInt("level2"), c.after) << c.stored;
        EXPECT_EQ(events.count(EventKind::SettingsFlush) > 0, c.written) << c.stored;
        if (c.written) {
            EXPECT_EQ(LevelSelection::CurrentLevel, 2);
        }
    }
    EXPECT_EQ(Settings::instance().getInt("level1"), 0);  // only her own progress
}

TEST_F(SpaTest, FinishedWhileTheShowerRunsTheWaterStopsWithTheSpa) {
    atStep(7);
    back();
    back();  // step 5: a shower on the table, the finish button still there
    touch(TouchPhase::Began, find(kTool + "shower.png")->position(), 0);
    tick();
    ASSERT_EQ(looping(), std::vector<std::string>{"sounds/shower.wav"});
    tap(centreOf(find("spa/grid/next.png")), 1);  // a second finger finishes
    ASSERT_EQ(screen(), "MakeupScene");
    EXPECT_TRUE(looping().empty());
}

TEST_F(SpaTest, ThePrincessesDifferOnlyInTheirPicturesAndHairPlaces) {
    struct Case {
        int princess;
        const char* folder;
        const char* wet;
        const char* face;
    } cases[] = {
        {1, "spa/model 1/", "wet-hair.png", "1.png"},
        {2, "spa/model2/", "wet2.png", "2.png"},
        {3, "spa/model3/", "wet3.png", "3.png"},
    };
    std::vector<Point> shared;
    std::vector<std::pair<Point, Point>> hairPlaces;
    for (const Case& c : cases) {
        enterSpa(c.princess);
        const std::string folder = c.folder;
        Sprite* hair = sprite(folder + "hair.png");
        Sprite* wet = sprite(folder + c.wet);
        ASSERT_TRUE(hair && wet) << c.princess;
        EXPECT_EQ(hair->position(), place("hair")) << c.princess;
        EXPECT_EQ(wet->position(), place("wetHair")) << c.princess;
        // Each princess's hair, dry and wet, stands in a place of her own.
        for (const auto& [otherHair, otherWet] : hairPlaces) {
            EXPECT_NE(hair->position(), otherHair) << c.princess;
            EXPECT_NE(wet->position(), otherWet) << c.princess;
        }
        hairPlaces.emplace_back(hair->position(), wet->position());
        std::vector<Point> here;
        for (const char* part : {"lips.png", "och.png", "eyes-shut.png"})
            here.push_back(sprite(folder + part)->position());
        here.push_back(sprite(folder + c.face)->position());
        EXPECT_EQ(here[3], placeOf(SampleMasking::layout(c.princess), "face"));
        if (shared.empty()) shared = here;
        EXPECT_EQ(here, shared) << c.princess;
        wait(kOpening);
        EXPECT_NE(find(folder + c.face), nullptr) << c.princess;
        EXPECT_NE(find(folder + "hair.png"), nullptr) << c.princess;
    }
}

TEST_F(SpaTest, TheBackKeyGoesBackToThePrincesssOwnRescue) {
    struct Case {
        int princess;
        const char* screen;
    } cases[] = {{1, "RockPetScene"}, {2, "ForestScene"}, {3, "SnowScene"}, {0, "SampleMasking"}};
    for (const Case& c : cases) {
        enterSpa(c.princess);
        pressBack();
        tick();
        EXPECT_EQ(logLines().front(), "showing startapp interstial here.....") << c.princess;
        EXPECT_EQ(screen(), c.screen) << c.princess;
    }
}

TEST_F(SpaTest, TheEmittersWaitUntilTheOpeningStartsThem) {
    enterSpa(2);
    std::vector<ParticleSystem*> emitters;
    walk([&](Node* n, bool) {
        if (auto* ps = dynamic_cast<ParticleSystem*>(n)) emitters.push_back(ps);
    });
    ASSERT_EQ(emitters.size(), 6u);
    for (ParticleSystem* ps : emitters)
        EXPECT_FALSE(ps->isEmitting()) << ps->definitionPath();
    auto emitting = [&](const std::string& definition) {
        int n = 0;
        for (ParticleSystem* ps : emitters)
            n += ps->definitionPath() == definition && ps->isEmitting();
        return n;
    };
    wait(2.75);
    EXPECT_EQ(emitting("spa/rainbow magicals.plist"), 1);  // the box's sparkles, briefly
    wait(kOpening - 2.75);
    EXPECT_EQ(emitting("spa/cloth_stars.plist"), 1);  // the big stars, not the small ones
    EXPECT_EQ(emitting("spa/showerglow.plist") + emitting("spa/other/steam.plist"), 0);
}

TEST_F(SpaTest, EnteringTheSpaDropsTexturesNothingShows) {
    TextureCache& cache = TextureCache::instance();
    cache.addImage("last castle scene/Castle-Inside.png");
    tick();
    enterSpa(2);
    EXPECT_EQ(cache.textureForKey("last castle scene/Castle-Inside.png"), nullptr);
    EXPECT_NE(cache.textureForKey("spa/tabel.png"), nullptr);
}

// ---- the hair wash -----------------------------------------------------------

TEST_F(SpaTest, ShampooPoursABlobThatStartsTheRubbingAndTheZonesTakeThirtyOneBlobsEach) {
    atStep(0);
    Sprite* bottle = sprite(kTool + "shampoo.png");
    tap(bottle->position());
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
    EXPECT_FALSE(bottle->isVisible());
    EXPECT_EQ(sprite("spa/other/shampoo.png")->opacity(), 255);  // the pouring bottle
    Sprite* blob = sprite("spa/other/shampoo-foam.png");
    EXPECT_TRUE(blob->isVisible());
    wait(1.2);
    EXPECT_TRUE(bottle->isVisible()) << "back on the table after a second";
    EXPECT_EQ(bottle->runningActionCount(), 0u) << "its bob ended for good";
    EXPECT_EQ(sprite("spa/other/shampoo.png")->opacity(), 0);
    EXPECT_EQ(blob->position(), Point(300, 750));
    EXPECT_FLOAT_EQ(blob->scale(), 0.6f);

    tap(blob->position());
    EXPECT_FALSE(blob->isVisible());
    EXPECT_TRUE(eyesStayShut());
    // 40 moves in the left zone, then 5 in the top one: the left stops at 31.
    const Point left = place("hairZoneLeft"), top = place("hairZoneTop");
    stroke(left, std::vector<Point>(40, left));
    EXPECT_EQ(seen("spa/other/shampoo-foam.png").size(), 31u);
    stroke(top, std::vector<Point>(5, top));
    EXPECT_EQ(seen("spa/other/shampoo-foam.png").size(), 36u);
    // 45 moves so far: the dry hair fades by 5 a move, the wet hair rises.
    EXPECT_EQ(sprite("spa/model2/hair.png")->opacity(), 255 - 45 * 5);
    EXPECT_EQ(sprite("spa/model2/wet2.png")->opacity(), 45 * 5);

    // The shower rinses every blob its box meets; with the last the praise comes.
    events.clear();
    Sprite* shower = sprite(kTool + "shower.png");
    touch(TouchPhase::Began, shower->position());
    tick();
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/click.mp3", "sounds/shower.wav"}));
    EXPECT_FALSE(shower->isVisible());
    touch(TouchPhase::Moved, {left.x, 300});  // its box reaches 300 up from the finger
    tick();
    EXPECT_EQ(seen("spa/other/shampoo-foam.png").size(), 5u) << "the top zone is out of reach";
    EXPECT_EQ(played("sounds/nicework.mp3"), 0);
    EXPECT_EQ(sprite("spa/other/water-drop.png")->opacity(), 255);
    touch(TouchPhase::Moved, {top.x, 600});
    tick();
    EXPECT_TRUE(seen("spa/other/shampoo-foam.png").empty());
    EXPECT_EQ(played("sounds/nicework.mp3"), 1);
    EXPECT_TRUE(eyesBlink());
    touch(TouchPhase::Ended, {top.x, 600});
    tick();
    EXPECT_EQ(logLines(), std::vector<std::string>{"shampoo is visible"});
    wait(0.6);
    EXPECT_TRUE(shower->isVisible()) << "the hand shower glided back and is swapped";
    EXPECT_EQ(seen("spa/other/shower.png"), std::vector<std::string>{});
}

TEST_F(SpaTest, RubbingAnywhereWetsTheHairAndThePraiseComesOncePerRound) {
    atStep(1);  // the conditioner, the same way
    const auto rub = [&] {
        Sprite* bottle = find(kTool + "conditioner.png");
        ASSERT_NE(bottle, nullptr);
        tap(bottle->position());
        wait(1.2);
        tap(kTapAfterPour);
        stroke(kOutsideEveryZone, std::vector<Point>(60, kOutsideEveryZone));
    };
    const auto rinse = [&] {
        Sprite* shower = find(kTool + "shower.png");
        ASSERT_NE(shower, nullptr);
        std::vector<Point> pass;
        for (int i = 0; i < 5; ++i)
            pass.push_back({100.f + 100 * i, 500});
        stroke(shower->position(), pass);
        wait(0.6);
    };
    rub();
    EXPECT_TRUE(seen("spa/other/conditioner-foam.png").empty());
    EXPECT_EQ(sprite("spa/model2/hair.png")->opacity(), 0);
    EXPECT_EQ(sprite("spa/model2/wet2.png")->opacity(), 255);
    rinse();
    EXPECT_EQ(played("sounds/nicework.mp3"), 1) << "at the shower's first move";
    EXPECT_EQ(logLines(), std::vector<std::string>{"conditioner is visible"});
    rinse();
    EXPECT_EQ(played("sounds/nicework.mp3"), 1) << "no rubbing since";
    rub();
    rinse();
    EXPECT_EQ(played("sounds/nicework.mp3"), 2);
}

TEST_F(SpaTest, AShowerDroppedBeforeTheShampooIsBackStaysWhereItWasDropped) {
    atStep(0);
    tap(sprite(kTool + "shampoo.png")->position());
    wait(0.2);
    const Point dropped{400, 300};  // over the hair, away from its zones
    stroke(sprite(kTool + "shower.png")->position(), {dropped});
    Sprite* hand = sprite("spa/other/shower.png", 2);  // the hand shower (the rinse one is first)
    ASSERT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->position(), dropped);
    EXPECT_EQ(hand->tag(), 0);
    EXPECT_TRUE(logLines().empty());
    wait(1.0);
    const Point press{600, 600}, moved{620, 620};  // a new touch, on it or not
    touch(TouchPhase::Began, press);
    tick();
    touch(TouchPhase::Moved, moved);
    tick();
    EXPECT_EQ(hand->position(), dropped) << "no longer draggable";
    EXPECT_FALSE(find(kTool + "shower.png"));
    // The next touch's end, with the shampoo back, sends it home.
    touch(TouchPhase::Ended, moved);
    tick();
    EXPECT_EQ(logLines(), std::vector<std::string>{"shampoo is visible"});
    wait(0.6);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_NE(find(kTool + "shower.png"), nullptr);
}

// ---- the face painting ---------------------------------------------------------

TEST_F(SpaTest, RinsingWithNothingPaintedChangesNoPixel) {
    atStep(2);
    const Frame before = frame();
    rinseOver(scrub({200, 360, 360, 420}, 40));
    ASSERT_EQ(paint()->layers().size(), 1u);
    // The eyes may blink meanwhile; everything else is as it was.
    const Frame after = frame();
    EXPECT_LE(difference(before, after, {0, 0, 768, 540}), kSame);
    EXPECT_LE(difference(before, after, {0, 640, 768, 384}), kSame);
}

TEST_F(SpaTest, SoapShowsWhereItPassesAndTheShowerWashesItOff) {
    atStep(2);
    const Frame bare = frame();
    Sprite* soap = find(kTool + "soap.png");
    touch(TouchPhase::Began, soap->position());
    tick();
    EXPECT_EQ(logLines(), std::vector<std::string>{"pink mask"});
    EXPECT_TRUE(eyesStayShut());
    EXPECT_LE(difference(bare, frame(), kCheeks), kSame) << "nothing shows before the soap moves";
    // The soap's stamp is kSoapStamp from the finger.
    for (const Point p :
         shifted(scrub(kCheeks), -spa_places::kSoapStamp.x, -spa_places::kSoapStamp.y)) {
        touch(TouchPhase::Moved, p);
        tick();
    }
    touch(TouchPhase::Ended, kCheeks.origin);
    tick();
    EXPECT_TRUE(soap->isVisible()) << "back on its dish";
    EXPECT_TRUE(eyesBlink());
    const Frame soaped = frame();
    EXPECT_GT(difference(bare, soaped, kLeftCheek), 20);
    rinseOver(scrub(kLeftCheek, 8));
    const Frame rinsed = frame();
    EXPECT_LE(difference(bare, rinsed, kLeftCheek), kSame);
    EXPECT_LE(difference(soaped, rinsed, {400, 380, 110, 150}), kSame)
        << "soap where no water went";
}

TEST_F(SpaTest, CreamOverARinseShowsAndAStepChangeTakesTheCreamAway) {
    atStep(3);
    const Frame bare = frame();
    brushOver(scrub(kCheeks));
    EXPECT_EQ(logLines(), std::vector<std::string>{}) << "apricot is not the pink mask";
    const Frame cream = frame();
    ASSERT_GT(difference(bare, cream, kLeftCheek), 20);
    rinseOver(scrub(kLeftCheek, 8));
    EXPECT_LE(difference(bare, frame(), kLeftCheek), kSame);
    // Painted again, the newer cream lies over the rinse.
    brushOver(scrub(kLeftCheek, 8));
    EXPECT_LE(difference(cream, frame(), kLeftCheek), kSame);

    next();  // at once, the apricot cream is gone
    EXPECT_LE(difference(bare, frame(), kCheeks), kSame);
    EXPECT_EQ(paint()->layers().size(), 1u) << "the rinse stays";
    back();
    EXPECT_LE(difference(bare, frame(), kCheeks), kSame) << "not restored";
}

TEST_F(SpaTest, TheBrushTakenAtItsPotPaintsAndPinkIsLogged) {
    atStep(5);
    Sprite* brush = find("spa/other/3.png");
    ASSERT_NE(brush, nullptr);
    const Point pot = brush->position();
    // A press on the pot where the brush lies: painting starts, and a fresh
    // brush comes under the finger.
    touch(TouchPhase::Began, pot);
    tick();
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/click.mp3", "sounds/click.mp3"}));
    EXPECT_EQ(logLines(), std::vector<std::string>{"pink mask"});
    EXPECT_EQ(sprite("spa/other/3.png"), find("spa/other/3.png")) << "only one brush";
    const Point overTheFace{420, 560};
    touch(TouchPhase::Moved, overTheFace);
    tick();
    EXPECT_EQ(find("spa/other/3.png")->position(), overTheFace);
    touch(TouchPhase::Ended, overTheFace);
    tick();
    EXPECT_EQ(find("spa/other/3.png")->position(), find(kTool + "pink-cream.png")->position());
    EXPECT_TRUE(eyesBlink()) << "both strawberries on their plate";
}

// ---- the slices ------------------------------------------------------------------

TEST_F(SpaTest, StrawberriesFitOneEyeEachAndGoBackWhenTheyMiss) {
    atStep(5);
    const Point left = at(spa_places::kLeftEye);
    const Point right = at(spa_places::kRightEye);
    Sprite* b = sprite("spa/other/stabery.png", 2);
    const Point plate = b->position();
    stroke(plate, {kOffThePlate, left});  // B fits the right eye only
    EXPECT_EQ(b->position(), at(spa_places::kMissedStrawberryB));
    EXPECT_FLOAT_EQ(b->scale(), 0.7f);
    EXPECT_TRUE(eyesBlink()) << "both still free";
    stroke(b->position(), {kOffThePlate, right});
    EXPECT_TRUE(eyesStayShut());
    wait(0.6);
    EXPECT_EQ(b->position(), at(spa_places::kStrawberryOnRight));
    EXPECT_FLOAT_EQ(b->scale(), 1);
    stroke(b->position(), {kAwayFromTheEyes});  // placed: not picked up again
    EXPECT_EQ(b->position(), at(spa_places::kStrawberryOnRight));
}

TEST_F(SpaTest, ACucumberSnapsToTheFirstEyeItReachesUnlessTheOtherCucumberIsThere) {
    atStep(4);
    const Point left = at(spa_places::kLeftEye);
    const Point right = at(spa_places::kRightEye);
    const Point onLeft = at(spa_places::kCucumberOnLeft);
    const Point onRight = at(spa_places::kCucumberOnRight);
    Sprite* a = sprite("spa/other/cucamber.png", 1);
    Sprite* b = sprite("spa/other/cucamber.png", 2);
    // Each move after the snap leaves the cucumber where it settles.
    const Point afterTheSnap{200, 200};
    stroke(a->position(), {kOffThePlate, right, afterTheSnap});
    stroke(b->position(), {kOffThePlate, right, left, afterTheSnap});
    wait(0.6);
    EXPECT_EQ(a->position(), onRight) << "A tries the left eye first, but reached the right";
    EXPECT_EQ(b->position(), onLeft) << "the right eye was taken";
    EXPECT_EQ(a->tag(), 0);
    EXPECT_EQ(b->tag(), 0);

    // The rinse shower washes both back to their plates, free again.
    Sprite* shower = find(kTool + "shower.png");
    stroke(shower->position(), {{350, 500}, {500, 500}});  // over both eyes
    EXPECT_EQ(a->position(), at(spa_places::kSliceA));
    EXPECT_EQ(b->position(), at(spa_places::kWashedB));
    EXPECT_FLOAT_EQ(a->scale(), 0.7f);
    stroke(a->position(), {kOffThePlate, left});
    wait(0.6);
    EXPECT_EQ(a->position(), onLeft) << "picked up again";
}

TEST_F(SpaTest, ReleasingTheBrushOpensTheEyesOnlyWhileBothCucumbersAreOnThePlate) {
    atStep(4);
    const std::vector<Point> onTheLeftCheek{{300, 450}, {320, 450}};
    brushOver(onTheLeftCheek);
    EXPECT_TRUE(eyesBlink());
    Sprite* a = sprite("spa/other/cucamber.png", 1);
    stroke(a->position(), {kOffThePlate, at(spa_places::kLeftEye)});
    EXPECT_TRUE(eyesStayShut());
    brushOver(onTheLeftCheek);
    EXPECT_TRUE(eyesStayShut());
}

TEST_F(SpaTest, FoldedLayersShowWhatEveryLayerKeptWouldShow) {
    // A long session of soap, cream and rinse in random places, with steps
    // changing between them; once with the bound, once with every layer kept.
    const auto session = [&](bool bounded) {
        atStep(2);
        if (!bounded) paint()->setMaxTargets(1000);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(200, 560), y(360, 760);
        const auto somewhere = [&] {
            std::vector<Point> path;
            const int n = 8 + static_cast<int>(random() % 12);
            for (int i = 0; i < n; ++i)
                path.push_back({x(random), y(random)});
            return path;
        };
        int step = 2, most = 0;
        bool folded = false;
        for (int take = 0; take < 60; ++take) {
            const unsigned what = random() % 8;
            if (what == 0 && step < 5) {
                next();
                ++step;
            } else if (what == 1 && step > 2) {
                back();
                --step;
            } else if (what < 4) {
                rinseOver(somewhere());  // two in eight: rinse; four: paint
            } else if (step == 2) {
                const std::vector<Point> path = somewhere();
                stroke(find(kTool + "soap.png")->position(), path);
            } else {
                brushOver(somewhere());
            }
            most = std::max(most, paint()->targets());
            folded = folded || paint()->folded();
        }
        wait(6.2);  // the hint hand of the last step forward has gone
        if (bounded) {
            EXPECT_LE(most, PaintLayers::kMaxTargets);
            EXPECT_TRUE(folded);
        } else {
            EXPECT_GT(most, PaintLayers::kMaxTargets);
        }
        return frame();
    };
    const Frame kept = session(false);
    const Frame bounded = session(true);
    EXPECT_LE(difference(kept, bounded), kSame);
    atStep(5);
    EXPECT_GT(difference(kept, frame(), kCheeks), 40) << "and the paint shows";
}

// ---- the towels, the eye pads, the blemish tools and the steamer ----------------

TEST_F(SpaTest, ThePimpleRemoversTipPopsPimplesLastFirstWithAnOuchStarsAndAWince) {
    atStep(6);
    Sprite* remover = find(kTool + "pimple-remover.png");
    ASSERT_NE(remover, nullptr);
    const Point home = remover->position();
    const Point tip = tipFrom(remover);
    const Point six = place("pimple", 6), eight = place("pimple", 8);
    touch(TouchPhase::Began, home);
    tick();
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
    touch(TouchPhase::Moved, kRemoverAside);
    tick();
    EXPECT_EQ(remover->position(), kRemoverAside) << "in hand";
    EXPECT_EQ(played("sounds/ouch.mp3"), 0);
    // Pimples 6 and 8 lie 22 apart: the tip between them takes both.
    touch(TouchPhase::Moved, (six + eight) * 0.5f - tip);
    tick();
    EXPECT_EQ(played("sounds/ouch.mp3"), 2);
    EXPECT_EQ(seen("spa/other/pimple.png").size(), 6u);
    ASSERT_NE(smallStars(), nullptr);
    EXPECT_TRUE(smallStars()->isEmitting());
    EXPECT_EQ(smallStars()->position(), six) << "8 went first, then 6";
    EXPECT_EQ(mouth(), std::vector<std::string>{"spa/model2/och.png"});
    EXPECT_TRUE(eyesStayShut());
    touch(TouchPhase::Moved, (six + eight) * 0.5f - tip + Point{2, 0});
    tick();
    EXPECT_EQ(played("sounds/ouch.mp3"), 2) << "nothing left there";
    wait(0.4);
    EXPECT_EQ(mouth(), std::vector<std::string>{"spa/model2/och.png"});
    wait(0.15);  // the wince is over after half a second
    EXPECT_EQ(mouth(), std::vector<std::string>{"spa/model2/lips.png"});
    EXPECT_TRUE(eyesBlink());
    touch(TouchPhase::Ended, kRemoverAside);
    tick();
    wait(1.05);
    EXPECT_EQ(remover->position(), home) << "glided back to the table";
    back();  // popped pimples are gone for the rest of the scene
    next();
    EXPECT_EQ(seen("spa/other/pimple.png").size(), 6u);
}

TEST_F(SpaTest, TheTweezersAcrossAHairTwicePlayTwiceAndRestartItsFall) {
    atStep(6);
    Sprite* tweezers = find("pluker1.png");
    ASSERT_NE(tweezers, nullptr);
    const Point home = tweezers->position();
    const Point tip = tipFrom(tweezers);
    Sprite* hair = sprite("spa/pluking hair/1.png");
    const Point root = place("pluckHair", 1);
    // Just right of hair 1: its neighbour, 15 left of it, is out of reach.
    const auto over = [&](Point p) { return Point{p.x + 10, p.y} - tip; };
    touch(TouchPhase::Began, home);
    tick();
    touch(TouchPhase::Moved, over(root));
    tick();
    EXPECT_EQ(played("sounds/tweezer.wav"), 1);
    EXPECT_EQ(mouth(), std::vector<std::string>{"spa/model2/och.png"});
    EXPECT_TRUE(eyesStayShut());
    touch(TouchPhase::Moved, kTweezersAside);
    tick();
    wait(0.5);
    EXPECT_TRUE(
        tweezers->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("pluker2.png")))
        << "the pinch, half a second a frame";
    wait(0.5);
    const Point falling = hair->position();
    EXPECT_EQ(falling.x, root.x);
    EXPECT_LT(falling.y, root.y);
    EXPECT_GT(falling.y, spa_places::kPluckedHairEndY);
    touch(TouchPhase::Moved, over(falling));
    tick();
    EXPECT_EQ(played("sounds/tweezer.wav"), 2);
    // Past where the first fall would have ended, the second goes on.
    wait(2.5);
    EXPECT_GT(hair->position().y, spa_places::kPluckedHairEndY);
    EXPECT_EQ(hair->opacity(), 255);
    wait(0.65);
    EXPECT_EQ(hair->position(), Point(root.x, spa_places::kPluckedHairEndY));
    EXPECT_EQ(hair->opacity(), 0);
    // Fallen and faded, it is gone: the tip where it lies plucks nothing.
    touch(TouchPhase::Moved, over(hair->position()));
    tick();
    EXPECT_EQ(played("sounds/tweezer.wav"), 2);
    EXPECT_EQ(sprite("spa/pluking hair/2.png")->position(), place("pluckHair", 2));
    touch(TouchPhase::Ended, kTweezersAside);
    tick();
    wait(1.05);
    EXPECT_EQ(tweezers->position(), home);
    EXPECT_EQ(tweezers->runningActionCount(), 0u);
}

TEST_F(SpaTest, EyePadsStayOnTheirEyesAndBothOnFadeAndComeBackToTheTable) {
    atStep(6);
    Sprite* a = find("spa/tools/for-eye-dirt.png");
    Sprite* b = find("spa/tools/for-eye-dirt-s.png");
    ASSERT_TRUE(a && b);
    const Point tableA = a->position(), tableB = b->position();
    const Point p = at(spa_places::kPadTestA);
    const Point q = at(spa_places::kPadTestB);
    const Point onB = at(spa_places::kPadOnB);
    const std::string circles = "spa/other/dark-circle-.*";

    // Dropped away from the eye, a pad goes back to the table.
    stroke(tableA, {kOffThePadPlate});
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
    EXPECT_EQ(a->position(), tableA);
    EXPECT_FLOAT_EQ(a->scale(), 0.7f);
    // B is tried on the right eye only.
    stroke(tableB, {kOffThePadPlate, p});
    EXPECT_EQ(b->position(), tableB);
    EXPECT_EQ(seen(circles).size(), 2u);

    // Dropped on the eye, it stays and its dark circle is gone.
    stroke(tableA, {kOffThePadPlate, {p.x + 30, p.y + 10}});
    wait(2);
    EXPECT_EQ(a->position(), p);
    EXPECT_FLOAT_EQ(a->scale(), 1);
    EXPECT_EQ(a->zOrder(), 2);
    EXPECT_EQ(a->opacity(), 255) << "alone on, it does not fade";
    EXPECT_EQ(seen(circles), std::vector<std::string>{"spa/other/dark-circle-2.png"});
    stroke(p, {kAwayFromTheEyes});
    EXPECT_EQ(a->position(), p) << "placed: not picked up again";

    // Both on: they fade after 0.2 s over 1 s and are back on the table at 1.5 s.
    stroke(tableB, {kOffThePadPlateRight, q});
    wait(0.1);
    EXPECT_EQ(a->opacity(), 255);
    wait(0.6);
    for (Sprite* pad : {a, b}) {
        EXPECT_GT(pad->opacity(), 0);
        EXPECT_LT(pad->opacity(), 255);
    }
    wait(0.6);
    EXPECT_EQ(b->position(), onB);
    EXPECT_EQ(a->opacity() + b->opacity(), 0);
    wait(0.3);
    EXPECT_EQ(a->position(), tableA);
    EXPECT_EQ(b->position(), tableB);
    for (Sprite* pad : {a, b}) {
        EXPECT_EQ(pad->opacity(), 255);
        EXPECT_FLOAT_EQ(pad->scale(), 0.7f);
        EXPECT_EQ(pad->zOrder(), 5);
    }
    EXPECT_TRUE(seen(circles).empty()) << "the dark circles do not come back";
    stroke(tableA, {kOffThePadPlate, p});  // free again
    wait(0.6);
    EXPECT_EQ(a->position(), p);
}

TEST_F(SpaTest, TheTowelDriesTheDropsFiveAMoveToExactlyZero) {
    atStep(7);
    Sprite* drops = sprite("spa/other/water-drop.png");
    const Point face = place("waterDrop");
    const auto steam = [&] { stroke(find("spa/other/steamer.png")->position(), {}); };
    steam();
    wait(5.1);
    ASSERT_EQ(drops->opacity(), 255);

    Sprite* table = find(kTool + "towel.png");
    ASSERT_NE(table, nullptr);
    const Point home = table->position();
    events.clear();
    touch(TouchPhase::Began, home);
    tick();
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
    EXPECT_FALSE(table->isVisible());
    Sprite* towel = find("spa/other/towel.png");
    ASSERT_NE(towel, nullptr);
    EXPECT_TRUE(eyesStayShut());
    const Point clearOfTheDrops{680, 950};
    touch(TouchPhase::Moved, clearOfTheDrops);
    tick();
    EXPECT_EQ(towel->position(), clearOfTheDrops);
    EXPECT_TRUE(logLines().empty()) << "clear of the drops";
    for (int i = 1; i <= 51; ++i) {
        touch(TouchPhase::Moved, {face.x + float(i % 2), face.y});
        tick();
        ASSERT_EQ(drops->opacity(), 255 - 5 * i) << i;
    }
    touch(TouchPhase::Moved, face);
    tick();
    EXPECT_EQ(drops->opacity(), 0);
    EXPECT_EQ(logLines(), std::vector<std::string>(52, "collision"));
    touch(TouchPhase::Ended, face);
    tick();
    // The release opens the eyes to blink, but in step 7 the steamer's
    // check after it stops them.
    EXPECT_EQ(eyes()->opacity(), 0);
    EXPECT_EQ(eyes()->runningActionCount(), 0u);
    wait(0.6);
    EXPECT_TRUE(table->isVisible()) << "glided back and swapped";
    EXPECT_FALSE(towel->isVisible());
    EXPECT_EQ(table->position(), home);

    // From what the steam's fade leaves part way, not a multiple of 5. In play
    // nothing stops the fade; here it stops where it stands.
    steam();
    wait(2);
    drops->stopAllActions();
    const int left = drops->opacity();
    ASSERT_NE(left % 5, 0) << left;
    touch(TouchPhase::Began, home);
    tick();
    for (int i = 0; i < left / 5 + 3; ++i) {
        touch(TouchPhase::Moved, face);
        tick();
    }
    EXPECT_EQ(drops->opacity(), 0);
    touch(TouchPhase::Ended, face);
    tick();
}

TEST_F(SpaTest, TheSteamerWetsTheFaceAndLeavesTheEyesOpenAndStill) {
    atStep(6);
    // It comes raised with the other tools; the first touch up of step 7
    // (here the arrow's) settles it 50 lower, where its row puts it.
    touch(TouchPhase::Began, place("nextArrow"));
    tick();
    Sprite* steamer = find("spa/other/steamer.png");
    ASSERT_NE(steamer, nullptr);
    const Point raised = steamer->position();
    const Point row = lunetta::placeOf(*lunetta::findRow(rows, "tool", 17), 768, 1024, false, {},
                                       steamer->contentSize());
    EXPECT_EQ(raised, Point(row.x, row.y + spa_places::kToolRaise));
    touch(TouchPhase::Ended, place("nextArrow"));
    tick();
    wait(0.6);
    EXPECT_EQ(steamer->position(), row);
    events.clear();
    auto* steam = dynamic_cast<ParticleSystem*>(steamer->children().front());
    ASSERT_NE(steam, nullptr);
    EXPECT_FALSE(steam->isEmitting());
    Sprite* drops = sprite("spa/other/water-drop.png");
    touch(TouchPhase::Began, row);
    tick();
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
    EXPECT_TRUE(steam->isEmitting());
    EXPECT_TRUE(eyesStayShut());
    touch(TouchPhase::Moved, kOverTheFace);
    tick();
    EXPECT_EQ(steamer->position(), kOverTheFace) << "its steam with it";
    wait(2.5);
    EXPECT_NEAR(drops->opacity(), 255 / 2, 4) << "half way through five seconds";
    touch(TouchPhase::Ended, kOverTheFace);
    tick();
    EXPECT_FALSE(steam->isEmitting());
    wait(0.6);
    EXPECT_EQ(steamer->position(), row) << "back where it settled";
    EXPECT_EQ(eyes()->opacity(), 0);
    EXPECT_EQ(eyes()->runningActionCount(), 0u);
    wait(5);
    EXPECT_EQ(eyes()->opacity(), 0) << "no blink comes";
    EXPECT_EQ(drops->opacity(), 255) << "the drops went on coming";
}

TEST_F(SpaTest, AToolAStepChangeHidesWhileHeldDoesNothingUntilItsStepIsBack) {
    atStep(6);
    Sprite* remover = find(kTool + "pimple-remover.png");
    const Point tip = tipFrom(remover);
    touch(TouchPhase::Began, remover->position(), 0);
    tick();
    tap(place("nextArrow"), 1);  // a second finger
    ASSERT_FALSE(remover->isVisible());
    for (int i = 1; i <= 8; ++i) {
        touch(TouchPhase::Moved, place("pimple", i) - tip, 0);
        tick();
    }
    EXPECT_EQ(played("sounds/ouch.mp3"), 0);
    EXPECT_EQ(seen("spa/other/pimple.png").size(), 8u);
    touch(TouchPhase::Ended, kRemoverAside, 0);
    tick();
    // Back at step 6 it shows where it was left; the arrow's touch up sends
    // it home.
    const Point home = lunetta::placeOf(*lunetta::findRow(rows, "tool", 15), 768, 1024, false, {},
                                        remover->contentSize());
    tap(place("backArrow"));
    wait(1.05);
    EXPECT_EQ(remover->position(), Point(home.x, home.y + spa_places::kToolRaise));
    EXPECT_EQ(remover->tag(), 0);
}

TEST_F(SpaTest, AToolTakenAgainAfterATapDuringItsGlideStaysInHandAndStopsAtRelease) {
    struct Case {
        int step;
        std::string table, held;  // the table tool and what the finger holds
    } cases[] = {{0, kTool + "shower.png", "spa/other/shower.png"},
                 {2, kTool + "towel.png", "spa/other/towel.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        atStep(c.step);
        const Point home = find(c.table)->position();
        stroke(home, {kAwayFromTheFace});
        wait(0.2);
        const Point aside{600, 300};
        tap(aside);  // a tap while it glides back
        wait(0.35);
        ASSERT_NE(find(c.table), nullptr) << "the first glide has ended";
        touch(TouchPhase::Began, home);
        tick();
        for (int i = 0; i < 40; ++i) {  // past the tap's glide
            const Point p = kAwayFromTheFace + Point{float(i % 2), 0};
            touch(TouchPhase::Moved, p);
            tick();
            ASSERT_NE(find(c.held), nullptr) << i;
            EXPECT_EQ(find(c.held)->position(), p) << i;
        }
        touch(TouchPhase::Ended, kAwayFromTheFace);
        tick();
        EXPECT_TRUE(looping().empty());
        wait(0.6);
        EXPECT_NE(find(c.table), nullptr) << "home again";
        EXPECT_EQ(find(c.held), nullptr);
    }
}

TEST_F(SpaTest, ABlemishToolOrTheSteamerTakenWhileItGlidesFollowsTheFinger) {
    struct Case {
        int step;
        std::string image;
    } cases[] = {
        {6, kTool + "pimple-remover.png"}, {6, "pluker1.png"}, {7, "spa/other/steamer.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        atStep(c.step);
        Sprite* tool = find(c.image);
        ASSERT_NE(tool, nullptr);
        const Point letGo{380, 300}, takenTo{390, 320};  // below the face
        stroke(tool->position(), {letGo});
        wait(0.1);
        touch(TouchPhase::Began, tool->position());
        tick();
        touch(TouchPhase::Moved, takenTo);
        tick();
        EXPECT_EQ(tool->position(), takenTo);
        touch(TouchPhase::Ended, takenTo);
        tick();
    }
}

TEST_F(SpaTest, AToolLetGoJustBeforeAStepChangeEndsItsGlideHiddenInAStepWithoutIt) {
    struct Case {
        int step;
        std::string table, held;
    } cases[] = {{5, kTool + "shower.png", "spa/other/shower.png"},
                 {2, kTool + "towel.png", "spa/other/towel.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        atStep(c.step);
        touch(TouchPhase::Began, find(c.table)->position());
        tick();
        Sprite* held = find(c.held);
        ASSERT_NE(held, nullptr);
        touch(TouchPhase::Moved, kAwayFromTheFace);
        tick();
        touch(TouchPhase::Ended, kAwayFromTheFace);
        tick();
        wait(0.2);
        next();  // within the 0.5 s glide
        wait(0.5);
        EXPECT_FALSE(held->isVisible()) << "nothing left to take where it ended";
        EXPECT_EQ(find(c.table), nullptr) << "not a tool of this step";
        next();
        wait(0.6);
        EXPECT_FALSE(held->isVisible());
        // Its own step lays it on the table again.
        back();
        back();
        EXPECT_NE(find(c.table), nullptr);
    }
}

TEST_F(SpaTest, AShowerTakenAwayMidDragGoesHomeAndItsWaterStops) {
    for (const TakenAway how : {TakenAway::Cancel, TakenAway::Pause}) {
        SCOPED_TRACE(nameOf(how));
        atStep(0);
        Sprite* table = find(kTool + "shower.png");
        const Point home = table->position();
        touch(TouchPhase::Began, home);
        tick();
        touch(TouchPhase::Moved, kAwayFromTheFace);
        tick();
        ASSERT_EQ(looping(), std::vector<std::string>{"sounds/shower.wav"});
        takeAway(how);
        EXPECT_TRUE(looping().empty());
        wait(0.6);
        EXPECT_TRUE(table->isVisible()) << "back on the table";
        EXPECT_EQ(find("spa/other/shower.png"), nullptr);
    }
}

// Princess 3 from the box to the finish, every step's tools used once.
TEST_F(SpaTest, PrincessThreeGoesThroughTheWholeSpa) {
    enterSpa(3);
    wait(kOpening);
    EXPECT_NE(find("spa/model3/3.png"), nullptr);
    Sprite* drops = sprite("spa/other/water-drop.png");
    const Point left = place("hairZoneLeft"), top = place("hairZoneTop"),
                right = place("hairZoneRight");
    // Steps 0 and 1: pour, rub every zone, rinse every zone; the praise.
    for (const char* bottle : {"shampoo.png", "conditioner.png"}) {
        tap(find(kTool + bottle)->position());
        wait(1.2);
        tap(kTapAfterPour);
        std::vector<Point> rub;
        for (const Point zone : {left, top, right})
            rub.insert(rub.end(), 5, zone);
        stroke(left, rub);
        EXPECT_EQ(seen("spa/other/(shampoo|conditioner)-foam.png").size(), 15u) << bottle;
        stroke(find(kTool + "shower.png")->position(),
               {{left.x, 300}, {top.x, 600}, {right.x, 300}});
        EXPECT_TRUE(seen("spa/other/(shampoo|conditioner)-foam.png").empty()) << bottle;
        wait(0.6);
        next();
    }
    EXPECT_EQ(played("sounds/nicework.mp3"), 2);
    EXPECT_EQ(sprite("spa/model3/wet3.png")->opacity(),
              255 - sprite("spa/model3/hair.png")->opacity());

    // Step 2: the towel dries what the showers left; soap, then rinse.
    ASSERT_EQ(drops->opacity(), 255);
    std::vector<Point> dry(51, place("waterDrop"));
    stroke(find(kTool + "towel.png")->position(), dry);
    EXPECT_EQ(drops->opacity(), 0);
    wait(0.6);
    EXPECT_NE(find(kTool + "towel.png"), nullptr) << "back on the table";
    const Frame bare = frame();
    stroke(find(kTool + "soap.png")->position(),
           shifted(scrub(kLeftCheek), -spa_places::kSoapStamp.x, -spa_places::kSoapStamp.y));
    EXPECT_GT(difference(bare, frame(), kLeftCheek), 20) << "soaped";
    rinseOver(scrub(kLeftCheek, 8));
    EXPECT_LE(difference(bare, frame(), kLeftCheek), kSame) << "rinsed";

    // Steps 3 to 5: a cream, its slices on the eyes, the rinse.
    const Point leftEye = at(spa_places::kLeftEye);
    const Point rightEye = at(spa_places::kRightEye);
    for (const char* slice : {"", "spa/other/cucamber.png", "spa/other/stabery.png"}) {
        next();
        const Frame clean = frame();  // the hair is under the head towel from step 3 on
        brushOver(scrub(kLeftCheek, 8));
        EXPECT_GT(difference(clean, frame(), kLeftCheek), 20) << "cream " << slice;
        if (*slice) {
            stroke(sprite(slice, 2)->position(), {kOffThePlate, rightEye});
            stroke(sprite(slice, 1)->position(), {kOffThePlate, leftEye});
            wait(0.6);
            EXPECT_EQ(sprite(slice, 1)->tag() + sprite(slice, 2)->tag(), 0) << slice;
            EXPECT_GT(sprite(slice, 1)->position().y, 500) << slice << " on the eyes";
            EXPECT_GT(sprite(slice, 2)->position().y, 500) << slice << " on the eyes";
        }
        rinseOver(scrub(kLeftCheek, 8));
        EXPECT_LE(difference(clean, frame(), kLeftCheek), kSame) << "rinsed " << slice;
    }

    // Step 6: every pimple popped, every hair plucked, both eye pads on.
    next();
    Sprite* remover = find(kTool + "pimple-remover.png");
    std::vector<Point> pimples;
    for (int i = 1; i <= 8; ++i)
        pimples.push_back(place("pimple", i) - tipFrom(remover));
    stroke(remover->position(), pimples);
    EXPECT_EQ(played("sounds/ouch.mp3"), 8);
    EXPECT_TRUE(seen("spa/other/pimple.png").empty());
    Sprite* tweezers = find("pluker1.png");
    std::vector<Point> hairs;
    for (int i = 1; i <= 12; ++i)
        hairs.push_back(place("pluckHair", i) - tipFrom(tweezers));
    stroke(tweezers->position(), hairs);
    EXPECT_GE(played("sounds/tweezer.wav"), 12);
    stroke(find("spa/tools/for-eye-dirt.png")->position(),
           {kOffThePadPlate, at(spa_places::kPadTestA)});
    stroke(find("spa/tools/for-eye-dirt-s.png")->position(),
           {kOffThePadPlateRight, at(spa_places::kPadTestB)});
    EXPECT_TRUE(seen("spa/other/dark-circle-.*").empty());
    wait(3.2);
    EXPECT_TRUE(seen("spa/pluking hair/.*").empty()) << "fallen and faded";
    EXPECT_EQ(seen("spa/tools/for-eye-dirt.*").size(), 2u) << "back on the table";

    // Step 7: the steam, the towel, the finish.
    next();
    stroke(find("spa/other/steamer.png")->position(), {kOverTheFace});
    wait(5.1);
    EXPECT_EQ(drops->opacity(), 255);
    stroke(find(kTool + "towel.png")->position(), dry);
    EXPECT_EQ(drops->opacity(), 0);
    EXPECT_EQ(sprite("spa/model3/eyes-shut.png")->opacity(), 0);
    EXPECT_EQ(mouth("model3"), std::vector<std::string>{"spa/model3/lips.png"});
    events.clear();
    tapImage("spa/grid/next.png");
    tick();
    EXPECT_EQ(screen(), "MakeupScene");
    EXPECT_EQ(Settings::instance().getInt("level3"), 2);
    expectNoMissingAssets();
}
