#include "Stations.h"

#include "eng/Scene.h"

namespace lunetta {

eng::Scene* stationScreen(int station, int princess) {
    // The station screens join this table as they are built.
    (void)station;
    (void)princess;
    return nullptr;
}

}  // namespace lunetta
