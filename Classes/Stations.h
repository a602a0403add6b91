#pragma once
// Which screen each station opens, by station and princess.
#include <optional>

#include "ScreenAssets.h"

namespace eng {
class Scene;
}

namespace lunetta {

// The screens after the map.
enum class Station { Stone, RockPet, Snow, Spa, Makeup, DressUp, Finale };

ScreenId stationScreenId(Station s);
// A new scene of that screen.
eng::Scene* stationScene(Station s);

// The screen of station 1..4 of princess 1..3 (station 1: 1 stone, 2 forest,
// 3 snow). Nothing for a station or princess outside those ranges.
std::optional<ScreenId> stationScreen(int station, int princess);

}  // namespace lunetta
