#include "SelectionScene.h"

#include "Layout.h"
#include "LevelSelection.h"
#include "MainScene.h"
#include "Motion.h"
#include "ScreenAssets.h"
#include "TouchChecks.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "lunetta/HostBridge.h"

using namespace eng;

namespace {
constexpr const char* kVoices[3] = {"sounds/alyssa.wav", "sounds/amelia.wav",
                                    "sounds/alexander.wav"};
}  // namespace

std::span<const lunetta::NodeRow> SelectionScene::layout() {
    using lunetta::into;
    using lunetta::Shape;
    using lunetta::Units;
    // Princess k's hit area is a hidden rectangle in her picture: her body, or
    // for the middle one her head.
    // clang-format off
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "background", .into = into<&SelectionScene::background>, .image = "selection/bg.png", .at = {0.5f, 0.5f}},
        {.name = "princess", .index = 1, .into = into<&SelectionScene::princess>, .image = "selection/1.png", .parent = "background", .at = {1.813021f, 0.348828f}, .to = {0.813021f, 0.348828f}, .z = 1},
        {.name = "hitArea", .index = 1, .into = into<&SelectionScene::hitArea>, .shape = Shape::Rect, .size = {200, 750}, .parent = "princess", .parentIndex = 1, .at = {0.471875f, 0.471875f}, .visible = false},
        {.name = "princess", .index = 2, .into = into<&SelectionScene::princess>, .image = "selection/2.png", .parent = "background", .at = {0.497917f, -1.571289f}, .to = {0.497917f, 0.371289f}},
        {.name = "hitArea", .index = 2, .into = into<&SelectionScene::hitArea>, .shape = Shape::Rect, .size = {200, 400}, .parent = "princess", .parentIndex = 2, .at = {0.470573f, 0.724805f}, .offset = {0, -50}, .visible = false},
        {.name = "princess", .index = 3, .into = into<&SelectionScene::princess>, .image = "selection/3.png", .parent = "background", .at = {-1.516667f, 0.504101f}, .to = {0.216667f, 0.295117f}},
        {.name = "hitArea", .index = 3, .into = into<&SelectionScene::hitArea>, .shape = Shape::Rect, .size = {200, 700}, .parent = "princess", .parentIndex = 3, .at = {0.427864f, 0.504101f}, .visible = false},
        // A placeholder until the first choice: at scale 0 it can never be hit.
        {.name = "continue", .into = into<&SelectionScene::continuePicture>, .image = "selection/3.png", .parent = "background", .at = {1103, 384.99994f}, .units = Units::Design, .z = 2, .scale = 0},
    };
    // clang-format on
    return kLayout;
}

// Each princess's highlighted picture, popped in (in the background) when she is chosen.
std::span<const lunetta::NodeRow> SelectionScene::continueRows() {
    // clang-format off
    static constexpr lunetta::NodeRow kContinueRows[3] = {
        {.name = "continue", .index = 1, .image = "selection/n-1.png", .at = {0.795312f, 0.351172f}, .z = 2, .scale = 0},
        {.name = "continue", .index = 2, .image = "selection/n-2.png", .at = {0.483333f, 0.442187f}, .z = 2, .scale = 0},
        {.name = "continue", .index = 3, .image = "selection/n-3.png", .at = {0.183333f, 0.34043f}, .z = 2, .scale = 0},
    };
    // clang-format on
    return kContinueRows;
}

SelectionScene::SelectionScene() = default;
SelectionScene::~SelectionScene() = default;

bool SelectionScene::init() {
    if (!beginScreen()) return false;
    const lunetta::Layout nodes(this, layout(), w, h);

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

// The heart emitter, made stopped: a choice restarts it at her.
void SelectionScene::createParticles1() {
    using lunetta::Shape;
    using lunetta::Units;
    // clang-format off
    static constexpr lunetta::NodeRow kHearts[] = {
        {.name = "hearts", .into = lunetta::into<&SelectionScene::hearts>, .shape = Shape::Emitter, .image = "selection/heart.plist", .at = {250, 400}, .units = Units::Design, .z = 6},
    };
    // clang-format on
    const lunetta::Layout made(this, kHearts, w, h);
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
    using Check = lunetta::TouchCheck<SelectionScene>;
    // All are checked: the last princess hit wins.
    static constexpr Check kDown[] = {
        {"continue picture", &SelectionScene::continueTapped, &SelectionScene::goOn},
        {"princess 1", &SelectionScene::princessHit, &SelectionScene::choose, 1},
        {"princess 2", &SelectionScene::princessHit, &SelectionScene::choose, 2},
        {"princess 3", &SelectionScene::princessHit, &SelectionScene::choose, 3},
    };
    goingOn = false;
    lunetta::runChecks(*this, kDown, touches.front()->location());
}

// Once popped in, the highlighted picture goes on (its click plays).
bool SelectionScene::continueTapped(Point p, int) {
    return continuePicture->scaleX() >= 1.0f &&
           lunetta::tapped(continuePicture, p, "sounds/click.mp3");
}

void SelectionScene::goOn(Point, int) {
    showNextScene();
    goingOn = true;
}

// Going on chooses no other princess.
bool SelectionScene::princessHit(Point p, int k) {
    if (goingOn && k != charSelected) return false;
    return lunetta::hit(hitArea[k - 1], p);
}

// Her picture pops in, asking to go on; hearts burst at her.
void SelectionScene::choose(Point, int k) {
    charSelected = k;
    lunetta::prepareScreen(lunetta::ScreenId::Map);
    Audio::instance().playEffect(kVoices[k - 1]);
    continuePicture->removeFromParent(true);
    // Made under the background, not the screen: looked up rather than filled.
    const lunetta::Layout picked(background, continueRows().subspan(k - 1, 1), w, h);
    continuePicture = picked.get<Sprite>("continue", k);
    continuePicture->runAction(ScaleTo::create(0.2, 1.0f));
    hearts->setPosition(princess[k - 1]->position());
    hearts->reset();
    if (k == 1) eng::log("character 1");
}

void SelectionScene::onBackKey() {
    eng::log("showing startapp interstial here.....");
    lunetta::changeScreen(lunetta::ScreenId::Title);
}
