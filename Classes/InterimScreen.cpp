#include "InterimScreen.h"

#include <string>

#include "LevelSelection.h"

namespace {
struct StandIn {
    std::string_view screen;
    const char* picture;  // says the station's name and that it is being built
};
constexpr StandIn kStandIns[] = {
    {"StoneScene", "interim/StoneScene.png"},       {"SnowScene", "interim/SnowScene.png"},
    {"SampleMasking", "interim/SampleMasking.png"}, {"MakeupScene", "interim/MakeupScene.png"},
    {"DressUpScene", "interim/DressUpScene.png"},
};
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
    const StandIn* standIn = nullptr;
    for (const StandIn& s : kStandIns)
        if (s.screen == screen) standIn = &s;
    if (!standIn || !beginScreen()) return false;
    setName(std::string(standIn->screen));
    addBackground(standIn->picture);
    return finishScreen();
}

void InterimScreen::onBackKey() {
    lunetta::changeScreen(LevelSelection::scene());
}
