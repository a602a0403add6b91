#pragma once
// Stands in for a station screen that is not in the game yet: one picture
// telling child and parent which station this is and that it is still being
// built. The back key returns to the map (the finale's: to the princess
// selection); nothing is stored. Each station's
// entry in Stations.cpp moves to its real screen as that screen lands, and
// this screen goes once the last one has.
//
//   lunetta::changeScreen(InterimScreen::scene("BeachScene"));
//
// The layer carries the intended screen's class name as its node name, so a
// tree dump reads {"type": "InterimScreen", "name": "BeachScene", ...}.
#include <string_view>

#include "ScreenShell.h"

class InterimScreen : public lunetta::Screen<InterimScreen> {
public:
    // A new scene standing in for the screen class `screen`; an empty scene
    // when there is no picture for that name.
    static eng::Scene* scene(std::string_view screen);
    static InterimScreen* create(std::string_view screen);
    // False for a screen without a picture.
    bool init(std::string_view screen);

    void onBackKey() override;
};
