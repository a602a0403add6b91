#include "Stations.h"

#include "ForestScene.h"
#include "eng/Scene.h"

namespace lunetta {

eng::Scene* stationScreen(int station, int princess) {
    // The station screens join this table as they are built.
    if (station == 1 && princess == 2) return ForestScene::scene();
    return nullptr;
}

}  // namespace lunetta
