#include "InterimScreen.h"

#include <string>

#include "Layout.h"
#include "LevelSelection.h"
#include "SelectionScene.h"

namespace {
// One picture per screen still being built: it says the station's name and
// that it is being built. The row's name is the intended screen's class.
// clang-format off
constexpr lunetta::NodeRow kStandIns[] = {
    {.name = "BeachScene", .image = "interim/BeachScene.png", .at = {0.5f, 0.5f}},
};
// clang-format on
}  // namespace

eng::Scene* InterimScreen::scene(std::string_view screen) {
    eng::Scene* s = eng::Scene::create();
    if (InterimScreen* layer = create(screen)) s->addChild(layer);
    return s;
}

InterimScreen* InterimScreen::create(std::string_view screen) {
    return eng::createObject<InterimScreen>(screen);
}

bool InterimScreen::init(std::string_view screen) {
    const lunetta::NodeRow* row = lunetta::findRow(kStandIns, screen);
    if (!row || !beginScreen()) return false;
    setName(row->name);
    const lunetta::Layout nodes(this, std::span(row, 1), w, h);
    return finishScreen();
}

void InterimScreen::onBackKey() {
    // The finale's back key goes to the princess selection; the stations' to the map.
    if (name() == "BeachScene")
        lunetta::changeScreen(SelectionScene::scene());
    else
        lunetta::changeScreen(LevelSelection::scene());
}
