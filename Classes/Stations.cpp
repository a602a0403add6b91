#include "Stations.h"

#include "ForestScene.h"
#include "InterimScreen.h"
#include "eng/Scene.h"

namespace lunetta {

eng::Scene* stationScreen(int station, int princess) {
    // Screens not in the game yet open their stand-in; each entry moves to
    // its real screen as that screen lands.
    switch (station) {
        case 1:
            switch (princess) {
                case 1:
                    return InterimScreen::scene("StoneScene");
                case 2:
                    return ForestScene::scene();
                case 3:
                    return InterimScreen::scene("SnowScene");
                default:
                    return nullptr;
            }
        case 2:
            return InterimScreen::scene("SampleMasking");
        case 3:
            return InterimScreen::scene("MakeupScene");
        case 4:
            return InterimScreen::scene("DressUpScene");
        default:
            return nullptr;
    }
}

}  // namespace lunetta
