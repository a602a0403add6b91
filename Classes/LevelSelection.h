#pragma once
// The station map: the four stations of the chosen princess, open one after
// another, the next one to play pulsing; a tap zooms into a station and
// opens its screen.
#include <span>

#include "Layout.h"
#include "RunState.h"
#include "ScreenShell.h"
#include "eng/Ref.h"

namespace eng {
class Array;
class Sprite;
}  // namespace eng

class LevelSelection : public lunetta::Screen<LevelSelection>, public lunetta::FrameAnimations {
public:
    // The chosen princess's progress, 0 to 3: station k is open when k <= CurrentLevel + 1.
    static constinit inline int& CurrentLevel = lunetta::run.progress;
    // Map entries in this run, for the interstitial on every second one.
    static constinit inline int& adcount = lunetta::run.mapEntries;

    // Out of line: the retained members are incomplete types here.
    // The map's fixed nodes in creation order, and the row of station k's
    // button (or its lock) on princess p's map.
    static std::span<const lunetta::NodeRow> layout();
    static lunetta::NodeRow stationRow(int k, int princess, bool lock);

    LevelSelection();
    ~LevelSelection() override;
    bool init() override;
    void LoadLevel(int);
    void showAd();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    // The first open station (1 to 4) under a point, or 0.
    int openStationAt(eng::Point p) const;
    eng::Sprite* station(int k) const;

    eng::Sprite* background = nullptr;
    eng::RefPtr<eng::Array> stations;
    int storedLevel = 0;
    bool acceptTaps = false;
    int chosenStation = -1;
    eng::Sprite* decor[7] = {};
};
