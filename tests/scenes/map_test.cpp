#include <algorithm>
#include <string>
#include <vector>

#include "LevelSelection.h"
#include "Progress.h"
#include "SceneTest.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "eng/Settings.h"
#include "eng/TextureCache.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {

// Away from every station and button.
constexpr Point kBottomLeftCorner{5, 5};

class MapTest : public SceneTest {
protected:
    // Straight to the map for a princess, as the selection's continue would.
    void openMap(int princess) {
        startGame();
        enterScreen<LevelSelection>(princess);
    }
    // Looked up afresh on every call, since entering the map again replaces its sprites. The
    // result is null when the picture is not in the scene.
    Sprite* station(int k) {
        char image[32];
        std::snprintf(image, sizeof image, "level selection/%d.png", k);
        return find(image);
    }
    bool lockShown(int k) {
        char image[40];
        std::snprintf(image, sizeof image, "level selection/lock/%d.png", k);
        return find(image) != nullptr;
    }
    // Uses the middle of the box directly as a touch point, without the convertToWorldSpace that
    // the zoom test needs once the layer is scaled. The sprite must not be null.
    Point centre(Sprite* s) { return {s->boundingBox().midX(), s->boundingBox().midY()}; }
    // Opens station k by a tap and waits out the zoom.
    void openStation(int k) {
        tap(centre(station(k)));
        // A tenth of a second more than the 2.0 s zoom, so the new screen is in place when the
        // caller looks.
        wait(2.1);
    }
    // The screen a station opened: every station has its own screen now.
    std::string openedScreen() { return screen(); }
    int mids() {
        // Kept in one local so that begin and end belong to the same container.
        const auto calls = hostCalls();
        return static_cast<int>(
            std::count(calls.begin(), calls.end(), "showChartBoostInterstital mid"));
    }
};

}  // namespace

TEST_F(MapTest, AFirstRunOpensOnlyStationOne) {
    openMap(2);
    EXPECT_EQ(LevelSelection::CurrentLevel, 0);
    EXPECT_FALSE(lockShown(1));
    // Progress 0 opens station 1 alone, so the other three still carry their lock pictures.
    for (int k = 2; k <= 4; ++k)
        EXPECT_TRUE(lockShown(k)) << k;
    EXPECT_EQ(station(1)->runningActionCount(), 1u);  // the pulse
    EXPECT_EQ(station(2)->runningActionCount(), 0u);
    events.clear();
    tap(centre(station(3)));  // locked: nothing, not even a click
    EXPECT_TRUE(soundsPlayed().empty());
    // The scene's first child is the layer that a zoom scales; exactly 1 means no zoom has begun.
    EXPECT_EQ(director().runningScene()->children().front()->scaleX(), 1.0f);
}

TEST_F(MapTest, EachPrincessHasHerOwnProgress) {
    Settings::instance().setInt("level1", 3);
    Settings::instance().setInt("level2", 1);
    openMap(1);
    EXPECT_EQ(LevelSelection::CurrentLevel, 3);
    // Progress 3 opens all four stations, and only the next one to play, station 4, has a running
    // action.
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(lockShown(k)) << k;
    EXPECT_EQ(station(4)->runningActionCount(), 1u);
    // Entering again without a restart must reload CurrentLevel from "level2": progress 1 opens
    // stations 1 and 2 and leaves 3 locked.
    enterScreen<LevelSelection>(2);
    EXPECT_EQ(LevelSelection::CurrentLevel, 1);
    EXPECT_FALSE(lockShown(2));
    EXPECT_TRUE(lockShown(3));
}

TEST_F(MapTest, StoredProgressOutsideTheRangeReadsAsTheNearestAndIsNotWritten) {
    struct Case {
        // Readings are held to 0..3: -5 reads as 0, 4 and 99 read as 3. The stored number itself
        // stays as it was.
        int stored, read;
    } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {4, 3}, {99, 3}};
    for (const auto& c : cases) {
        Settings::instance().setInt("level3", c.stored);
        EXPECT_EQ(lunetta::storedProgress(3), c.read) << c.stored;
        EXPECT_EQ(Settings::instance().getInt("level3"), c.stored);
    }
    Settings::instance().setInt("level3", 99);
    openMap(3);
    EXPECT_EQ(LevelSelection::CurrentLevel, 3);
    EXPECT_EQ(station(4)->runningActionCount(), 1u);
    EXPECT_EQ(Settings::instance().getInt("level3"), 99);
}

TEST_F(MapTest, ATapZoomsIntoTheStationAndASecondTapIsIgnored) {
    openMap(2);
    Sprite* one = station(1);
    const Point p = centre(one);
    // Press and release are sent apart to show that the click sounds at the press, before the
    // finger lifts.
    touch(TouchPhase::Began, p);
    tick();
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
    touch(TouchPhase::Ended, p);
    tick();
    // Fetched while the map is alive; this pointer and `one` must not be used after the station
    // opens.
    Node* layer = director().runningScene()->children().front();
    wait(1);
    tap(p);  // during the zoom
    EXPECT_EQ(soundsPlayed().size(), 1u);
    wait(0.9);  // near the end of the zoom; the map is released once the station opens
    // At least 1.9 of the 2.0 s have passed. Steady growth from 1 to 1.5 would give 1.475 or a
    // little more, which the 0.03 allows.
    EXPECT_NEAR(layer->scaleX(), 1.5f, 0.03f);
    // The zoom kept the station where it was on screen.
    const Point after =
        one->convertToWorldSpace({one->contentSize().width / 2, one->contentSize().height / 2});
    EXPECT_NEAR(after.x, p.x, 0.5);
    EXPECT_NEAR(after.y, p.y, 0.5);
    wait(0.2);
    // A single tag shows that the second tap did not open the station again.
    EXPECT_EQ(events.subjects(EventKind::StdOut), std::vector<std::string>{"tag 1"});
    EXPECT_EQ(screen(), "ForestScene");
}

TEST_F(MapTest, APressReleasedElsewhereStaysPressed) {
    Settings::instance().setInt("level2", 1);
    openMap(2);
    Sprite* one = station(1);
    touch(TouchPhase::Began, centre(one));
    tick();
    touch(TouchPhase::Ended, kBottomLeftCorner);
    tick();
    wait(3);
    EXPECT_FLOAT_EQ(one->scaleX(), 0.9f);
}

TEST_F(MapTest, ATouchTakenAwayOnAStationOpensNothing) {
    openMap(2);
    for (const TakenAway how : {TakenAway::Cancel, TakenAway::Pause}) {
        SCOPED_TRACE(nameOf(how));
        touch(TouchPhase::Began, centre(station(1)));
        tick();
        takeAway(how);
        wait(2.5);
        EXPECT_EQ(screen(), "LevelSelection");
        EXPECT_TRUE(events.subjects(EventKind::StdOut).empty()) << "no station was opened";
    }
}

TEST_F(MapTest, TheMidInterstitialComesOnEverySecondEntry) {
    openMap(1);
    for (int entry = 2; entry <= 5; ++entry) {
        // openMap was entry 1; entries 2 to 5 go to princesses 3, 1, 2 and 3, so the count runs on
        // whoever is chosen.
        enterScreen<LevelSelection>(entry % 3 + 1);  // across princesses
        wait(0.2);
    }
    EXPECT_EQ(mids(), 2);  // entries 2 and 4
}

TEST_F(MapTest, TheCompletionRuleRaisesProgressOnce) {
    struct Case {
        // The result is the larger of the old progress and the station number, the latter capped
        // at 3. Station 2 from 0 jumps straight to 2, and station 4 from 3 stays at 3. A flush is
        // expected only when the number rises.
        int station, before, after;
        bool written;
    } cases[] = {{1, 0, 1, true}, {1, 1, 1, false}, {2, 1, 2, true}, {2, 2, 2, false},
                 {3, 2, 3, true}, {3, 3, 3, false}, {4, 3, 3, true}, {2, 0, 2, true}};
    for (const auto& c : cases) {
        SelectionScene::charSelected = 2;
        Settings::instance().setInt("level2", c.before);
        LevelSelection::CurrentLevel = c.before;
        // Cleared after the setup writes, so that a flush counted below comes from
        // completeStation.
        events.clear();
        lunetta::completeStation(c.station);
        EXPECT_EQ(Settings::instance().getInt("level2"), c.after)
            << c.station << " from " << c.before;
        EXPECT_EQ(LevelSelection::CurrentLevel, c.after);
        EXPECT_EQ(events.count(EventKind::SettingsFlush) > 0, c.written)
            << c.station << " from " << c.before;
    }
    EXPECT_EQ(Settings::instance().getInt("level1"), 0);  // other princesses untouched
}

TEST_F(MapTest, AnUnknownPrincessCountsFromNothingAndWritesNoKey) {
    // Her progress reads as 0: the station is raised and the store flushed, with no key written.
    struct Case {
        int princess, station, level;
    } cases[] = {{0, 1, 1}, {4, 3, 3}, {-1, 4, 3}};
    for (const auto& c : cases) {
        SelectionScene::charSelected = c.princess;
        LevelSelection::CurrentLevel = 0;
        events.clear();
        lunetta::completeStation(c.station);
        EXPECT_EQ(LevelSelection::CurrentLevel, c.level) << c.princess;
        EXPECT_EQ(events.count(EventKind::SettingsFlush), 1u) << c.princess;
        EXPECT_EQ(events.count(EventKind::SettingWrite), 0u) << c.princess;
    }
}

TEST_F(MapTest, EachStationOpensItsScreenForEachPrincess) {
    struct Case {
        // Only station 1 differs by princess; stations 2 to 4 lead to the same screen for all
        // three.
        int station, princess;
        const char* screen;
    } cases[] = {
        {1, 1, "StoneScene"},    {1, 2, "ForestScene"},   {1, 3, "SnowScene"},
        {2, 1, "SampleMasking"}, {2, 2, "SampleMasking"}, {2, 3, "SampleMasking"},
        {3, 1, "MakeupScene"},   {3, 2, "MakeupScene"},   {3, 3, "MakeupScene"},
        {4, 1, "DressUpScene"},  {4, 2, "DressUpScene"},  {4, 3, "DressUpScene"},
    };
    // Progress 3 unlocks every station, so each tap in the table can open one.
    for (const char* key : {"level1", "level2", "level3"})
        Settings::instance().setInt(key, 3);
    openMap(1);
    for (const auto& c : cases) {
        enterScreen<LevelSelection>(c.princess);
        events.clear();
        openStation(c.station);
        EXPECT_EQ(events.subjects(EventKind::StdOut),
                  std::vector<std::string>{"tag " + std::to_string(c.station)})
            << c.station << "/" << c.princess;
        EXPECT_EQ(openedScreen(), c.screen) << c.station << "/" << c.princess;
    }
}

TEST_F(MapTest, WithNoPrincessChosenAStationOpensTheMapAgain) {
    openMap(0);
    events.clear();
    openStation(1);
    EXPECT_EQ(screen(), "LevelSelection");
    EXPECT_EQ(events.count(EventKind::Warning), 1u);
    openStation(1);  // a fresh map takes taps again
    // The log was not cleared between the two openings, hence two tags.
    EXPECT_EQ(events.subjects(EventKind::StdOut), (std::vector<std::string>{"tag 1", "tag 1"}));
}

TEST_F(MapTest, TheBackKeyAsTheZoomEndsWinsOverTheStation) {
    // The tap's up starts the 2.0 s zoom and its first tick; `ticks` more pass
    // before the tick that delivers the back key. At 118 that tick also ends
    // the zoom: the back key asked first, so it wins and the station stays shut.
    struct Case {
        int ticks;
        const char* screen;
        bool opened;
    } cases[] = {
        {117, "SelectionScene", false},
        {118, "SelectionScene", false},
        {119, "LevelSelection", true},  // opened a tick earlier; its back key returns to the map
    };
    openMap(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        enterScreen<LevelSelection>(1);
        tap(centre(station(1)));
        events.clear();
        tick(c.ticks);
        pressBack();
        wait(0.5);
        EXPECT_EQ(screen(), c.screen);
        EXPECT_EQ(events.subjects(EventKind::StdOut),
                  c.opened ? std::vector<std::string>{"tag 1"} : std::vector<std::string>{});
        EXPECT_EQ(events.count(EventKind::Warning), 0u);
        EXPECT_EQ(SelectionScene::charSelected, c.opened ? 1 : 0);
        if (c.opened) {
            // Princess 1's map, station 1 at her place.
            EXPECT_EQ(station(1)->position(),
                      lunetta::placeOf(LevelSelection::stationRow(1, 1, false), 768, 1024));
        }
    }
}

TEST_F(MapTest, AStationsBackKeyReturnsToTheSameMapAndStoresNothing) {
    Settings::instance().setInt("level3", 3);
    // Differs from princess 3's progress, so a map reopened for princess 1 would show up as
    // CurrentLevel 1.
    Settings::instance().setInt("level1", 1);
    openMap(3);
    events.clear();
    openStation(1);  // her rescue in the snow
    // Stops here if the station did not open, because the back key on the map itself leads to the
    // selection instead.
    ASSERT_NE(screen(), "LevelSelection");

    pressBack();
    ASSERT_EQ(screen(), "LevelSelection");
    EXPECT_EQ(events.of(EventKind::ScreenChange).back().detail, "fade 0");
    EXPECT_EQ(events.count(EventKind::SettingWrite), 0u);
    EXPECT_EQ(events.count(EventKind::SettingsFlush), 0u);
    // Princess 3's map as she left it: every station open, station 4 next.
    EXPECT_EQ(SelectionScene::charSelected, 3);
    EXPECT_EQ(LevelSelection::CurrentLevel, 3);
    EXPECT_FALSE(lockShown(4));
    EXPECT_EQ(station(4)->runningActionCount(), 1u);
    EXPECT_EQ(station(1)->position(),
              lunetta::placeOf(LevelSelection::stationRow(1, 3, false), 768, 1024));
    EXPECT_EQ(Settings::instance().getInt("level3"), 3);
    EXPECT_EQ(Settings::instance().getInt("level1"), 1);
}

// A child comes back to the selection and the map again and again: their
// pictures stay cached through a station, the station's own go when it is left.
TEST_F(MapTest, TheSelectionsAndTheMapsPicturesStayCachedThroughAStation) {
    using lunetta::ScreenId;
    startGame();
    lunetta::changeScreen(ScreenId::Selection);
    wait(4.5);
    ASSERT_EQ(screen(), "SelectionScene");
    SelectionScene::charSelected = 1;
    lunetta::changeScreen(ScreenId::Map);
    tick();
    openStation(1);
    ASSERT_EQ(screen(), "StoneScene");
    const auto& cache = TextureCache::instance();
    std::vector<std::string> comeBackTo;
    for (ScreenId id : {ScreenId::Selection, ScreenId::Map})
        for (const std::string& p : lunetta::screenPictures(id)) {
            EXPECT_NE(cache.textureForKey(p), nullptr) << p;
            comeBackTo.push_back(p);
        }
    const auto stone = lunetta::screenPictures(ScreenId::Stone);
    const auto stoneFiles = lunetta::screenAssets(ScreenId::Stone);
    const auto atlasPicture = [&](const std::string& p) {
        const std::string plist = p.substr(0, p.size() - 3) + "plist";
        return std::find(stoneFiles.begin(), stoneFiles.end(), plist) != stoneFiles.end();
    };
    pressBack();
    ASSERT_EQ(screen(), "LevelSelection");
    int gone = 0;
    for (const std::string& p : stone) {
        // Atlases' pictures stay with their frames, as before.
        if (atlasPicture(p) ||
            std::find(comeBackTo.begin(), comeBackTo.end(), p) != comeBackTo.end())
            continue;
        EXPECT_EQ(cache.textureForKey(p), nullptr) << p;
        ++gone;
    }
    EXPECT_GT(gone, 10);
}
