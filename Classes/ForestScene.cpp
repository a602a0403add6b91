/*
 * Runs a rescue played in two halves: four bees and four bushes are tapped away and the princess's
 * hair is brushed, then a pet slides in to be brushed and given potions. A touch down only marks
 * what is held, moves drag it and test for contact, and a lift sends things home and checks the
 * counters. Progress lives in flags and two counters, removedcount and petstepcount, which the
 * lift reads to bring the next thing in. Timed actions report back through argument-free
 * call-backs that reopen what a step has closed. The node table, the glows and the star burst must
 * therefore all exist before the first touch.
 */
#include "ForestScene.h"

#include <string_view>

#include "LevelSelection.h"
#include "Motion.h"
#include "Progress.h"
#include "ScreenAssets.h"
#include "TouchChecks.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"

using namespace eng;
using lunetta::inWindow;

namespace {
using Callback = void (ForestScene::*)();
using lunetta::Shape;
using lunetta::Units;

constexpr const char* kButtonClick = "sounds/btn_click.wav";

// A bee flies out to its far point and back, resting at each end; it faces
// the way it flies.
struct BeeFlight {
    double wait;  // before it sets off
    // Seconds for the flight out, the rest at the far point, the flight home and the rest there.
    // Bee 1 flies 2 s, rests 1.5 s, flies back for 2 s and rests 0.5 s.
    double out, rest, back, restHome;
    float tumble;  // degrees a tapped bee turns every 0.2 s
    // Run by the patrol to set the wings beating and to rest them. They are member pointers
    // without arguments, so each bee needs its own pair.
    Callback start, stop;
};
// clang-format off
const BeeFlight kBees[4] = {
    {0.5, 2, 1.5, 2, 0.5, 120, &ForestScene::beestart1, &ForestScene::beestop1},
    {0.8, 1.5, 1, 1.8, 0.5, -120, &ForestScene::beestart2, &ForestScene::beestop2},
    {0.7, 1.3, 1.7, 1.4, 0.6, 120, &ForestScene::beestart3, &ForestScene::beestop3},
    {0.4, 1.1, 0.5, 1.2, 0.3, -120, &ForestScene::beestart4, &ForestScene::beestop4},
};
// clang-format on

struct Bush {
    double wait;  // the wiggle: wait, tilt and back, pause
    // Degrees, to one side only: the wiggle goes from 0 to tilt and back. Bush 1 takes 0.5 + 0.2 +
    // 0.2 + 1 = 1.9 s a round and bush 2 takes 2.4 s, so they do not sway in step.
    float tilt;
    double pause;
    const char* sound;  // when tapped away
    float fall;         // the angle it falls over to
};
// clang-format off
const Bush kBushes[4] = {
    {0.5, 2, 1, "sounds/tweezer.wav", 50},
    {0.8, -2, 1.2, "sounds/tweezer.wav", -50},
    {0.8, -2, 1.2, "sounds/btn_click.wav", -50},
    {0.5, 2, 1, "sounds/btn_click.wav", -50},
};
// clang-format on

struct Potion {
    double approachDelay, capFlight;
    // The first three are handed to the pour. The last is run by a lift instead, when an icon that
    // was not poured has slid back to the tray.
    Callback glowStart, glowEnd, poured, returned;
};
// clang-format off
const Potion kPotions[3] = {
    {1, 1, &ForestScene::particlestart, &ForestScene::particleend, &ForestScene::potionagain1, &ForestScene::setpotionagain1},
    {0.3, 0.3, &ForestScene::particlestart2, &ForestScene::particleend2, &ForestScene::potionagain2, &ForestScene::setpotionagain2},
    {0.3, 0.3, &ForestScene::particlestart3, &ForestScene::particleend3, &ForestScene::potionagain3, &ForestScene::setpotionagain3},
};
// clang-format on
// The glows: green, pink and red.
constexpr lunetta::Emission kGlowLooks[3] = {
    lunetta::potionGlow({0, 204, 0}),
    lunetta::potionGlow({255, 51, 255}),
    lunetta::potionGlow({255, 51, 51}),
};
// A released potion 3 returns a hair below its tray place; the others to it.
constexpr float kPotion3ReleaseY = 0.24062f;
// Potions are dragged in this order on a move.
constexpr int kPotionDragOrder[3] = {0, 2, 1};
}  // namespace

// Rows at the same z draw in table order, so the bees pass in front of the bushes, and a parent's
// row stands before its children's. Positions are fractions of the window: the pet waits at x
// -1.463021, far off the left edge, and its `to` is 0.463021. Indexes count from 1 while the
// member arrays count from 0, so bee[0] is the row with index 1. The table is static, so the
// returned span stays valid after the call.
std::span<const lunetta::NodeRow> ForestScene::layout() {
    using lunetta::into;
    // `to`: where a bee flies out to, where the hint hand points, where the pet,
    // its tray, the tools in it and the hair brush slide in, where the princess
    // leaves to, and where a pouring bottle (made in the tray) tips over the pet.
    // clang-format off
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "background", .into = into<&ForestScene::background>, .image = "Lunetta png/forest scene/bg.png", .at = {0.5f, 0.5f}},
        {.name = "princess", .into = into<&ForestScene::princess>, .image = "Lunetta png/forest scene/princess.png", .at = {0.5f, 0.5f}, .to = {1.461979f, 0.5f}},
        {.name = "tears", .into = into<&ForestScene::tears>, .shape = Shape::Bar, .image = "Lunetta png/forest scene/Forest priencess tears.png", .at = {0.482552f, 0.791992f}, .midpoint = {0, 1}, .barRate = {0, 1}},
        {.name = "eyelids", .into = into<&ForestScene::eyelids>, .image = "Lunetta png/forest scene/forest priencess eye lids.png", .at = {0.489583f, 0.814648f}, .opacity = 0},
        {.name = "princessHair", .into = into<&ForestScene::princessHair>, .image = "Lunetta png/forest scene/Forest-priencess-rough-hairs.png", .at = {0.473958f, 0.80293f}},
        {.name = "bush", .index = 1, .into = into<&ForestScene::bush>, .image = "Lunetta png/forest scene/Bush-1.png", .at = {0.574219f, 0.409375f}},
        {.name = "bush", .index = 2, .into = into<&ForestScene::bush>, .image = "Lunetta png/forest scene/bush-2.png", .at = {0.388021f, 0.20625f}},
        {.name = "bush", .index = 3, .into = into<&ForestScene::bush>, .image = "Lunetta png/forest scene/Bush-1.png", .at = {0.596354f, 0.67207f}},
        {.name = "bush", .index = 4, .into = into<&ForestScene::bush>, .image = "Lunetta png/forest scene/bush-2.png", .at = {0.402344f, 0.606641f}},
        {.name = "bee", .index = 2, .into = into<&ForestScene::bee>, .shape = Shape::Frame, .atlas = "Lunetta png/forest scene/bee.plist", .image = "bee1.png", .at = {0.457031f, 0.886223f}, .to = {0.147135f, 0.346875f}, .flipX = true},
        {.name = "bee", .index = 1, .into = into<&ForestScene::bee>, .shape = Shape::Frame, .atlas = "Lunetta png/forest scene/bee.plist", .image = "bee1.png", .at = {0.148438f, 0.739453f}, .to = {0.78125f, 0.36347f}},
        {.name = "bee", .index = 4, .into = into<&ForestScene::bee>, .shape = Shape::Frame, .atlas = "Lunetta png/forest scene/bee.plist", .image = "bee1.png", .at = {0.888021f, 0.689934f}, .to = {0.089844f, 0.448723f}, .flipX = true},
        {.name = "bee", .index = 3, .into = into<&ForestScene::bee>, .shape = Shape::Frame, .atlas = "Lunetta png/forest scene/bee.plist", .image = "bee1.png", .at = {0.1875f, 0.160351f}, .to = {0.858073f, 0.840039f}},
        {.name = "hairBrush", .into = into<&ForestScene::hairBrush>, .image = "Lunetta png/forest scene/Hair Brush.png", .at = {1.2f, 0.75293f}, .to = {0.8f, 0.75f}, .scale = 0.6f},
        {.name = "pet", .into = into<&ForestScene::pet>, .image = "Lunetta png/forest scene/pet in forest scene/pet.png", .at = {-1.463021f, 0.376368f}, .to = {0.463021f, 0.376368f}},
        {.name = "petHair", .into = into<&ForestScene::petHair>, .image = "Lunetta png/forest scene/pet in forest scene/rough hairs.png", .parent = "pet", .at = {0.159635f, 0.35293f}},
        {.name = "petSmile", .into = into<&ForestScene::petSmile>, .image = "Lunetta png/forest scene/pet in forest scene/smile.png", .parent = "pet", .at = {0.185677f, 0.283594f}, .opacity = 0},
        {.name = "petLashes", .into = into<&ForestScene::petLashes>, .image = "Lunetta png/forest scene/pet in forest scene/eye lashes of a pet.png", .parent = "pet", .at = {0.176563f, 0.35293f}, .opacity = 0},
        {.name = "petLook", .index = 1, .into = into<&ForestScene::petLook>, .image = "Lunetta png/forest scene/pet in forest scene/2.png", .parent = "pet", .at = {0.311979f, 0.398829f}, .opacity = 0},
        {.name = "petLook", .index = 2, .into = into<&ForestScene::petLook>, .image = "Lunetta png/forest scene/pet in forest scene/3.png", .parent = "pet", .at = {0.311979f, 0.398829f}, .opacity = 0},
        {.name = "petLook", .index = 3, .into = into<&ForestScene::petLook>, .image = "Lunetta png/forest scene/pet in forest scene/4.png", .parent = "pet", .at = {0.311979f, 0.398829f}, .opacity = 0},
        {.name = "tray", .into = into<&ForestScene::tray>, .image = "Lunetta png/forest scene/pet in forest scene/grid/Grid.png", .at = {-1.076302f, 0.472071f}, .to = {0.076302f, 0.472071f}},
        {.name = "petBrushButton", .into = into<&ForestScene::petBrushButton>, .image = "Lunetta png/forest scene/pet in forest scene/grid/Hair brush button.png", .at = {-1.061979f, 0.683985f}, .to = {0.061979f, 0.683985f}},
        {.name = "potionIcon", .index = 1, .into = into<&ForestScene::potionIcon>, .image = "Lunetta png/forest scene/pet in forest scene/grid/potion 1 button 2.png", .at = {-1.061979f, 0.539454f}, .to = {0.061979f, 0.539454f}},
        {.name = "potionIcon", .index = 2, .into = into<&ForestScene::potionIcon>, .image = "Lunetta png/forest scene/pet in forest scene/grid/Potion 2 button 2.png", .at = {-1.061979f, 0.386133f}, .to = {0.061979f, 0.386133f}},
        {.name = "potionIcon", .index = 3, .into = into<&ForestScene::potionIcon>, .image = "Lunetta png/forest scene/pet in forest scene/grid/Potion3 button 2.png", .at = {-1.061979f, 0.240625f}, .to = {0.061979f, 0.240625f}},
        {.name = "pouringPotion", .index = 1, .into = into<&ForestScene::pouringPotion>, .image = "Lunetta png/forest scene/pet in forest scene/grid/potion 1 button.png", .at = {0.061979f, 0.539454f}, .to = {0.480469f, 0.664062f}, .visible = false},
        {.name = "cap", .index = 1, .into = into<&ForestScene::cap>, .image = "Lunetta png/forest scene/pet in forest scene/grid/cap.png", .parent = "pouringPotion", .parentIndex = 1, .at = {0.06849f, 0.115625f}},
        {.name = "pouringPotion", .index = 2, .into = into<&ForestScene::pouringPotion>, .image = "Lunetta png/forest scene/pet in forest scene/grid/Potion 2 button.png", .at = {0.061979f, 0.386133f}, .to = {0.480469f, 0.664062f}, .visible = false},
        {.name = "pouringPotion", .index = 3, .into = into<&ForestScene::pouringPotion>, .image = "Lunetta png/forest scene/pet in forest scene/grid/Potion3 button.png", .at = {0.061979f, 0.240625f}, .to = {0.480469f, 0.664062f}, .visible = false},
        {.name = "cap", .index = 2, .into = into<&ForestScene::cap>, .image = "Lunetta png/forest scene/pet in forest scene/grid/cap.png", .parent = "pouringPotion", .parentIndex = 2, .at = {0.06849f, 0.115625f}},
        {.name = "cap", .index = 3, .into = into<&ForestScene::cap>, .image = "Lunetta png/forest scene/pet in forest scene/grid/cap.png", .parent = "pouringPotion", .parentIndex = 3, .at = {0.06849f, 0.115625f}},
        {.name = "dropTarget", .into = into<&ForestScene::dropTarget>, .image = "Lunetta png/forest scene/pet in forest scene/grid/cap.png", .at = {0.417448f, 0.644922f}, .visible = false},
        {.name = "hintHand", .into = into<&ForestScene::hintHand>, .image = "Lunetta png/hand.png", .at = {0.464844f, 0.168945f}, .to = {0.502605f, 0.144531f}, .z = 15},
        {.name = "nextButton", .into = into<&ForestScene::nextButton>, .image = "spa/grid/next.png", .at = {1, 0}, .own = {-0.325f, 0}, .offset = {-50, 800}, .z = 10, .visible = false},
    };
    // clang-format on
    return kLayout;
}

ForestScene::ForestScene() = default;
ForestScene::~ForestScene() = default;

// Returns false with nothing built if the base screen cannot start. Otherwise the order matters:
// the tool and the glows look up nodes by name, so they come after the table.
bool ForestScene::init() {
    if (!beginScreen()) return false;
    // The buzz loops until the last bee is gone.
    Audio::instance().playEffect("sounds/bee.mp3", true);

    // The brush's bar waits off screen. Made before the table: its cover (z 15)
    // draws over every node but the hint hand, which comes later at the same z.
    gauge = lunetta::BarGauge::create(this, w, h);
    nodes = lunetta::Layout(this, layout(), w, h);
    // Not ready while the brush is still off screen with the tray; handstart puts it in play.
    petBrush = lunetta::Tool(nodes, {.node = "petBrushButton", .landed = true, .ready = false});

    // The tears run down once; the eyes blink.
    tears->runAction(lunetta::after(1, ProgressTo::create(3, 100)));
    // The lids start at opacity 0 in the table, so they show only for the blink: 4 s of waiting,
    // then 0.1 s in and 0.1 s out.
    eyelids->runAction(
        lunetta::forever({DelayTime::create(4), FadeIn::create(0.1), FadeOut::create(0.1)}));
    for (int i = 0; i < 4; ++i) {
        const Bush& b = kBushes[i];
        bush[i]->runAction(
            lunetta::forever({DelayTime::create(b.wait), RotateTo::create(0.2, b.tilt),
                              RotateTo::create(0.2, 0), DelayTime::create(b.pause)}));
    }
    for (int i = 0; i < 4; ++i) {
        const BeeFlight& f = kBees[i];
        // The table's flip gives the direction of the outward flight, and the way home uses the
        // opposite. Bee 2 goes from x 0.457 to 0.147, leftwards, and is flipped in the table; bee
        // 1 goes from 0.148 to 0.781 and is not. A changed far point may need its flipX changed
        // too.
        const bool flipped = bee[i]->isFlippedX();
        const lunetta::Patrol round{f.wait,   nodes.to("bee", i + 1), f.out,  f.rest,
                                    !flipped, bee[i]->position(),     f.back, f.restHome,
                                    flipped};
        bee[i]->runAction(lunetta::patrol(round, this, f.start, f.stop));
    }
    for (int i = 0; i < 4; ++i)
        beeactive[i] = bushactive[i] = true;
    // The pet smiles and blinks while it waits off screen and after.
    petSmile->runAction(lunetta::forever(
        {DelayTime::create(4), FadeIn::create(0.1), DelayTime::create(2), FadeOut::create(0.1)}));
    // A round lasts 4.2 s against the smile's 6.2 s, so blinks fall at changing moments of the
    // smile.
    petLashes->runAction(
        lunetta::forever({DelayTime::create(4), FadeIn::create(0.1), FadeOut::create(0.1)}));
    lunetta::loopHintHand(hintHand, hintHand->position(), nodes.to("hintHand"));
    // The pulse starts now although the button is hidden; a lift later only has to make it
    // visible.
    lunetta::pulseForever(nextButton);

    removedcount = 0;
    createParticle();
    createParticle2();
    createParticle3();
    petstepcount = 0;
    createStarParticle();
    cancelIsRelease = true;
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

// Adds the glow of potion i, counted from 0, to the bottle of that number. The row names the
// bottle, so the main table must have been built first.
void ForestScene::createGlow(int i) {
    constexpr auto kGlow = lunetta::into<&ForestScene::glow>;
    static constexpr lunetta::NodeRow kGlows[] = {
        lunetta::potionGlowRow(kGlow, "pouringPotion", 1, &kGlowLooks[0], 0.07f, 1),
        lunetta::potionGlowRow(kGlow, "pouringPotion", 2, &kGlowLooks[1], 0.07f, 2),
        lunetta::potionGlowRow(kGlow, "pouringPotion", 3, &kGlowLooks[2], 0.07f, 3),
    };
    // A span of one row, so each call makes one glow: with i = 1 it holds the pink glow of bottle
    // 2 alone.
    nodes.add(std::span(kGlows).subspan(static_cast<std::size_t>(i), 1));
}

// One burst is made here and used again by princessDone, petBrushed and potionAgain.
void ForestScene::createStarParticle() {
    nodes.add(lunetta::kRescueStarBurst<&ForestScene::starBurst>);
}

// ---- touch down -----------------------------------------------------------------------------

void ForestScene::onTouchesBegan(const TouchSet& touches) {
    // Bees are tested for taps in another order than the one they are made in.
    using Check = lunetta::TouchCheck<ForestScene>;
    // clang-format off
    static constexpr Check kDown[] = {
        {"next button", &ForestScene::nextTapped, &ForestScene::toMap},
        {"potion 1", &ForestScene::potionTouched, &ForestScene::takePotion, 0},
        {"potion 2", &ForestScene::potionTouched, &ForestScene::takePotion, 1},
        {"potion 3", &ForestScene::potionTouched, &ForestScene::takePotion, 2},
        {"hair brush", &ForestScene::hairBrushTapped, &ForestScene::takeHairBrush},
        {"pet brush", &ForestScene::petBrushTapped, &ForestScene::takePetBrush},
        {"bee 1", &ForestScene::beeTapped, &ForestScene::swat, 0},
        {"bee 4", &ForestScene::beeTapped, &ForestScene::swat, 3},
        {"bee 3", &ForestScene::beeTapped, &ForestScene::swat, 2},
        {"bee 2", &ForestScene::beeTapped, &ForestScene::swat, 1},
        {"bush 1", &ForestScene::bushTapped, &ForestScene::clearBush, 0},
        {"bush 2", &ForestScene::bushTapped, &ForestScene::clearBush, 1},
        {"bush 3", &ForestScene::bushTapped, &ForestScene::clearBush, 2},
        {"bush 4", &ForestScene::bushTapped, &ForestScene::clearBush, 3},
    };
    // clang-format on
    lunetta::runChecks(*this, kDown, touches.front()->location());
}

// The tests and their handlers share one signature so that the touch table can hold them all. The
// int is the table row's last value, an array index, and is left unnamed where there is only one
// such node.
bool ForestScene::nextTapped(Point p, int) {
    return lunetta::tapped(nextButton, p, "sounds/click.mp3");
}

// The station is recorded before the screen changes. This is the only way out of the room that
// records it.
void ForestScene::toMap(Point, int) {
    lunetta::completeStation(1);
    lunetta::changeScreen(lunetta::ScreenId::Map);
}

// An icon hides while it pours: its flag, not whether it shows, says it can be taken.
bool ForestScene::potionTouched(Point p, int i) {
    // This test takes no sound, unlike the other taps, so takePotion plays the click itself.
    return potionenabled[i] && lunetta::hit(potionIcon[i], p);
}

// Only marks the potion as held. The icon stays put until the next move, which centres it on the
// finger.
void ForestScene::takePotion(Point, int i) {
    hintHand->setVisible(false);
    Audio::instance().playEffect(kButtonClick);
    potionmoving[i] = true;
}

// The flag is up only from the lift that follows the last bee or bush until the princess's hair is
// done.
bool ForestScene::hairBrushTapped(Point p, int) {
    return combenabled && lunetta::tapped(hairBrush, p, kButtonClick);
}

// The tilt shows that the brush is held; the next lift sets it back to 0.
void ForestScene::takeHairBrush(Point, int) {
    hairBrush->setRotation(10);
    combmoving = true;
}

// Until a lift sends it home, the pet brush can be taken again while held.
bool ForestScene::petBrushTapped(Point p, int) {
    return !petBrush.away() && lunetta::tapped(petBrushButton, p, kButtonClick);
}

void ForestScene::takePetBrush(Point, int) {
    hintHand->setVisible(false);
    petBrush.take();
    petBrushButton->setRotation(10);
    petBrush.grip();
}

// The flag is tested first, so a bee already tumbling out is neither counted nor heard a second
// time.
bool ForestScene::beeTapped(Point p, int i) {
    return beeactive[i] && lunetta::tapped(bee[i], p, "sounds/lice.wav");
}

// Counts towards the eight removals that bring in the hair brush. The flag goes down at once,
// while the bee is still on screen, and the lift reads the same flags to decide when the buzz
// ends.
void ForestScene::swat(Point, int i) {
    bee[i]->setTag(1);
    ++removedcount;
    beeactive[i] = false;
    lunetta::tumbleOut(bee[i], kBees[i].tumble);
}

bool ForestScene::bushTapped(Point p, int i) {
    return bushactive[i] && lunetta::tapped(bush[i], p, kBushes[i].sound);
}

// Counts like a bee, but also hides the hint hand. The endless wiggle has to be stopped first, or
// it would keep turning the bush against the fall. The two new actions run side by side: it tips
// over in 0.3 s while it drops for 0.8 s, straight down to below the bottom edge.
void ForestScene::clearBush(Point, int i) {
    Sprite* b = bush[i];
    ++removedcount;
    hintHand->setVisible(false);
    bushactive[i] = false;
    b->stopAllActions();
    b->runAction(RotateTo::create(0.3, kBushes[i].fall));
    b->runAction(MoveTo::create(0.8, {b->position().x, -111}));
}

// ---- touch move -----------------------------------------------------------------------------

void ForestScene::onTouchesMoved(const TouchSet& touches) {
    // Only the first touch of the set drags; other fingers are ignored.
    const Point p = touches.front()->location();
    for (int i : kPotionDragOrder) {
        if (!potionmoving[i]) continue;
        potionIcon[i]->setPosition(p);
        // The hidden bottle is dragged along with its icon, so it is already in the same place
        // when the pour begins.
        pouringPotion[i]->setPosition(p);
        // The pour starts as soon as the boxes overlap, without waiting for a lift. The target is
        // an invisible sprite used only for its box.
        if (potionIcon[i]->boundingBox().intersectsRect(dropTarget->boundingBox())) pour(i);
    }
    if (combmoving) {
        hairBrush->setPosition(p);
        // The overlap is tested first, so only moves over the hair count as strokes.
        if (hairBrush->boundingBox().intersectsRect(princessHair->boundingBox()) &&
            brushing(princessHair))
            princessDone();
    }
    if (petBrush.held()) {
        petBrush.follow(p);
        // The hair is a child of the pet, so its own box is in the pet's coordinates. It has to be
        // brought into the scene's before it can be compared with the brush's box.
        if (petBrushButton->boundingBox().intersectsRect(lunetta::boxInGrandparent(petHair)) &&
            brushing(petHair))
            petBrushed();
    }
}

// One stroke; the bar comes in, empty, with the first stroke of each hair.
bool ForestScene::brushing(Node* hair) {
    // The reset matters for the second hair: princessDone leaves the bar at 100, and without it
    // the pet's brushing would start with a full bar.
    if (gauge.slideIn(inWindow(kGaugeShown, w, h), 1)) gauge.bar->setPercentage(0);
    return gauge.brush(hair);
}

// Ends the first half. Both brush flags go down here, in the middle of a drag, so the remaining
// moves of the same touch cannot finish the hair a second time.
void ForestScene::princessDone() {
    gauge.bar->setPercentage(100);
    // Parked this time, since the pet's brushing brings the bar in again.
    gauge.slideOut(gauge.home(), 0.5, true);
    combenabled = false;
    combmoving = false;
    lunetta::sparkle(starBurst);
    tears->setOpacity(0);
    // Hidden rather than faded: the blink loop goes on setting the opacity, so a 0 written here
    // would be undone at the next blink. Nothing animates the opacity of the tears, so 0 is enough
    // for them.
    eyelids->setVisible(false);
    // The pet and its tray come in one after another; the princess and the brush leave.
    using lunetta::Ease;
    using lunetta::slideAfter;
    // The delays all count from now and each slide takes 0.5 s: the hair brush leaves at 0.5 s,
    // the princess at 1 s, and the last potion icon arrives at 4 + 0.5 = 4.5 s. handstart hangs on
    // that last slide, so the pet brush cannot be used before the tray is complete.
    pet->runAction(slideAfter(1.5, nodes.to("pet"), 0.5, Ease::BackInOut));
    tray->runAction(slideAfter(2, nodes.to("tray"), 0.5, Ease::BackInOut));
    petBrushButton->runAction(slideAfter(2.5, nodes.to("petBrushButton"), 0.5, Ease::BackInOut));
    potionIcon[0]->runAction(slideAfter(3, nodes.to("potionIcon", 1), 0.5, Ease::BackInOut));
    potionIcon[1]->runAction(slideAfter(3.5, nodes.to("potionIcon", 2), 0.5, Ease::BackInOut));
    potionIcon[2]->runAction(slideAfter(4, nodes.to("potionIcon", 3), 0.5, Ease::BackInOut,
                                        CallFunc::create(this, &ForestScene::handstart)));
    princess->runAction(slideAfter(1, nodes.to("princess"), 0.5, Ease::BackInOut));
    // The brush leaves at the height it was let go.
    hairBrush->runAction(
        slideAfter(0.5, {nodes.at("hairBrush").x, hairBrush->position().y}, 0.5, Ease::BackInOut));
}

// The potions are opened here for the first time, so the brushing always comes before a pour and
// is the first of the two pet steps the next button waits for.
void ForestScene::petBrushed() {
    gauge.bar->setPercentage(100);
    gauge.slideOut(gauge.home(), 1, false);  // not parked: it does not come back
    petBrush.place();
    lunetta::sparkle(starBurst);
    for (bool& e : potionenabled)
        e = true;
    ++petstepcount;
    // The brush keeps the x of its tray place but rests at a height of its own.
    const Point rest{nodes.to("petBrushButton").x, kPetBrushRestY * h};
    petBrushButton->runAction(lunetta::eased(lunetta::Ease::BackInOut, MoveTo::create(1, rest)));
}

// Starts the pour of potion i and returns at once; the rest happens in timed actions. The held
// flag goes down first, so further moves of the same touch neither drag the icon nor start a
// second pour.
void ForestScene::pour(int i) {
    const Potion& k = kPotions[i];
    const lunetta::PourPlan plan{.home = nodes.to("potionIcon", i + 1),
                                 .over = nodes.to("pouringPotion", i + 1),
                                 .approachDelay = k.approachDelay,
                                 .capFlight = k.capFlight,
                                 .w = w,
                                 .h = h};
    potionmoving[i] = false;
    // This also keeps a lift from sending the icons home during the pour, since the lift skips
    // potions that are not enabled. potionAgain opens them again at the end.
    for (bool& e : potionenabled)
        e = false;  // one pour at a time
    lunetta::pourPotion(this, potionIcon[i], pouringPotion[i], cap[i], plan,
                        CallFunc::create(this, k.glowStart), CallFunc::create(this, k.glowEnd),
                        CallFunc::create(this, k.poured));
    // The potion's look fades in over the others.
    for (int l = 0; l < 3; ++l) {
        // Opacity 255 marks the look she shows now. After potion 1, pouring potion 2 fades look 2
        // in and look 1 out, both 3 s from now and over 2.5 s. Pouring potion 1 again changes
        // nothing, as its look is already full.
        Sprite* look = petLook[l];
        if (l == i && look->opacity() != 255)
            look->runAction(lunetta::after(3, FadeIn::create(2.5)));
        else if (l != i && look->opacity() == 255)
            look->runAction(lunetta::after(3, FadeOut::create(2.5)));
    }
}

// ---- touch up -------------------------------------------------------------------------------

void ForestScene::onTouchesEnded(const TouchSet&) {
    using lunetta::Ease;
    using lunetta::eased;
    // The four bees share one looping buzz, so it may stop only when all their flags are down.
    // From then on every lift stops whatever effects are playing.
    bool beesGone = true;
    for (bool active : beeactive)
        beesGone = beesGone && !active;
    if (beesGone) Audio::instance().stopAllEffects();
    // Four bees and four bushes, in whatever order. The reset makes this run once: a later lift
    // would otherwise slide the brush back in.
    if (removedcount == 8) {
        removedcount = 0;
        hairBrush->runAction(eased(Ease::BackInOut, MoveTo::create(1, nodes.to("hairBrush"))));
        combenabled = true;
    }
    combmoving = false;
    hairBrush->setRotation(0);  // it stays where it was let go
    // In play, held or not, the pet brush goes home at every lift.
    if (!petBrush.away()) petBrush.release();
    // Runs for every enabled potion, held or not: each is closed, glides to its tray place in 0.5
    // s, and is opened by its call-back on arrival. Closing it meanwhile keeps a new drag from
    // fighting the glide.
    for (int i = 0; i < 3; ++i) {
        if (!potionenabled[i]) continue;
        potionenabled[i] = false;
        potionmoving[i] = false;
        Point home = nodes.to("potionIcon", i + 1);
        if (i == 2) home.y = kPotion3ReleaseY * h;
        potionIcon[i]->runAction(Sequence::create({eased(Ease::BackIn, MoveTo::create(0.5, home)),
                                                   CallFunc::create(this, kPotions[i].returned)}));
    }
    // Brushing the pet gives one step and each finished pour another, so the brush and a single
    // potion are enough. The count is read only here: when a pour ends with no finger down, the
    // button appears at the next lift.
    if (petstepcount >= 2) {
        petstepcount = 0;
        nextButton->setVisible(true);
    }
}

// ---- call-backs -----------------------------------------------------------------------------

void ForestScene::beestart1() {
    // The call-backs carry no argument, so these small methods supply the array index: bee 1 is
    // index 0.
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
    lunetta::flapWings(*this, bee[i], "bee%d.png");
}

void ForestScene::stopWings(int i) {
    lunetta::restWings(bee[i]);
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

// The namespace has to be written out here and in endGlow: inside the class the plain name would
// find the method itself.
void ForestScene::startGlow(int i) {
    lunetta::startGlow(glow[i]);
}

void ForestScene::endGlow(int i) {
    lunetta::endGlow(glow[i]);
}

// Call-backs for the end of a pour, one for each potion, passing on its index from 0.
void ForestScene::potionagain1() {
    potionAgain(0);
}
void ForestScene::potionagain2() {
    potionAgain(1);
}
void ForestScene::potionagain3() {
    potionAgain(2);
}

// Puts the tray back in order after a pour: it counts the step, opens all three potions again, and
// swaps the bottle for its icon. pour closed the potions, and until this runs none of them can be
// taken.
void ForestScene::potionAgain(int i) {
    ++petstepcount;
    lunetta::sparkle(starBurst);
    for (bool& e : potionenabled)
        e = true;
    pouringPotion[i]->setVisible(false);
    // Its opacity stays 0: a potion shows its cap on the first pour only.
    cap[i]->setPosition(nodes.at("cap", i + 1));
    potionIcon[i]->setVisible(true);
}

// Call-backs for an icon that has glided home after a lift. Each opens its own potion only, while
// potionAgain opens all three.
void ForestScene::setpotionagain1() {
    potionenabled[0] = true;
}
void ForestScene::setpotionagain2() {
    potionenabled[1] = true;
}
void ForestScene::setpotionagain3() {
    potionenabled[2] = true;
}

// Runs when the last potion icon has arrived. It puts the pet brush in play and points the hint
// hand at it; the hand was hidden when the first bush was cleared.
void ForestScene::handstart() {
    petBrush.backOnTable();
    lunetta::loopHintHand(hintHand, inWindow(kHandAtBrush, w, h), inWindow(kHandTowardBrush, w, h));
}

// ---- back key -------------------------------------------------------------------------------

void ForestScene::onBackKey() {
    // Leaves without recording the station, even if the next button already shows.
    lunetta::changeScreen(lunetta::ScreenId::Map);
}
