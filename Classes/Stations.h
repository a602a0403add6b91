#pragma once
// Which screen each station opens, by station and princess.
namespace eng {
class Scene;
}

namespace lunetta {

// The screens after the map.
enum class Station { Stone, RockPet, Snow, Spa, Makeup, DressUp, Finale };

// A new scene of that screen.
eng::Scene* stationScene(Station s);

// A new scene for station 1..4 of princess 1..3 (station 1: 1 stone,
// 2 forest, 3 snow). Null for a station or princess outside those ranges.
eng::Scene* stationScreen(int station, int princess);

}  // namespace lunetta
