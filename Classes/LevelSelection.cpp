#include "LevelSelection.h"

#include <cstdio>

#include "Progress.h"
#include "SelectionScene.h"
#include "Stations.h"
#include "eng/Array.h"
#include "eng/Audio.h"
#include "eng/Easing.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "lunetta/HostBridge.h"

using namespace eng;

int LevelSelection::CurrentLevel = 0;
int LevelSelection::adcount = 1;

namespace {
struct Decor {
    const char* image;
    float x, y;
};
constexpr Decor kDecor[7] = {
    {"level selection/Castle-scene.png", 0.266406f, 0.825977f},
    {"level selection/Dress-up.png", 0.515104f, 0.542773f},
    {"level selection/forest-scene.png", 0.373177f, 0.283985f},
    {"level selection/pony-hourse.png", 0.716927f, 0.755664f},
    {"level selection/rock scene.png", 0.926562f, 0.2f},
    {"level selection/sap-scene.png", 0.235156f, 0.420703f},
    {"level selection/snow-scene.png", 0.827604f, 0.829883f},
};

// Station 1 stands where the princess's rescue is; the others are shared.
Point stationPosition(int k, int princess, float w, float h) {
    switch (k) {
        case 1:
            if (princess == 1) return {0.920052f * w, 0.351368f * h};
            if (princess == 3) return {0.232552f * w, 0.486133f * h};
            return {0.332812f * w, 0.229297f * h};
        case 2:
            return {0.503385f * w, 0.545313f * h};
        case 3:
            return {0.825f * w, 0.759571f * h};
        default:
            return {0.357552f * w, 0.732227f * h};
    }
}
}  // namespace

LevelSelection::LevelSelection() = default;
LevelSelection::~LevelSelection() = default;

bool LevelSelection::init() {
    if (!beginScreen()) return false;
    if (adcount == 2) {
        adcount = 1;
        runAction(Sequence::create(
            {DelayTime::create(0.2), CallFunc::create(this, &LevelSelection::showAd)}));
    } else {
        ++adcount;
    }
    Audio::instance().stopAllEffects();
    background = addBackground("level selection/bg.png");

    storedLevel = lunetta::storedProgress(SelectionScene::charSelected);
    CurrentLevel = storedLevel;
    eng::log("%d", CurrentLevel);

    stations = Array::create();
    for (int k = 1; k <= 4; ++k) {
        char image[64];
        std::snprintf(image, sizeof image, "level selection/%d.png", k);
        Sprite* station = Sprite::create(image);
        std::snprintf(image, sizeof image, "level selection/lock/%d.png", k);
        Sprite* lock = Sprite::create(image);
        const Point at = stationPosition(k, SelectionScene::charSelected, w, h);
        station->setPosition(at);
        lock->setPosition(at);
        lock->setVisible(k > 1 && CurrentLevel < k - 1);
        station->setTag(k);
        addChild(station, 2);
        addChild(lock, 2);
        stations->add(station);
    }
    static_cast<Node*>(stations->at(static_cast<std::size_t>(CurrentLevel)))
        ->runAction(RepeatForever::create(
            Sequence::create({EaseBounceOut::create(ScaleTo::create(0.2, 0.8f, 1.0f)),
                              ScaleTo::create(0.2, 1.0f, 1.0f), DelayTime::create(2.0)})));
    for (int i = 0; i < 7; ++i) {
        decor[i] = Sprite::create(kDecor[i].image);
        decor[i]->setPosition(kDecor[i].x * w, kDecor[i].y * h);
        addChild(decor[i], 0);
    }
    acceptTaps = true;
    chosenStation = -1;
    return finishScreen();
}

Sprite* LevelSelection::openStationAt(Point p) const {
    if (!acceptTaps) return nullptr;
    for (Ref* r : *stations) {
        auto* s = static_cast<Sprite*>(r);
        if (s->isVisible() && s->boundingBox().containsPoint(p) && s->tag() <= CurrentLevel + 1)
            return s;
    }
    return nullptr;
}

void LevelSelection::onTouchesBegan(const TouchSet& touches) {
    if (Sprite* s = openStationAt(touches.front()->location())) {
        s->setScale(0.9f);
        Audio::instance().playEffect("sounds/click.mp3");
    }
}

void LevelSelection::onTouchesEnded(const TouchSet& touches) {
    Sprite* s = openStationAt(touches.front()->location());
    if (!s) return;
    s->setScale(1.0f);
    chosenStation = s->tag();
    acceptTaps = false;
    // Zoom about the station: the layer scales about its anchor, its position stays.
    setAnchorPoint({s->position().x / w, s->position().y / h});
    runAction(
        Sequence::create({ScaleTo::create(2.0, 1.5f), CallFunc::create([this] { LoadLevel(0); })}));
}

void LevelSelection::LoadLevel(int) {
    eng::printStdout("tag %d", chosenStation);
    Scene* next = lunetta::stationScreen(chosenStation, SelectionScene::charSelected);
    if (!next) {
        // No princess chosen: a fresh map rather than one stuck zoomed in.
        eng::logWarning("station %d of princess %d has no screen", chosenStation,
                        SelectionScene::charSelected);
        next = LevelSelection::scene();
    }
    lunetta::changeScreen(next);
}

void LevelSelection::showAd() {
    lunetta::host::showChartBoostInterstital("mid");
}

void LevelSelection::onBackKey() {
    lunetta::changeScreen(SelectionScene::scene());
}
