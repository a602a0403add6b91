/*
 * Builds the station map for the chosen princess and turns a tap on an open station into a zoom
 * and a change of screen. init reads the stored progress into CurrentLevel, and that one number
 * then decides which locks show, which station pulses and which taps openStationAt accepts. A
 * release on an open station records it in chosenStation, shuts off further taps and starts the
 * zoom, whose closing callback is LoadLevel. acceptTaps gates this path: init opens it once the
 * stations exist, and onTouchesEnded closes it for the rest of this screen's life.
 */
#include "LevelSelection.h"

#include <algorithm>

#include "Layout.h"
#include "Motion.h"
#include "Progress.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "Stations.h"
#include "eng/Array.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "lunetta/HostBridge.h"

using namespace eng;

namespace {
// Station k's button and its lock; station 1 stands where the princess's
// rescue is (princess 1, 2, 3), the others are shared.
struct Station {
    const char* image;
    const char* lock;
    // Window fractions, indexed by princess minus 1: princess 3 finds station 1 at at[2], which is
    // (0.232552, 0.486133).
    eng::Point at[3];
};
// clang-format off
constexpr Station kStations[4] = {
    {"level selection/1.png", "level selection/lock/1.png", {{0.920052f, 0.351368f}, {0.332812f, 0.229297f}, {0.232552f, 0.486133f}}},
    {"level selection/2.png", "level selection/lock/2.png", {{0.503385f, 0.545313f}, {0.503385f, 0.545313f}, {0.503385f, 0.545313f}}},
    {"level selection/3.png", "level selection/lock/3.png", {{0.825f, 0.759571f}, {0.825f, 0.759571f}, {0.825f, 0.759571f}}},
    {"level selection/4.png", "level selection/lock/4.png", {{0.357552f, 0.732227f}, {0.357552f, 0.732227f}, {0.357552f, 0.732227f}}},
};
// clang-format on
}  // namespace

std::span<const lunetta::NodeRow> LevelSelection::layout() {
    using lunetta::into;
    // clang-format off
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "background", .into = into<&LevelSelection::background>, .image = "level selection/bg.png", .at = {0.5f, 0.5f}},
        {.name = "decor", .index = 1, .into = into<&LevelSelection::decor>, .image = "level selection/Castle-scene.png", .at = {0.266406f, 0.825977f}},
        {.name = "decor", .index = 2, .into = into<&LevelSelection::decor>, .image = "level selection/Dress-up.png", .at = {0.515104f, 0.542773f}},
        {.name = "decor", .index = 3, .into = into<&LevelSelection::decor>, .image = "level selection/forest-scene.png", .at = {0.373177f, 0.283985f}},
        {.name = "decor", .index = 4, .into = into<&LevelSelection::decor>, .image = "level selection/pony-hourse.png", .at = {0.716927f, 0.755664f}},
        {.name = "decor", .index = 5, .into = into<&LevelSelection::decor>, .image = "level selection/rock scene.png", .at = {0.926562f, 0.2f}},
        {.name = "decor", .index = 6, .into = into<&LevelSelection::decor>, .image = "level selection/sap-scene.png", .at = {0.235156f, 0.420703f}},
        {.name = "decor", .index = 7, .into = into<&LevelSelection::decor>, .image = "level selection/snow-scene.png", .at = {0.827604f, 0.829883f}},
    };
    // clang-format on
    return kLayout;
}

lunetta::NodeRow LevelSelection::stationRow(int k, int princess, bool lock) {
    // A k outside 1 to 4 is clamped to the nearest station instead of reading past the table: 0
    // gives kStations[0] and 7 gives kStations[3].
    const Station& st = kStations[std::clamp(k, 1, 4) - 1];
    // No princess chosen (never in play) reads as princess 2.
    const int place = princess == 1 || princess == 3 ? princess - 1 : 1;
    // A button and its lock share place and z, so the order of their rows in init decides which
    // lies above. The button carries its station number as tag and the lock the invalid one, so
    // the two can't be confused by tag.
    return {.name = lock ? "lock" : "station",
            .index = k,
            .image = lock ? st.lock : st.image,
            .at = st.at[place],
            .z = 2,
            .tag = lock ? eng::Node::kInvalidTag : k};
}

// Defined here, where eng/Array.h is included: the RefPtr to Array needs the full type wherever
// the object is made or destroyed.
LevelSelection::LevelSelection() = default;
LevelSelection::~LevelSelection() = default;

bool LevelSelection::init() {
    if (!beginScreen()) return false;
    // The count alternates: an entry that finds 1 leaves 2 and shows nothing, the next finds 2,
    // schedules the ad and goes back to 1.
    if (adcount == 2) {
        adcount = 1;
        runAction(lunetta::after(0.2, CallFunc::create(this, &LevelSelection::showAd)));
    } else {
        ++adcount;
    }
    Audio::instance().stopAllEffects();
    // Constructing the Layout is what creates the fixed nodes and fills background and decor; the
    // local object isn't used again.
    const lunetta::Layout nodes(this, layout(), w, h);

    // CurrentLevel is a reference into the run state, so the assignment below also changes the
    // progress seen by other users of lunetta::run.
    storedLevel = lunetta::storedProgress(SelectionScene::charSelected);
    CurrentLevel = storedLevel;
    eng::log("%d", CurrentLevel);

    // Station k is open when k <= CurrentLevel + 1; the next one to play pulses.
    lunetta::NodeRow rows[8];
    for (int k = 1; k <= 4; ++k) {
        // Buttons take the even slots and locks the odd ones: k = 1 fills rows 0 and 1, k = 4
        // fills rows 6 and 7.
        rows[2 * k - 2] = stationRow(k, SelectionScene::charSelected, false);
        rows[2 * k - 1] = stationRow(k, SelectionScene::charSelected, true);
        // With CurrentLevel 1, station 2 has no lock (1 < 1 is false) while 3 and 4 do.
        rows[2 * k - 1].visible = k > 1 && CurrentLevel < k - 1;  // locked
    }
    const lunetta::Layout marks(this, rows, w, h);
    stations = Array::create();
    for (int k = 1; k <= 4; ++k)
        stations->add(marks.node("station", k));
    // Relies on progress staying within 0 to 3, which picks station 1 to 4 from the four entries
    // just added.
    station(CurrentLevel + 1)
        ->runAction(lunetta::pulse({.scaleX = 0.8f, .scaleY = 1.0f, .pause = 2.0}));
    acceptTaps = true;
    chosenStation = -1;
    return finishScreen();
}

// The stations always show (a lock covers a closed one): the level opens them.
int LevelSelection::openStationAt(Point p) const {
    // Tested before station(k) is touched, because the array is empty until init has filled it.
    if (!acceptTaps) return 0;
    for (int k = 1; k <= 4; ++k)
        if (lunetta::hit(station(k), p) && k <= CurrentLevel + 1) return k;
    return 0;
}

Sprite* LevelSelection::station(int k) const {
    return static_cast<Sprite*>(stations->at(static_cast<std::size_t>(k - 1)));
}

void LevelSelection::onTouchesBegan(const TouchSet& touches) {
    if (const int k = openStationAt(touches.front()->location())) {
        station(k)->setScale(0.9f);
        Audio::instance().playEffect("sounds/click.mp3");
    }
}

void LevelSelection::onTouchesEnded(const TouchSet& touches) {
    // Looked up afresh at the release point, so sliding off an open station before letting go
    // drops the choice.
    const int k = openStationAt(touches.front()->location());
    if (!k) return;
    Sprite* s = station(k);
    s->setScale(1.0f);
    chosenStation = k;
    // Closed before the zoom starts, so a second tap during its two seconds can't change
    // chosenStation or queue another LoadLevel.
    acceptTaps = false;
    // Zoom about the station: the layer scales about its anchor, its position stays.
    setAnchorPoint({s->position().x / w, s->position().y / h});
    // Its pictures decode while the zoom plays.
    if (auto next = lunetta::stationScreen(k, SelectionScene::charSelected))
        lunetta::prepareScreen(*next);
    runAction(
        Sequence::create({ScaleTo::create(2.0, 1.5f), CallFunc::create([this] { LoadLevel(0); })}));
}

// Opens the chosen station's screen; the argument is not used.
void LevelSelection::LoadLevel(int) {
    eng::printStdout("tag %d", chosenStation);
    auto next = lunetta::stationScreen(chosenStation, SelectionScene::charSelected);
    if (!next) {
        // No princess chosen: a fresh map rather than one stuck zoomed in.
        eng::logWarning("station %d of princess %d has no screen", chosenStation,
                        SelectionScene::charSelected);
        // The new map starts with its own scale, anchor and acceptTaps, none of which this
        // instance resets after a zoom.
        next = lunetta::ScreenId::Map;
    }
    lunetta::changeScreen(*next);
}

void LevelSelection::showAd() {
    lunetta::host::showChartBoostInterstital("mid");
}

void LevelSelection::onBackKey() {
    lunetta::changeScreen(lunetta::ScreenId::Selection);
}
