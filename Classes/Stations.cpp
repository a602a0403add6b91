#include "Stations.h"

#include "ForestScene.h"
#include "InterimScreen.h"
#include "SnowScene.h"
#include "eng/Scene.h"

namespace lunetta {

eng::Scene* stationScene(Station s) {
    // Each line moves to its real screen as that screen lands.
    switch (s) {
        case Station::Stone:
            return InterimScreen::scene("StoneScene");
        case Station::RockPet:
            return InterimScreen::scene("RockPetScene");
        case Station::Snow:
            return SnowScene::scene();
        case Station::Spa:
            return InterimScreen::scene("SampleMasking");
        case Station::Makeup:
            return InterimScreen::scene("MakeupScene");
        case Station::DressUp:
            return InterimScreen::scene("DressUpScene");
        case Station::Finale:
            return InterimScreen::scene("BeachScene");
    }
    return nullptr;
}

eng::Scene* stationScreen(int station, int princess) {
    switch (station) {
        case 1:
            switch (princess) {
                case 1:
                    return stationScene(Station::Stone);
                case 2:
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
