/*
 * Maps stations to the screens they open, either from the Station enum or from a pair of station
 * and princess numbers. stationScene goes through the enum mapping and has makeScreen build the
 * result.
 */
#include "Stations.h"

namespace lunetta {

ScreenId stationScreenId(Station s) {
    switch (s) {
        case Station::Stone:
            return ScreenId::Stone;
        case Station::RockPet:
            return ScreenId::RockPet;
        case Station::Snow:
            return ScreenId::Snow;
        case Station::Spa:
            return ScreenId::Spa;
        case Station::Makeup:
            return ScreenId::Makeup;
        case Station::DressUp:
            return ScreenId::DressUp;
        case Station::Finale:
            return ScreenId::Finale;
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return ScreenId::Map;
}

eng::Scene* stationScene(Station s) {
    return makeScreen(stationScreenId(s));
}

// The princess counts only at station 1: (1, 2) gives Forest and (1, 4) nothing, but (3, 4) still
// gives Makeup.
std::optional<ScreenId> stationScreen(int station, int princess) {
    switch (station) {
        case 1:
            switch (princess) {
                case 1:
                    return ScreenId::Stone;
                case 2:
                    return ScreenId::Forest;
                case 3:
                    return ScreenId::Snow;
                default:
                    return std::nullopt;
            }
        case 2:
            return ScreenId::Spa;
        case 3:
            return ScreenId::Makeup;
        case 4:
            return ScreenId::DressUp;
        default:
            return std::nullopt;
    }
}

}  // namespace lunetta
