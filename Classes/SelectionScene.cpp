#include "SelectionScene.h"

#include "Layout.h"
#include "LevelSelection.h"
#include "MainScene.h"
#include "Motion.h"
#include "ScreenAssets.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "lunetta/HostBridge.h"

using namespace eng;

namespace {
using lunetta::Shape;
using lunetta::Units;
// Princess k's hit area is a hidden rectangle in her picture: her body, or
// for the middle one her head.
// clang-format off
constexpr lunetta::NodeRow kLayout[] = {
    {.name = "background", .image = "selection/bg.png", .at = {0.5f, 0.5f}},
    {.name = "princess", .index = 1, .image = "selection/1.png", .parent = "background", .at = {1.813021f, 0.348828f}, .to = {0.813021f, 0.348828f}, .z = 1},
    {.name = "hitArea", .index = 1, .shape = Shape::Rect, .size = {200, 750}, .parent = "princess", .parentIndex = 1, .at = {0.471875f, 0.471875f}, .visible = false},
    {.name = "princess", .index = 2, .image = "selection/2.png", .parent = "background", .at = {0.497917f, -1.571289f}, .to = {0.497917f, 0.371289f}},
    {.name = "hitArea", .index = 2, .shape = Shape::Rect, .size = {200, 400}, .parent = "princess", .parentIndex = 2, .at = {0.470573f, 0.724805f}, .offset = {0, -50}, .visible = false},
    {.name = "princess", .index = 3, .image = "selection/3.png", .parent = "background", .at = {-1.516667f, 0.504101f}, .to = {0.216667f, 0.295117f}},
    {.name = "hitArea", .index = 3, .shape = Shape::Rect, .size = {200, 700}, .parent = "princess", .parentIndex = 3, .at = {0.427864f, 0.504101f}, .visible = false},
    // A placeholder until the first choice: at scale 0 it can never be hit.
    {.name = "continue", .image = "selection/3.png", .parent = "background", .at = {1103, 384.99994f}, .units = Units::Design, .z = 2, .scale = 0},
};
// Each princess's highlighted picture, popped in (in the background) when she is chosen.
constexpr lunetta::NodeRow kContinueRows[3] = {
    {.name = "continue", .index = 1, .image = "selection/n-1.png", .at = {0.795312f, 0.351172f}, .z = 2, .scale = 0},
    {.name = "continue", .index = 2, .image = "selection/n-2.png", .at = {0.483333f, 0.442187f}, .z = 2, .scale = 0},
    {.name = "continue", .index = 3, .image = "selection/n-3.png", .at = {0.183333f, 0.34043f}, .z = 2, .scale = 0},
};
// clang-format on
constexpr const char* kVoices[3] = {"sounds/alyssa.wav", "sounds/amelia.wav",
                                    "sounds/alexander.wav"};
}  // namespace

std::span<const lunetta::NodeRow> SelectionScene::layout() {
    return kLayout;
}

std::span<const lunetta::NodeRow> SelectionScene::continueRows() {
    return kContinueRows;
}

SelectionScene::SelectionScene() = default;
SelectionScene::~SelectionScene() = default;

bool SelectionScene::init() {
    if (!beginScreen()) return false;
    const lunetta::Layout nodes(this, kLayout, w, h);
    nodes.bind("background", background);
    nodes.bindAll("princess", princess);
    nodes.bindAll("hitArea", hitArea);
    nodes.bind("continue", continuePicture);

    charSelected = 0;
    createParticles1();
    // They slide in one after another; taps count from 4 s on.
    using lunetta::Ease;
    using lunetta::slideAfter;
    princess[2]->runAction(slideAfter(1.0, nodes.to("princess", 3), 0.5, Ease::BackOut));
    princess[0]->runAction(slideAfter(2.0, nodes.to("princess", 1), 0.5, Ease::BackOut));
    princess[1]->runAction(slideAfter(3.0, nodes.to("princess", 2), 0.5, Ease::BackOut));
    runAction(lunetta::after(4.0, CallFunc::create(this, &SelectionScene::ScaleText)));
    touchEnabled = false;
    return finishScreen();
}

void SelectionScene::createParticles1() {
    hearts = ParticleSystem::create("selection/heart.plist");
    hearts->setPosition(250, 400);
    addChild(hearts.get(), 6);
    hearts->stop();
}

// Taps count from now on; the host is asked for an interstitial.
void SelectionScene::ScaleText() {
    touchEnabled = true;
    ShowAd();
}

void SelectionScene::ShowAd() {
    lunetta::host::showChartBoostInterstital("main");
}

void SelectionScene::showNextScene() {
    eng::log("dsadasda");
    lunetta::changeScreen(lunetta::ScreenId::Map);
}

void SelectionScene::onTouchesBegan(const TouchSet& touches) {
    if (!touchEnabled) return;
    const Point p = touches.front()->location();
    const int going = charSelected;
    bool goingOn = false;
    if (continuePicture->scaleX() >= 1.0f &&
        lunetta::tapped(continuePicture, p, "sounds/click.mp3")) {
        showNextScene();
        goingOn = true;
    }
    // All three are tested: the last princess hit wins.
    for (int k = 0; k < 3; ++k) {
        if (goingOn && k + 1 != going) continue;  // going on chooses no other princess
        if (!lunetta::hit(hitArea[k], p)) continue;
        charSelected = k + 1;
        lunetta::prepareScreen(lunetta::ScreenId::Map);  // her picture pops in, asking to go on
        Audio::instance().playEffect(kVoices[k]);
        continuePicture->removeFromParent(true);
        const lunetta::Layout picked(background, std::span(&kContinueRows[k], 1), w, h);
        picked.bind("continue", continuePicture, k + 1);
        continuePicture->runAction(ScaleTo::create(0.2, 1.0f));
        hearts->setPosition(princess[k]->position());
        hearts->reset();
        if (k == 0) eng::log("character 1");
    }
}

void SelectionScene::onBackKey() {
    eng::log("showing startapp interstial here.....");
    lunetta::changeScreen(lunetta::ScreenId::Title);
}
