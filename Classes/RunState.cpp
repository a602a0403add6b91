/*
 * Resets `run` by assignment, so references to its fields stay valid.
 */
#include "RunState.h"

#include "DressUpScene.h"
#include "GDPRScene.h"

namespace lunetta {

void resetRunState() {
    run = RunState{};
    currentAccountTag = 0;
    sceneName = nullptr;
    DressUpScene::resetRun();
}

}  // namespace lunetta
