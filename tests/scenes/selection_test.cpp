#include <algorithm>

#include "SceneTest.h"
#include "SelectionScene.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {

class SelectionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        storeConsent();
        launch();
        wait(0.2);
        wait(3.6);  // the title's play button has come in
        tapImage("mainscene/button.png");
        ASSERT_EQ(screen(), "SelectionScene");
        events.clear();
    }
    // The centre of princess k's hit area on screen.
    Point princessPoint(int k) {
        static const char* kPictures[3] = {"selection/1.png", "selection/2.png", "selection/3.png"};
        Sprite* p = find(kPictures[k - 1]);
        EXPECT_NE(p, nullptr);
        if (!p || p->children().empty()) return {};
        const Node* area = p->children().front();
        return p->convertToWorldSpace(area->position());
    }
    int interstitials(const char* placement) {
        const auto calls = hostCalls();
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

TEST_F(SelectionTest, BackKeyGoesToTheTitleAndReturningStartsOver) {
    wait(4);
    tap(princessPoint(1));
    pressBack();
    EXPECT_EQ(screen(), "MainScene");
    EXPECT_EQ(events.count(EventKind::DebugLog, "showing startapp interstial here....."), 1u);
    wait(3.6);
    tapImage("mainscene/button.png");
    EXPECT_EQ(SelectionScene::charSelected, 0);
    wait(4);
    EXPECT_EQ(interstitials("main"), 2);  // on every entry
}
