#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "LevelSelection.h"
#include "Progress.h"
#include "SampleMasking.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "Stations.h"
#include "eng/ParticleSystem.h"
#include "eng/Settings.h"
#include "eng/TextureCache.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {

constexpr double kOpening = 9.3;  // the princess and step 0's tools show at about 9.1 s

class SpaTest : public SceneTest {
protected:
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
    // The stand-in's intended screen, or the screen's class.
    std::string openedScreen() {
        if (screen() != "InterimScreen") return screen();
        return director().runningScene()->children().front()->name();
    }

    std::vector<lunetta::NodeRow> rows;
};

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

const std::string kTool = "spa/other/table tool/";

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
    EXPECT_EQ(brush->tag(), 1);  // held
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
        EXPECT_EQ(openedScreen(), "MakeupScene") << c.stored;
        EXPECT_EQ(Settings::instance().getInt("level2"), c.after) << c.stored;
        EXPECT_EQ(events.count(EventKind::SettingsFlush) > 0, c.written) << c.stored;
        if (c.written) {
            EXPECT_EQ(LevelSelection::CurrentLevel, 2);
        }
    }
    EXPECT_EQ(Settings::instance().getInt("level1"), 0);  // only her own progress
}

TEST_F(SpaTest, ThePrincessesDifferOnlyInTheirPicturesAndHairPlaces) {
    struct Case {
        int princess;
        const char* folder;
        const char* wet;
        const char* face;
        Point hair, wetHair;
    } cases[] = {
        // Window fractions multiplied in double precision, stored as floats.
        // clang-format off
        {1, "spa/model 1/", "wet-hair.png", "1.png", {float(0.494921 * 768), float(0.553125 * 1024)}, {float(0.498178 * 768), float(0.496437 * 1024)}},
        {2, "spa/model2/", "wet2.png", "2.png", {float(0.485807 * 768), float(0.493555 * 1024)}, {float(0.489063 * 768), float(0.491554 * 1024)}},
        {3, "spa/model3/", "wet3.png", "3.png", {float(0.427213 * 768), float(0.54043 * 1024)}, {float(0.487761 * 768), float(0.494484 * 1024)}},
        // clang-format on
    };
    std::vector<Point> shared;
    for (const Case& c : cases) {
        enterSpa(c.princess);
        const std::string folder = c.folder;
        Sprite* hair = sprite(folder + "hair.png");
        Sprite* wet = sprite(folder + c.wet);
        ASSERT_TRUE(hair && wet) << c.princess;
        EXPECT_EQ(hair->position(), c.hair) << c.princess;
        EXPECT_EQ(wet->position(), c.wetHair) << c.princess;
        std::vector<Point> here;
        for (const char* part : {"lips.png", "och.png", "eyes-shut.png"})
            here.push_back(sprite(folder + part)->position());
        here.push_back(sprite(folder + c.face)->position());
        EXPECT_EQ(here[3], Point(float(0.49375 * 768), float(0.577214 * 1024)));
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
        EXPECT_EQ(openedScreen(), c.screen) << c.princess;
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
    cache.addImage("interim/BeachScene.png");
    tick();
    enterSpa(2);
    EXPECT_EQ(cache.textureForKey("interim/BeachScene.png"), nullptr);
    EXPECT_NE(cache.textureForKey("spa/tabel.png"), nullptr);
}
