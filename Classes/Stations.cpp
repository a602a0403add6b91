/*
 * Turns a station into a newly opened screen. stationScene() maps each Station value to its scene
 * class, and stationScreen() turns the numbers of a station and a princess into one of those
 * values and passes it on. The princess matters only at station 1, where each of the three has her
 * own rescue.
 */
#include "Stations.h"

#include "BeachScene.h"
#include "DressUpScene.h"
#include "ForestScene.h"
#include "MakeupScene.h"
#include "RockPetScene.h"
#include "SampleMasking.h"
#include "SnowScene.h"
#include "StoneScene.h"
#include "eng/Scene.h"

namespace lunetta {

eng::Scene* stationScene(Station s) {
    switch (s) {
        case Station::Stone:
            return StoneScene::scene();
        case Station::RockPet:
            return RockPetScene::scene();
        case Station::Snow:
            return SnowScene::scene();
        case Station::Spa:
            return SampleMasking::scene();
        case Station::Makeup:
            return MakeupScene::scene();
        case Station::DressUp:
            return DressUpScene::scene();
        case Station::Finale:
            return BeachScene::scene();
    }
    // Reached only by a Station value that matches no enumerator, such as one cast from an
    // integer.
    return nullptr;
}

eng::Scene* stationScreen(int station, int princess) {
    switch (station) {
        case 1:
            switch (princess) {
                case 1:
                    return stationScene(Station::Stone);
                case 2:
                    // The forest has no Station value, so it is opened directly instead of through
                    // stationScene().
                    return ForestScene::scene();
                case 3:
                    return stationScene(Station::Snow);
                default:
                    return nullptr;
            }
        case 2:
            return stationScene(Station::Spa);
        case 3:
            return stationScene(Station::Makeup);
        case 4:
            return stationScene(Station::DressUp);
        default:
            return nullptr;
    }
}

}  // namespace lunetta
