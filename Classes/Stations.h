#pragma once
// Which screen each station opens, by station and princess.
namespace eng {
class Scene;
}

namespace lunetta {

// A new scene for station 1..4 of princess 1..3, or null when that screen
// does not exist in this build.
eng::Scene* stationScreen(int station, int princess);

}  // namespace lunetta
