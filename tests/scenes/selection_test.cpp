/*
 * Drives the princess selection from the title screen and checks the choice, its sound, its
 * continue picture and the way on to the map. Tapping a princess sets SelectionScene::charSelected
 * and shows her picture; tapping that picture once it has popped in opens LevelSelection. The
 * screen ignores taps for its first 4 seconds, so the tests wait before choosing. SetUp leaves
 * every test on the selection with an empty event log.
 */
#include <algorithm>

#include "SceneTest.h"
#include "SelectionScene.h"
#include "eng/Settings.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {

class SelectionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        startGame();
        wait(3.6);  // the title's play button has come in
        tapImage("mainscene/button.png");
        // A fatal failure in SetUp keeps the test body from running on the wrong screen.
        ASSERT_EQ(screen(), "SelectionScene");
        events.clear();
    }
    // The centre of princess k's hit area on screen.
    Point princessPoint(int k) {
        // k must be 1 to 3, as it indexes this table without a check.
        static const char* kPictures[3] = {"selection/1.png", "selection/2.png", "selection/3.png"};
        Sprite* p = find(kPictures[k - 1]);
        EXPECT_NE(p, nullptr);
        // EXPECT_NE records a failure but goes on, and ASSERT cannot be used in a function that
        // returns a value, so null is handled here.
        if (!p || p->children().empty()) return {};
        const Node* area = p->children().front();
        // The hit area is the picture's first child; its position is in the picture's own
        // coordinates and has to be converted by the picture.
        return p->convertToWorldSpace(area->position());
    }
    // A node's box in screen space.
    static Rect worldBox(const Node* n) {
        const Size s = n->contentSize();
        // The transform takes in the scales and offsets of the parents, so boxes of nodes at
        // different depths can be compared.
        return n->nodeToWorldTransform().apply(Rect{0, 0, s.width, s.height});
    }
    int interstitials(const char* placement) {
        const auto calls = hostCalls();
        // Whole strings are compared, so the placement must match exactly.
        return static_cast<int>(std::count(calls.begin(), calls.end(),
                                           std::string("showChartBoostInterstital ") + placement));
    }
};

}  // namespace

TEST_F(SelectionTest, TapsInTheFirstFourSecondsDoNothing) {
    wait(3.6);  // every princess is on screen by now
    tap(princessPoint(3));
    EXPECT_EQ(SelectionScene::charSelected, 0);
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(interstitials("main"), 0);
    // Completes the 4 seconds: the same tap that was ignored now chooses, and the "main"
    // interstitial has been requested.
    wait(0.4);
    EXPECT_EQ(interstitials("main"), 1);
    tap(princessPoint(3));
    EXPECT_EQ(SelectionScene::charSelected, 3);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/alexander.wav"});
}

TEST_F(SelectionTest, TheLastChoiceWinsAndOnlyItsPictureShows) {
    wait(4);
    tap(princessPoint(2));
    tap(princessPoint(1));
    EXPECT_EQ(SelectionScene::charSelected, 1);
    EXPECT_EQ(find("selection/n-2.png"), nullptr);
    ASSERT_NE(find("selection/n-1.png"), nullptr);
    // Both voices were heard in order of tapping, though only the second choice remains.
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/amelia.wav", "sounds/alyssa.wav"}));
    EXPECT_EQ(events.count(EventKind::DebugLog, "character 1"), 1u);
}

TEST_F(SelectionTest, TheContinuePictureWorksOnceItHasPoppedIn) {
    wait(4);
    tap(princessPoint(2));  // the pop-in starts now and lasts 0.2 s
    tapImage("selection/n-2.png");
    EXPECT_EQ(screen(), "SelectionScene");
    wait(0.2);
    tapImage("selection/n-2.png");
    EXPECT_EQ(screen(), "LevelSelection");
    EXPECT_EQ(events.count(EventKind::DebugLog, "dsadasda"), 1u);
}

// Once a continue picture has popped in, another princess's tap must still
// choose her: the picture may cover only its own princess.
TEST_F(SelectionTest, AnotherPrincessAfterThePopInChangesTheChoice) {
    Settings::instance().setInt("level2", 2);  // princess 2's map would log "2"
    wait(4);
    tap(princessPoint(2));
    // Well past the 0.2 s pop-in, so princess 2's picture already takes taps when princess 1 is
    // tapped.
    wait(0.5);
    tap(princessPoint(1));
    EXPECT_EQ(screen(), "SelectionScene");
    EXPECT_EQ(SelectionScene::charSelected, 1);
    EXPECT_EQ(find("selection/n-2.png"), nullptr);
    ASSERT_NE(find("selection/n-1.png"), nullptr);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/amelia.wav", "sounds/alyssa.wav"}));

    wait(0.2);
    tapImage("selection/n-1.png");
    ASSERT_EQ(screen(), "LevelSelection");
    EXPECT_EQ(SelectionScene::charSelected, 1);
    // The map logs the progress it loaded: "0" for princess 1, who has none stored, against "2"
    // for princess 2.
    EXPECT_EQ(events.count(EventKind::DebugLog, "0"), 1u) << "princess 1's progress";
    EXPECT_EQ(events.count(EventKind::DebugLog, "2"), 0u);
    tapImage("level selection/1.png");
    wait(2.1);
    // Station 1 opens StoneScene for princess 1, which confirms the choice beyond the map.
    EXPECT_EQ(screen(), "StoneScene");
}

TEST_F(SelectionTest, EachContinuePictureStandsAtItsPrincessClearOfTheOthers) {
    wait(4);
    for (int k = 1; k <= 3; ++k) {
        tap(princessPoint(k));
        // The pop-in is over, so the box is measured at its final size.
        wait(0.3);
        const std::string picture = "selection/n-" + std::to_string(k) + ".png";
        Sprite* shown = find(picture);
        ASSERT_NE(shown, nullptr) << picture;
        const Rect box = worldBox(shown);
        for (int j = 1; j <= 3; ++j) {
            static const char* kPictures[3] = {"selection/1.png", "selection/2.png",
                                               "selection/3.png"};
            const Sprite* other = find(kPictures[j - 1]);
            ASSERT_NE(other, nullptr);
            const Rect area = worldBox(other->children().front());
            // Her own picture only needs its middle inside her area; the other two areas must not
            // be touched at all.
            if (j == k)
                EXPECT_TRUE(area.containsPoint({box.midX(), box.midY()})) << picture;
            else
                EXPECT_FALSE(box.intersectsRect(area)) << picture << " covers princess " << j;
        }
    }
}

// The same touch may hit the continue picture and a princess's hit area.
TEST_F(SelectionTest, GoingOnReplaysOnlyTheChosenPrincess) {
    wait(4);
    tap(princessPoint(2));
    wait(0.2);
    tapImage("selection/n-2.png");  // inside her own hit area too
    EXPECT_EQ(screen(), "LevelSelection");
    // The one touch on the picture gives the click and then her voice again, after the voice from
    // choosing her.
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/amelia.wav", "sounds/click.mp3",
                                                        "sounds/amelia.wav"}));

    // A continue picture grown over princess 1: the touch goes on with princess 2.
    director().replaceScene(SelectionScene::scene());
    wait(4.1);
    tap(princessPoint(2));
    wait(0.2);
    // Enlarged after the pop-in has ended, so that the picture reaches over princess 1 and a
    // single touch hits both.
    find("selection/n-2.png")->setScale(6);
    events.clear();
    tap(princessPoint(1));
    EXPECT_EQ(screen(), "LevelSelection");
    EXPECT_EQ(SelectionScene::charSelected, 2);
    // Going on takes the touch: princess 1 is neither heard nor chosen.
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
    EXPECT_EQ(events.count(EventKind::DebugLog, "character 1"), 0u);
}

TEST_F(SelectionTest, BackKeyGoesToTheTitleAndReturningStartsOver) {
    wait(4);
    tap(princessPoint(1));
    pressBack();
    EXPECT_EQ(screen(), "MainScene");
    EXPECT_EQ(events.count(EventKind::DebugLog, "showing startapp interstial here....."), 1u);
    wait(3.6);
    tapImage("mainscene/button.png");
    // The earlier choice of princess 1 is forgotten on return.
    EXPECT_EQ(SelectionScene::charSelected, 0);
    wait(4);
    // One request came from the first stay of 4 seconds and one from the second.
    EXPECT_EQ(interstitials("main"), 2);  // on every entry
}
