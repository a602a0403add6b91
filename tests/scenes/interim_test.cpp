#include "SceneTest.h"
#include "Stations.h"
#include "eng/Settings.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {
class InterimTest : public SceneTest {};
}  // namespace

// The finale is not built yet: its stand-in shows its picture, answers no
// touch, stores nothing, and its back key goes to the princess selection.
TEST_F(InterimTest, TheFinalesStandInStoresNothingAndItsBackKeyGoesToTheSelection) {
    startGame();
    director().replaceScene(lunetta::stationScene(lunetta::Station::Finale));
    tick();
    ASSERT_EQ(screen(), "InterimScreen");
    EXPECT_EQ(director().runningScene()->children().front()->name(), "BeachScene");
    EXPECT_NE(find("interim/BeachScene.png"), nullptr);
    events.clear();
    tap({384, 512});
    wait(5);
    EXPECT_EQ(screen(), "InterimScreen");
    EXPECT_TRUE(soundsPlayed().empty());

    pressBack();
    EXPECT_EQ(screen(), "SelectionScene");
    EXPECT_EQ(events.of(EventKind::ScreenChange).back().detail, "fade 0");
    EXPECT_EQ(events.count(EventKind::SettingWrite), 0u);
    EXPECT_EQ(events.count(EventKind::SettingsFlush), 0u);
}
