#include "SelectionScene.h"

#include "LevelSelection.h"
#include "MainScene.h"
#include "eng/Audio.h"
#include "eng/Easing.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "lunetta/HostBridge.h"

using namespace eng;

int SelectionScene::charSelected = 1;

namespace {
struct Choice {
    const char* voice;
    const char* picture;
    float x, y;  // fractions of the window
};
constexpr Choice kChoices[3] = {
    {"sounds/alyssa.wav", "selection/n-1.png", 0.795312f, 0.351172f},
    {"sounds/amelia.wav", "selection/n-2.png", 0.483333f, 0.442187f},
    {"sounds/alexander.wav", "selection/n-3.png", 0.183333f, 0.34043f},
};

Sprite* makeHitArea(Sprite* princess, float width, float height, Point at) {
    Sprite* area = Sprite::create();
    area->setTextureRect({0, 0, width, height});
    area->setPosition(at);
    area->setVisible(false);
    princess->addChild(area, 0);
    return area;
}
}  // namespace

SelectionScene::SelectionScene() = default;
SelectionScene::~SelectionScene() = default;

bool SelectionScene::init() {
    if (!beginScreen()) return false;
    background = addBackground("selection/bg.png");

    princess[0] = Sprite::create("selection/1.png");
    princess[0]->setPosition(1.813021f * w, 0.348828f * h);
    background->addChild(princess[0], 1);
    hitArea[0] = makeHitArea(princess[0], 200, 750, {0.471875f * w, 0.471875f * h});

    princess[1] = Sprite::create("selection/2.png");
    princess[1]->setPosition(0.497917f * w, -1.571289f * h);
    background->addChild(princess[1], 0);
    hitArea[1] = makeHitArea(princess[1], 200, 400, {0.470573f * w, 0.724805f * h - 50});

    princess[2] = Sprite::create("selection/3.png");
    princess[2]->setPosition(-1.516667f * w, 0.504101f * h);
    background->addChild(princess[2], 0);
    hitArea[2] = makeHitArea(princess[2], 200, 700, {0.427864f * w, 0.504101f * h});

    // A placeholder until the first choice: at scale 0 it can never be hit.
    continuePicture = Sprite::create("selection/3.png");
    continuePicture->setPosition(1103, 384.99994f);
    continuePicture->setScale(0);
    background->addChild(continuePicture, 2);

    charSelected = 0;
    createParticles1();
    auto enter = [](double delay, Point to) {
        return Sequence::create(
            {DelayTime::create(delay), EaseBackOut::create(MoveTo::create(0.5, to))});
    };
    princess[2]->runAction(enter(1.0, {0.216667f * w, 0.295117f * h}));
    princess[0]->runAction(enter(2.0, {0.813021f * w, 0.348828f * h}));
    princess[1]->runAction(enter(3.0, {0.497917f * w, 0.371289f * h}));
    runAction(Sequence::create(
        {DelayTime::create(4.0), CallFunc::create(this, &SelectionScene::ScaleText)}));
    touchEnabled = false;
    return finishScreen();
}

void SelectionScene::createParticles1() {
    hearts = ParticleSystem::create("selection/heart.plist");
    if (!hearts) return;
    hearts->setPosition(250, 400);
    addChild(hearts.get(), 6);
    hearts->stop();
}

void SelectionScene::ScaleText() {
    touchEnabled = true;
    ShowAd();
}

void SelectionScene::ShowAd() {
    lunetta::host::showChartBoostInterstital("main");
}

void SelectionScene::showNextScene() {
    eng::log("dsadasda");
    lunetta::changeScreen(LevelSelection::scene());
}

void SelectionScene::onTouchesBegan(const TouchSet& touches) {
    if (!touchEnabled) return;
    const Point p = touches.front()->location();
    Audio& audio = Audio::instance();
    const int going = charSelected;
    bool goingOn = false;
    if (continuePicture->scaleX() >= 1.0f &&
        continuePicture->boundingBox().containsPoint(
            continuePicture->parent()->convertToNodeSpace(p))) {
        audio.playEffect("sounds/click.mp3");
        showNextScene();
        goingOn = true;
    }
    // All three are tested: the last princess hit wins.
    for (int k = 0; k < 3; ++k) {
        if (goingOn && k + 1 != going) continue;  // going on chooses no other princess
        if (!hitArea[k]->boundingBox().containsPoint(princess[k]->convertToNodeSpace(p))) continue;
        const Choice& c = kChoices[k];
        charSelected = k + 1;
        audio.playEffect(c.voice);
        continuePicture->removeFromParent(true);
        continuePicture = Sprite::create(c.picture);
        continuePicture->setPosition(c.x * w, c.y * h);
        continuePicture->setScale(0);
        background->addChild(continuePicture, 2);
        continuePicture->runAction(ScaleTo::create(0.2, 1.0f));
        if (hearts) {
            hearts->setPosition(princess[k]->position());
            hearts->reset();
        }
        if (k == 0) eng::log("character 1");
    }
}

void SelectionScene::onBackKey() {
    eng::log("showing startapp interstial here.....");
    lunetta::changeScreen(MainScene::scene());
}
