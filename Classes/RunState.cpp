/*
 * Sets the static values of several screens back to fixed start values in one call, touching no
 * live scene.
 */
#include "RunState.h"

#include "DressUpScene.h"
#include "GDPRScene.h"
#include "LevelSelection.h"
#include "SelectionScene.h"

namespace lunetta {

void resetRunState() {
    SelectionScene::charSelected = 1;
    LevelSelection::CurrentLevel = 0;
    LevelSelection::adcount = 1;
    currentAccountTag = 0;
    sceneName = nullptr;
    DressUpScene::resetRun();
}

}  // namespace lunetta
