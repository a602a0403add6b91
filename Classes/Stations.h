#pragma once
// Which screen each station opens, by station and princess, and the one
// place where a screen not in the game yet stands in for itself.
namespace eng {
class Scene;
}

namespace lunetta {

// The screens after the map; while one is not built, its stand-in
// (InterimScreen) opens in its place.
enum class Station { Stone, RockPet, Snow, Spa, Makeup, DressUp, Finale };

// A new scene of that screen, or of its stand-in.
eng::Scene* stationScene(Station s);

// A new scene for station 1..4 of princess 1..3 (station 1: 1 stone,
// 2 forest, 3 snow). Null for a station or princess outside those ranges.
eng::Scene* stationScreen(int station, int princess);

}  // namespace lunetta
