#include "ForestScene.h"

#include <string>

#include "LevelSelection.h"
#include "Progress.h"
#include "eng/Audio.h"
#include "eng/Easing.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/SpriteFrame.h"

using namespace eng;

namespace {
using Callback = void (ForestScene::*)();

constexpr const char* kPetFolder = "Lunetta png/forest scene/pet in forest scene/";

// A bee flies from home to a far point and back, resting at each end; it
// faces the way it flies. Positions are fractions of the window.
struct BeeFlight {
    Point home;
    bool flipped;  // at home
    double wait;   // before it sets off
    Point away;
    double out, rest, back, restHome;
    float tumble;  // degrees a tapped bee turns every 0.2 s
    Callback start, stop;
};
const BeeFlight kBees[4] = {
    {{0.148438f, 0.739453f},
     false,
     0.5,
     {0.78125f, 0.36347f},
     2,
     1.5,
     2,
     0.5,
     120,
     &ForestScene::beestart1,
     &ForestScene::beestop1},
    {{0.457031f, 0.886223f},
     true,
     0.8,
     {0.147135f, 0.346875f},
     1.5,
     1,
     1.8,
     0.5,
     -120,
     &ForestScene::beestart2,
     &ForestScene::beestop2},
    {{0.1875f, 0.160351f},
     false,
     0.7,
     {0.858073f, 0.840039f},
     1.3,
     1.7,
     1.4,
     0.6,
     120,
     &ForestScene::beestart3,
     &ForestScene::beestop3},
    {{0.888021f, 0.689934f},
     true,
     0.4,
     {0.089844f, 0.448723f},
     1.1,
     0.5,
     1.2,
     0.3,
     -120,
     &ForestScene::beestart4,
     &ForestScene::beestop4},
};
// Bees are made in this order and tested for taps in another.
constexpr int kBeeCreation[4] = {2, 1, 4, 3};
constexpr int kBeeTapOrder[4] = {1, 4, 3, 2};

struct Bush {
    const char* image;
    Point at;
    double wait;  // the wiggle: wait, tilt and back, pause
    float tilt;
    double pause;
    const char* sound;  // when tapped away
    float fall;         // the angle it falls over to
};
const Bush kBushes[4] = {
    {"Lunetta png/forest scene/Bush-1.png",
     {0.574219f, 0.409375f},
     0.5,
     2,
     1,
     "sounds/tweezer.wav",
     50},
    {"Lunetta png/forest scene/bush-2.png",
     {0.388021f, 0.20625f},
     0.8,
     -2,
     1.2,
     "sounds/tweezer.wav",
     -50},
    {"Lunetta png/forest scene/Bush-1.png",
     {0.596354f, 0.67207f},
     0.8,
     -2,
     1.2,
     "sounds/btn_click.wav",
     -50},
    {"Lunetta png/forest scene/bush-2.png",
     {0.402344f, 0.606641f},
     0.5,
     2,
     1,
     "sounds/btn_click.wav",
     -50},
};

constexpr float kTrayX = 0.061979f;
struct Potion {
    const char* icon;
    const char* pourer;
    float trayY;     // where icon and bottle rest
    float releaseY;  // where a released icon returns (a hair lower for potion 3)
    double approachDelay, capFlight;
    Color3B glow;
    Callback glowStart, glowEnd, poured, returned;
};
const Potion kPotions[3] = {
    {"grid/potion 1 button 2.png",
     "grid/potion 1 button.png",
     0.539454f,
     0.539454f,
     1,
     1,
     {0, 204, 0},
     &ForestScene::particlestart,
     &ForestScene::particleend,
     &ForestScene::potionagain1,
     &ForestScene::setpotionagain1},
    {"grid/Potion 2 button 2.png",
     "grid/Potion 2 button.png",
     0.386133f,
     0.386133f,
     0.3,
     0.3,
     {255, 51, 255},
     &ForestScene::particlestart2,
     &ForestScene::particleend2,
     &ForestScene::potionagain2,
     &ForestScene::setpotionagain2},
    {"grid/Potion3 button 2.png",
     "grid/Potion3 button.png",
     0.240625f,
     0.24062f,
     0.3,
     0.3,
     {255, 51, 51},
     &ForestScene::particlestart3,
     &ForestScene::particleend3,
     &ForestScene::potionagain3,
     &ForestScene::setpotionagain3},
};
// Potions are dragged in this order on a move.
constexpr int kPotionDragOrder[3] = {0, 2, 1};

std::string petImage(const char* name) {
    return std::string(kPetFolder) + name;
}

Sprite* addSprite(Node* parent, const std::string& image, Point at, int z = 0) {
    Sprite* s = Sprite::create(image);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

// A wait, then a back-in-out slide.
Action* slideAfter(double wait, Point to, double seconds) {
    return Sequence::create(
        {DelayTime::create(wait), EaseBackInOut::create(MoveTo::create(seconds, to))});
}

// The box of a node that is not a direct child of the layer, in the layer's space.
Rect boxInScene(const Node* n) {
    return n->parent()->nodeToParentTransform().apply(n->boundingBox());
}
}  // namespace

ForestScene::ForestScene() = default;
ForestScene::~ForestScene() = default;

bool ForestScene::init() {
    if (!beginScreen()) return false;
    // The buzz loops until the last bee is gone.
    Audio::instance().playEffect("sounds/bee.mp3", true);

    background = addBackground("Lunetta png/forest scene/bg.png");
    princess = addSprite(this, "Lunetta png/forest scene/princess.png", {0.5f * w, 0.5f * h});
    tears = ProgressTimer::create(
        Sprite::create("Lunetta png/forest scene/Forest priencess tears.png"));
    tears->setType(ProgressTimer::Type::Bar);
    tears->setMidpoint({0, 1});
    tears->setBarChangeRate({0, 1});
    tears->setPosition(0.482552f * w, 0.791992f * h);
    tears->setPercentage(0);
    addChild(tears, 0);
    eyelids = addSprite(this, "Lunetta png/forest scene/forest priencess eye lids.png",
                        {0.489583f * w, 0.814648f * h});
    eyelids->setOpacity(0);
    princessHair = addSprite(this, "Lunetta png/forest scene/Forest-priencess-rough-hairs.png",
                             {0.473958f * w, 0.80293f * h});
    princessHair->setOpacity(255);
    // The tears run down once; the eyes blink.
    tears->runAction(Sequence::create({DelayTime::create(1), ProgressTo::create(3, 100)}));
    eyelids->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(4), FadeIn::create(0.1), FadeOut::create(0.1)})));

    for (int i = 0; i < 4; ++i) {
        const Bush& b = kBushes[i];
        bush[i] = addSprite(this, b.image, {b.at.x * w, b.at.y * h});
    }
    for (int n : kBeeCreation) {
        const BeeFlight& f = kBees[n - 1];
        SpriteFrameCache::instance().addSpriteFramesWithFile("Lunetta png/forest scene/bee.plist");
        bee[n - 1] = Sprite::createWithSpriteFrameName("bee1.png");
        bee[n - 1]->setPosition(f.home.x * w, f.home.y * h);
        bee[n - 1]->setFlippedX(f.flipped);
        addChild(bee[n - 1], 0);
    }
    for (int i = 0; i < 4; ++i) {
        const Bush& b = kBushes[i];
        bush[i]->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(b.wait), RotateTo::create(0.2, b.tilt),
                              RotateTo::create(0.2, 0), DelayTime::create(b.pause)})));
    }
    for (int i = 0; i < 4; ++i) {
        const BeeFlight& f = kBees[i];
        bee[i]->runAction(RepeatForever::create(Sequence::create({
            DelayTime::create(f.wait),
            CallFunc::create(this, f.start),
            EaseSineInOut::create(MoveTo::create(f.out, {f.away.x * w, f.away.y * h})),
            CallFunc::create(this, f.stop),
            DelayTime::create(f.rest),
            FlipX::create(!f.flipped),
            CallFunc::create(this, f.start),
            EaseSineInOut::create(MoveTo::create(f.back, {f.home.x * w, f.home.y * h})),
            CallFunc::create(this, f.stop),
            DelayTime::create(f.restHome),
            FlipX::create(f.flipped),
        })));
    }

    hairBrush =
        addSprite(this, "Lunetta png/forest scene/Hair Brush.png", {1.2f * w, 0.75293f * h});
    hairBrush->setScale(0.6f);
    for (int i = 0; i < 4; ++i)
        beeactive[i] = bushactive[i] = true;

    gauge = lunetta::BarGauge::create(this, {1.2f * w, 0.6f * h}, w, h);
    pet = addSprite(this, petImage("pet.png"), {-1.463021f * w, 0.376368f * h});
    petHair = addSprite(pet, petImage("rough hairs.png"), {0.159635f * w, 0.35293f * h});
    petHair->setOpacity(255);
    petSmile = addSprite(pet, petImage("smile.png"), {0.185677f * w, 0.283594f * h});
    petSmile->setOpacity(0);
    petLashes = addSprite(pet, petImage("eye lashes of a pet.png"), {0.176563f * w, 0.35293f * h});
    petLashes->setOpacity(0);
    constexpr const char* kLooks[3] = {"2.png", "3.png", "4.png"};
    for (int i = 0; i < 3; ++i) {
        petLook[i] = addSprite(pet, petImage(kLooks[i]), {0.311979f * w, 0.398829f * h});
        petLook[i]->setOpacity(0);
    }
    tray = addSprite(this, petImage("grid/Grid.png"), {-1.076302f * w, 0.472071f * h});
    petBrushButton =
        addSprite(this, petImage("grid/Hair brush button.png"), {-1.061979f * w, 0.683985f * h});
    for (int i = 0; i < 3; ++i)
        potionIcon[i] =
            addSprite(this, petImage(kPotions[i].icon), {-1.061979f * w, kPotions[i].trayY * h});
    const auto addPourer = [this](int i) {
        pouringPotion[i] =
            addSprite(this, petImage(kPotions[i].pourer), {kTrayX * w, kPotions[i].trayY * h});
        pouringPotion[i]->setVisible(false);
    };
    const auto addCap = [this](int i) {
        cap[i] =
            addSprite(pouringPotion[i], petImage("grid/cap.png"), {0.06849f * w, 0.115625f * h});
    };
    addPourer(0);
    addCap(0);
    addPourer(1);
    addPourer(2);
    addCap(1);
    addCap(2);
    dropTarget = addSprite(this, petImage("grid/cap.png"), {0.417448f * w, 0.644922f * h});
    dropTarget->setVisible(false);
    hintHand = addSprite(this, "Lunetta png/hand.png", {0.464844f * w, 0.168945f * h}, 15);
    nextButton = Sprite::create("spa/grid/next.png");
    nextButton->setPosition(w - 0.325f * nextButton->contentSize().width - 50, 800);
    nextButton->setVisible(false);
    addChild(nextButton, 10);
    // The pet smiles and blinks while it waits off screen and after.
    petSmile->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(4), FadeIn::create(0.1), DelayTime::create(2), FadeOut::create(0.1)})));
    petLashes->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(4), FadeIn::create(0.1), FadeOut::create(0.1)})));
    lunetta::loopHintHand(hintHand, hintHand->position(), {0.502605f * w, 0.144531f * h});
    lunetta::pulseForever(nextButton);

    removedcount = 0;
    createParticle();
    createParticle2();
    createParticle3();
    petstepcount = 0;
    createStarParticle();
    return finishScreen();
}

void ForestScene::createParticle() {
    createGlow(0);
}
void ForestScene::createParticle2() {
    createGlow(1);
}
void ForestScene::createParticle3() {
    createGlow(2);
}

void ForestScene::createGlow(int i) {
    glow[i] = lunetta::createPotionGlow(pouringPotion[i], {0.062239f * w, 0.108958f * h},
                                        kPotions[i].glow, 0.05f, 0.07f);
}

void ForestScene::createStarParticle() {
    starBurst = lunetta::createStarBurst(
        this,
        {"Lunetta png/Dresses/cloth_stars.plist", {0.59974f * w, 0.561719f * h}, 1, 2, 1, 1, 100});
}

// ---- touch down -----------------------------------------------------------------------------

void ForestScene::onTouchesBegan(const TouchSet& touches) {
    const Point p = touches.front()->location();
    Audio& audio = Audio::instance();
    if (nextButton->isVisible() && nextButton->boundingBox().containsPoint(p)) {
        audio.playEffect("sounds/click.mp3");
        lunetta::completeStation(1);
        lunetta::changeScreen(LevelSelection::scene());
    }
    for (int i = 0; i < 3; ++i) {
        if (!potionenabled[i] || !potionIcon[i]->boundingBox().containsPoint(p)) continue;
        hintHand->setVisible(false);
        audio.playEffect("sounds/btn_click.wav");
        potionmoving[i] = true;
    }
    if (combenabled && hairBrush->boundingBox().containsPoint(p)) {
        audio.playEffect("sounds/btn_click.wav");
        hairBrush->setRotation(10);
        combmoving = true;
    }
    if (petcombenabled && petBrushButton->boundingBox().containsPoint(p)) {
        audio.playEffect("sounds/btn_click.wav");
        hintHand->setVisible(false);
        petBrushButton->setRotation(10);
        petcombmoving = true;
    }
    for (int n : kBeeTapOrder) {
        Sprite* b = bee[n - 1];
        if (!beeactive[n - 1] || !b->boundingBox().containsPoint(p)) continue;
        audio.playEffect("sounds/lice.wav");
        b->setTag(1);
        ++removedcount;
        beeactive[n - 1] = false;
        b->stopAllActions();
        // It tumbles out at the bottom.
        b->runAction(RepeatForever::create(RotateBy::create(0.2, kBees[n - 1].tumble)));
        b->runAction(MoveTo::create(0.8, {b->position().x, -111}));
    }
    for (int i = 0; i < 4; ++i) {
        Sprite* b = bush[i];
        if (!bushactive[i] || !b->boundingBox().containsPoint(p)) continue;
        ++removedcount;
        hintHand->setVisible(false);
        audio.playEffect(kBushes[i].sound);
        bushactive[i] = false;
        b->stopAllActions();
        b->runAction(RotateTo::create(0.3, kBushes[i].fall));
        b->runAction(MoveTo::create(0.8, {b->position().x, -111}));
    }
}

// ---- touch move -----------------------------------------------------------------------------

void ForestScene::onTouchesMoved(const TouchSet& touches) {
    const Point p = touches.front()->location();
    for (int i : kPotionDragOrder) {
        if (!potionmoving[i]) continue;
        potionIcon[i]->setPosition(p);
        pouringPotion[i]->setPosition(p);
        if (potionIcon[i]->boundingBox().intersectsRect(dropTarget->boundingBox())) pour(i);
    }
    if (combmoving) {
        hairBrush->setPosition(p);
        if (hairBrush->boundingBox().intersectsRect(princessHair->boundingBox()) &&
            brushing(princessHair))
            princessDone();
    }
    if (petcombmoving) {
        petBrushButton->setPosition(p);
        if (petBrushButton->boundingBox().intersectsRect(boxInScene(petHair)) && brushing(petHair))
            petBrushed();
    }
}

// One stroke; the bar comes in, empty, with the first stroke of each hair.
bool ForestScene::brushing(Node* hair) {
    if (gauge.slideIn({0.9f * w, 0.6f * h}, 1)) gauge.bar->setPercentage(0);
    return gauge.brush(hair);
}

void ForestScene::princessDone() {
    gauge.bar->setPercentage(100);
    gauge.slideOut({1.2f * w, 0.6f * h}, 0.5, true);
    combenabled = false;
    combmoving = false;
    starBurst->reset();
    Audio::instance().playEffect("sounds/sparkle.wav");
    // The timer draws through its sprite, so both fade.
    tears->setOpacity(0);
    tears->sprite()->setOpacity(0);
    eyelids->setVisible(false);
    // The pet and its tray come in one after another; the princess and the brush leave.
    pet->runAction(slideAfter(1.5, {0.463021f * w, 0.376368f * h}, 0.5));
    tray->runAction(slideAfter(2, {0.076302f * w, 0.472071f * h}, 0.5));
    petBrushButton->runAction(slideAfter(2.5, {kTrayX * w, 0.683985f * h}, 0.5));
    potionIcon[0]->runAction(slideAfter(3, {kTrayX * w, kPotions[0].trayY * h}, 0.5));
    potionIcon[1]->runAction(slideAfter(3.5, {kTrayX * w, kPotions[1].trayY * h}, 0.5));
    potionIcon[2]->runAction(
        Sequence::create({slideAfter(4, {kTrayX * w, kPotions[2].trayY * h}, 0.5),
                          CallFunc::create(this, &ForestScene::handstart)}));
    princess->runAction(slideAfter(1, {1.461979f * w, princess->position().y}, 0.5));
    hairBrush->runAction(slideAfter(0.5, {1.2f * w, hairBrush->position().y}, 0.5));
}

void ForestScene::petBrushed() {
    gauge.bar->setPercentage(100);
    gauge.slideOut({1.2f * w, 0.6f * h}, 1, false);  // not parked: it does not come back
    petcombenabled = false;
    petcombmoving = false;
    starBurst->reset();
    Audio::instance().playEffect("sounds/sparkle.wav");
    for (bool& e : potionenabled)
        e = true;
    ++petstepcount;
    petBrushButton->runAction(EaseBackInOut::create(MoveTo::create(1, {kTrayX * w, 0.68398f * h})));
}

void ForestScene::pour(int i) {
    const Potion& k = kPotions[i];
    lunetta::PourPlan plan;
    plan.home = {kTrayX * w, k.trayY * h};
    plan.over = {0.480469f * w, 0.664062f * h};
    plan.approachDelay = k.approachDelay;
    plan.capFlight = k.capFlight;
    plan.w = w;
    plan.h = h;
    potionmoving[i] = false;
    for (bool& e : potionenabled)
        e = false;  // one pour at a time
    lunetta::pourPotion(this, potionIcon[i], pouringPotion[i], cap[i], plan,
                        CallFunc::create(this, k.glowStart), CallFunc::create(this, k.glowEnd),
                        CallFunc::create(this, k.poured));
    // The potion's look fades in over the others.
    for (int l = 0; l < 3; ++l) {
        Sprite* look = petLook[l];
        if (l == i && look->opacity() != 255)
            look->runAction(Sequence::create({DelayTime::create(3), FadeIn::create(2.5)}));
        else if (l != i && look->opacity() == 255)
            look->runAction(Sequence::create({DelayTime::create(3), FadeOut::create(2.5)}));
    }
}

// ---- touch up -------------------------------------------------------------------------------

void ForestScene::onTouchesEnded(const TouchSet&) {
    bool beesGone = true;
    for (Sprite* b : bee)
        beesGone = beesGone && b->tag() == 1;
    if (beesGone) Audio::instance().stopAllEffects();
    if (removedcount == 8) {
        removedcount = 0;
        hairBrush->runAction(EaseBackInOut::create(MoveTo::create(1, {0.8f * w, 0.75f * h})));
        combenabled = true;
    }
    combmoving = false;
    petcombmoving = false;
    hairBrush->setRotation(0);  // it stays where it was let go
    if (petcombenabled) {
        petBrushButton->setRotation(0);
        petcombenabled = false;
        petcombmoving = false;
        petBrushButton->runAction(
            Sequence::create({EaseBackIn::create(MoveTo::create(0.5, {kTrayX * w, 0.683985f * h})),
                              CallFunc::create(this, &ForestScene::petcomb)}));
    }
    for (int i = 0; i < 3; ++i) {
        if (!potionenabled[i]) continue;
        potionenabled[i] = false;
        potionmoving[i] = false;
        potionIcon[i]->runAction(Sequence::create(
            {EaseBackIn::create(MoveTo::create(0.5, {kTrayX * w, kPotions[i].releaseY * h})),
             CallFunc::create(this, kPotions[i].returned)}));
    }
    if (petstepcount >= 2) {
        petstepcount = 0;
        nextButton->setVisible(true);
    }
}

// ---- call-backs -----------------------------------------------------------------------------

void ForestScene::beestart1() {
    startWings(0);
}
void ForestScene::beestart2() {
    startWings(1);
}
void ForestScene::beestart3() {
    startWings(2);
}
void ForestScene::beestart4() {
    startWings(3);
}
void ForestScene::beestop1() {
    stopWings(0);
}
void ForestScene::beestop2() {
    stopWings(1);
}
void ForestScene::beestop3() {
    stopWings(2);
}
void ForestScene::beestop4() {
    stopWings(3);
}

void ForestScene::startWings(int i) {
    Action* flap = RepeatForever::create(Animation("bee%d.png", 2, 0.1f));
    flap->setTag(1);
    bee[i]->runAction(flap);
}

void ForestScene::stopWings(int i) {
    bee[i]->stopActionByTag(1);
}

void ForestScene::particlestart() {
    startGlow(0);
}
void ForestScene::particlestart2() {
    startGlow(1);
}
void ForestScene::particlestart3() {
    startGlow(2);
}
void ForestScene::particleend() {
    endGlow(0);
}
void ForestScene::particleend2() {
    endGlow(1);
}
void ForestScene::particleend3() {
    endGlow(2);
}

void ForestScene::startGlow(int i) {
    lunetta::startGlow(glow[i]);
}

void ForestScene::endGlow(int i) {
    lunetta::endGlow(glow[i]);
}

void ForestScene::potionagain1() {
    potionAgain(0);
}
void ForestScene::potionagain2() {
    potionAgain(1);
}
void ForestScene::potionagain3() {
    potionAgain(2);
}

void ForestScene::potionAgain(int i) {
    ++petstepcount;
    starBurst->reset();
    Audio::instance().playEffect("sounds/sparkle.wav");
    for (bool& e : potionenabled)
        e = true;
    pouringPotion[i]->setVisible(false);
    // Its opacity stays 0: a potion shows its cap on the first pour only.
    cap[i]->setPosition(0.06849f * w, 0.115625f * h);
    potionIcon[i]->setVisible(true);
}

void ForestScene::setpotionagain1() {
    potionenabled[0] = true;
}
void ForestScene::setpotionagain2() {
    potionenabled[1] = true;
}
void ForestScene::setpotionagain3() {
    potionenabled[2] = true;
}

void ForestScene::handstart() {
    petcombenabled = true;
    lunetta::loopHintHand(hintHand, {0.225261f * w, 0.582031f * h}, {0.199219f * w, 0.639649f * h});
}

void ForestScene::petcomb() {
    petcombenabled = true;
}

// ---- back key -------------------------------------------------------------------------------

void ForestScene::onBackKey() {
    lunetta::changeScreen(LevelSelection::scene());
}
