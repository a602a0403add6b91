#pragma once
// Which screen each station opens, by station and princess.
namespace eng {
class Scene;
}

namespace lunetta {

// A new scene for station 1..4 of princess 1..3: the station's screen, or
// its stand-in (InterimScreen) while that screen is not in the game yet.
// Null for a station or princess outside those ranges.
eng::Scene* stationScreen(int station, int princess);

}  // namespace lunetta
