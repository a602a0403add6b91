/*
 * Runs the pet's rescue as three steps that can be done in whatever order the player likes. A
 * touch down goes through a table of checks that takes a tool or the strawberries out and grips
 * them, moves drag what is held, and an overlap of bounding boxes triggers feed(), brushed() or
 * pour(). Each step sets its own done flag, and showNextIfDone() shows the next button once all
 * three are 1. A touch up sends home what is still out, and action call-backs make the tray usable
 * again when the flights end.
 */
#include "RockPetScene.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "LevelSelection.h"
#include "Motion.h"
#include "Progress.h"
#include "ScreenAssets.h"
#include "StoneScene.h"
#include "TouchChecks.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"

using namespace eng;
using lunetta::inWindow;

namespace {
using lunetta::Ease;
using lunetta::eased;

constexpr const char* kButtonClick = "sounds/btn_click.wav";

// clang-format off
constexpr lunetta::ToolRow kTools[] = {
    {.node = "hairBrush", .icon = "combIcon"},
    {.node = "potionhandle", .twin = "pouringpotion", .icon = "potionIcon"},
};
// clang-format on

// The pouring potion's glow is red.
constexpr lunetta::Emission kGlowLook = lunetta::potionGlow({255, 51, 51});

// Where the hint hand nods for each step.
struct Hint {
    // Compared by content with the name given to hint(), so the spelling must match there.
    const char* step;
    Point at;
};
// Fractions of the window; the first row is also what hintPlace() falls back on.
constexpr Hint kHints[] = {
    {"strawberries", {0.516927f, 0.214844f}},
    {"comb", {0.613282f, 0.266602f}},
    {"potion", {0.522136f, 0.327149f}},
};

// Strawberry N waits this long at the mouth before it is eaten.
constexpr double kEatWait[4] = {0.5, 0.7, 0.9, 1.1};
}  // namespace

// The table is static because the returned span only points at it. Strawberries are indexed 1 to 4
// here but 0 to 3 in the member array, hence the `i + 1` wherever their places are looked up.
std::span<const lunetta::NodeRow> RockPetScene::layout() {
    using lunetta::into;
    // `to`: where the pouring bottle tips over the pet, and where the
    // strawberries are eaten (at the pet's mouth).
    // clang-format off
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "background", .into = into<&RockPetScene::background>, .image = "Lunetta png/rock scene/bg.png", .at = {0.5f, 0.5f}},
        {.name = "pet", .into = into<&RockPetScene::pet>, .image = "Lunetta png/rock scene/pet.png", .at = {0.558594f, 0.250977f}},
        {.name = "redbody", .into = into<&RockPetScene::redbody>, .image = "Lunetta png/rock scene/red-body.png", .at = {0.558594f, 0.250977f}, .opacity = 0},
        {.name = "pethair", .into = into<&RockPetScene::pethair>, .image = "Lunetta png/rock scene/rough-hairs.png", .at = {0.559896f, 0.266602f}},
        {.name = "mouth", .into = into<&RockPetScene::mouth>, .image = "Lunetta png/rock scene/mouth.png", .at = {0.398438f, 0.286133f}, .opacity = 0},
        {.name = "tray", .into = into<&RockPetScene::tray>, .image = "Lunetta png/rock scene/grid/grid.png", .at = {0.06901f, 0.456055f}},
        {.name = "potionIcon", .image = "Lunetta png/rock scene/grid/Potion3 button 2.png", .at = {0.063802f, 0.293945f}},
        {.name = "potionhandle", .into = into<&RockPetScene::potionhandle>, .image = "Lunetta png/rock scene/grid/Potion3 button 2.png", .at = {0.063802f, 0.293945f}, .visible = false},
        {.name = "pouringpotion", .into = into<&RockPetScene::pouringpotion>, .image = "Lunetta png/rock scene/grid/Potion3 button.png", .at = {0.063802f, 0.293945f}, .to = {0.572396f, 0.345703f}, .visible = false},
        {.name = "cap", .into = into<&RockPetScene::cap>, .image = "Lunetta png/rock scene/grid/cap.png", .parent = "pouringpotion", .at = {0.06849f, 0.115625f}},
        {.name = "hairBrush", .into = into<&RockPetScene::hairBrush>, .image = "Lunetta png/rock scene/Hair Brush.png", .at = {0.097708f, 0.602539f}, .visible = false, .scale = 0.4f},
        {.name = "brushtip", .into = into<&RockPetScene::brushtip>, .image = "Lunetta png/Snow Scene/snow-flair.png", .at = {0.120834f, 0.594141f}, .visible = false, .color = {255, 0, 0}},
        {.name = "combIcon", .image = "Lunetta png/rock scene/grid/2.png", .at = {0.067708f, 0.602539f}},
        {.name = "strawberryIcon", .into = into<&RockPetScene::strawberryIcon>, .image = "Lunetta png/rock scene/grid/1.png", .at = {0.0625f, 0.469727f}},
        {.name = "strawberry", .index = 1, .into = into<&RockPetScene::strawberry>, .image = "Lunetta png/rock scene/s1.png", .at = {0.083333f, 0.450391f}, .to = {0.428386f, 0.266797f}, .opacity = 0},
        {.name = "strawberry", .index = 2, .into = into<&RockPetScene::strawberry>, .image = "Lunetta png/rock scene/s2.png", .at = {0.083333f, 0.450391f}, .to = {0.428386f, 0.266797f}, .opacity = 0},
        {.name = "strawberry", .index = 3, .into = into<&RockPetScene::strawberry>, .image = "Lunetta png/rock scene/s3.png", .at = {0.083333f, 0.450391f}, .to = {0.428386f, 0.266797f}, .opacity = 0},
        {.name = "strawberry", .index = 4, .into = into<&RockPetScene::strawberry>, .image = "Lunetta png/rock scene/s4.png", .at = {0.083333f, 0.450391f}, .to = {0.428386f, 0.266797f}, .opacity = 0},
        {.name = "hintHand", .into = into<&RockPetScene::hintHand>, .image = "Lunetta png/hand.png", .at = {0.52474f, 0.232422f}, .z = 15, .visible = false},
        {.name = "nextButton", .into = into<&RockPetScene::nextButton>, .image = "spa/grid/next.png", .at = {1, 0}, .own = {-0.325f, 0}, .offset = {-50, 800}, .z = 10, .visible = false},
    };
    // clang-format on
    return kLayout;
}

// ParticleSystem.h is included above, so the RefPtr members meet a complete type here.
RockPetScene::RockPetScene() = default;
RockPetScene::~RockPetScene() = default;

bool RockPetScene::init() {
    if (!beginScreen()) return false;
    // Made before the table: the bar's cover (z 15) draws under the hint hand.
    gauge = lunetta::BarGauge::create(this, w, h);
    // Has to precede the rest of the set-up: the tools are looked up in `nodes`, the glow names a
    // bottle from this table as its parent, and the pulse needs `nextButton` filled. Assigning
    // `nodes` later would also drop rows added to it before.
    nodes = lunetta::Layout(this, layout(), w, h);
    // Row i becomes tool i, so kTools must keep the order of PetTool: 0 is Brush, 1 is Potion.
    for (std::size_t i = 0; i < std::size(kTools); ++i)
        tools.all[i] = lunetta::Tool(nodes, kTools[i]);
    createParticle();
    lunetta::pulseForever(nextButton);
    createStarParticle();

    strawberryiconenabled = true;
    strawberrydone = combdone = potiondone = 0;
    cancelIsRelease = true;
    return finishScreen();
}

void RockPetScene::createParticle() {
    static constexpr lunetta::NodeRow kGlow[] = {
        lunetta::potionGlowRow(lunetta::into<&RockPetScene::glow>, "pouringpotion", 0, &kGlowLook,
                               0.05f),
    };
    // The row hangs the glow on "pouringpotion", so it travels with the bottle during a pour.
    nodes.add(kGlow);
}

void RockPetScene::createStarParticle() {
    nodes.add(lunetta::kRescueStarBurst<&RockPetScene::starBurst>);
}

Point RockPetScene::hintPlace(std::string_view step) {
    const Hint* k = std::find_if(std::begin(kHints), std::end(kHints),
                                 [step](const Hint& row) { return row.step == step; });
    if (k != std::end(kHints)) return k->at;
    // A string_view need not end in a null character, so its length is passed along with its data.
    // An unknown step is logged and still gets a usable place.
    eng::logWarning("rock pet: no hint place for %.*s", static_cast<int>(step.size()), step.data());
    return kHints[0].at;
}

void RockPetScene::hint(const char* step) {
    lunetta::pointHintHand(hintHand, inWindow(hintPlace(step), w, h));
}

// ---- touch down -----------------------------------------------------------------------------

void RockPetScene::onTouchesBegan(const TouchSet& touches) {
    // Each tool lies at its icon, so the touch that takes it out also grabs it.
    using Check = lunetta::TouchCheck<RockPetScene, PetTool>;
    // Stands for "no tool" in rows that aren't about one. It lies past the last tool, so their
    // handlers must not index `tools` with it.
    constexpr PetTool kNone = PetTool::Count;
    // clang-format off
    static constexpr Check kDown[] = {
        {"next button", &RockPetScene::nextTapped, &RockPetScene::toMap, kNone},
        {"strawberry icon", &RockPetScene::strawberryIconTapped, &RockPetScene::takeStrawberries, kNone},
        {"strawberries", &RockPetScene::strawberriesTouched, &RockPetScene::gripStrawberries, kNone},
        {"comb icon", &RockPetScene::iconTapped, &RockPetScene::takeFromTray, PetTool::Brush},
        {"brush", &RockPetScene::toolTapped, &RockPetScene::grip, PetTool::Brush},
        {"potion icon", &RockPetScene::iconTapped, &RockPetScene::takeFromTray, PetTool::Potion},
        {"potion", &RockPetScene::toolTapped, &RockPetScene::grip, PetTool::Potion},
    };
    // clang-format on
    lunetta::runChecks(*this, kDown, touches.front()->location());
}

bool RockPetScene::nextTapped(Point p, PetTool) {
    return lunetta::tapped(nextButton, p, "sounds/click.mp3");
}

void RockPetScene::toMap(Point, PetTool) {
    // Progress is recorded before the change of screen is asked for.
    lunetta::completeStation(1);
    lunetta::changeScreen(lunetta::ScreenId::Map);
}

bool RockPetScene::strawberryIconTapped(Point p, PetTool) {
    // The flag is tested first, so a disabled icon never reaches the tap test or its click. It is
    // false from the moment the strawberries are taken until strawberryset(); after feed() nothing
    // sets it again, so the pet is fed once.
    return strawberryiconenabled && lunetta::tapped(strawberryIcon, p, kButtonClick);
}

void RockPetScene::takeStrawberries(Point, PetTool) {
    if (strawberrydone == 0) hint("strawberries");
    strawberriesout = true;
    for (Sprite* s : strawberry)
        s->setOpacity(255);
    strawberryIcon->setVisible(false);
    strawberryiconenabled = false;
}

bool RockPetScene::strawberriesTouched(Point p, PetTool) {
    // Touching one of the four is enough to grip the whole heap.
    return strawberriesout && std::any_of(std::begin(strawberry), std::end(strawberry),
                                          [p](const Sprite* s) { return lunetta::hit(s, p); });
}

void RockPetScene::gripStrawberries(Point, PetTool) {
    Audio::instance().playEffect(kButtonClick);
    strawberriesdragging = true;
}

bool RockPetScene::iconTapped(Point p, PetTool t) {
    // One pair of handlers serves both tools; the table's last column says which.
    return tools[t].onTable() && lunetta::tapped(tools[t].icon(), p, kButtonClick);
}

void RockPetScene::takeFromTray(Point, PetTool t) {
    // The hand helps only until the step has been done once; a tool taken out again later brings
    // no hint.
    if (t == PetTool::Brush && combdone == 0) hint("comb");
    if (t == PetTool::Potion && potiondone == 0) hint("potion");
    tools[t].take();
}

bool RockPetScene::toolTapped(Point p, PetTool t) {
    return tools[t].inHand() && lunetta::tapped(tools[t].node(), p, kButtonClick);
}

// The brush brings its bar.
void RockPetScene::grip(Point, PetTool t) {
    // Only a parked cover slides in, so gripping again while the bar shows leaves it where it is.
    if (t == PetTool::Brush) gauge.slideIn(inWindow(kGaugeShown, w, h), 0.3);
    tools[t].grip();
}

// ---- touch move -----------------------------------------------------------------------------

void RockPetScene::onTouchesMoved(const TouchSet& touches) {
    // Just the first touch of the set drags; other fingers are ignored.
    const Point p = touches.front()->location();
    if (strawberriesdragging) {
        for (Sprite* s : strawberry)  // one heap
            s->setPosition(p);
        // The mouth is transparent until it chews, but its box still serves as the target.
        const Rect lips = mouth->boundingBox();
        if (std::any_of(std::begin(strawberry), std::end(strawberry),
                        [&lips](const Sprite* s) { return s->boundingBox().intersectsRect(lips); }))
            feed();
    }
    if (tools[PetTool::Brush].held()) {
        tools[PetTool::Brush].follow(p);
        // The tip, not the brush's own box, decides what is brushed. With the finger at (500, 300)
        // it sits at (460, 310).
        brushtip->setPosition(p + kTipOffset);
        if (brushtip->boundingBox().intersectsRect(pethair->boundingBox())) {
            hintHand->setVisible(false);
            // Every move event that finds the tip over the hair counts as one stroke, however
            // short the move.
            if (gauge.brush(pethair)) brushed();
        }
    }
    if (tools[PetTool::Potion].held()) {
        tools[PetTool::Potion].follow(p);
        if (potionhandle->boundingBox().intersectsRect(pet->boundingBox())) pour();
    }
}

// The heap reaches the mouth: the pet eats the strawberries one after another, chewing.
void RockPetScene::feed() {
    hintHand->setVisible(false);
    // Cleared before the touch ends, or onTouchesEnded() would send the eaten strawberries back to
    // the tray. Clearing the drag flag also keeps further moves from feeding again.
    strawberriesout = false;
    strawberriesdragging = false;
    Audio::instance().playEffect("sounds/Eating.wav");
    // All four fly for 0.5 s, then wait 0.5 to 1.1 s, so they start to fade 1.0, 1.2, 1.4 and 1.6
    // s after the drop.
    for (int i = 0; i < 4; ++i)
        strawberry[i]->runAction(Sequence::create(
            {eased(Ease::BackInOut, MoveTo::create(0.5, nodes.to("strawberry", i + 1))),
             DelayTime::create(kEatWait[i]), FadeOut::create(0.1)}));
    const auto chew = [] {
        return Sequence::create({FadeIn::create(0.05), FadeOut::create(0.05)});
    };
    // Each chew lasts 0.1 s with 0.1 s between, so the mouth flashes at 1.0, 1.2, 1.4 and 1.6 s,
    // in step with the strawberries' fades. A change to kEatWait needs the same change here.
    mouth->runAction(
        Sequence::create({DelayTime::create(1), chew(), DelayTime::create(0.1), chew(),
                          DelayTime::create(0.1), chew(), DelayTime::create(0.1), chew()}));
    strawberrydone = 1;
    lunetta::sparkle(starBurst);
}

void RockPetScene::brushed() {
    lunetta::sparkle(starBurst);
    combdone = 1;
    tools[PetTool::Brush].place();
    // The strokes alone add about 85 points by the time the hair is gone, so the bar is filled up
    // here.
    gauge.bar->setPercentage(100);
    // Parked again at its first place, ready for another slideIn.
    gauge.slideOut(gauge.home(), 1, true);
    hairBrush->runAction(
        Sequence::create({eased(Ease::BackInOut, MoveTo::create(0.5, tools[PetTool::Brush].home())),
                          CallFunc::create(this, &RockPetScene::combend)}));
}

void RockPetScene::pour() {
    hintHand->setVisible(false);
    // The plan's approach delay and cap flight keep their defaults of 1 s.
    const lunetta::PourPlan plan{
        .home = nodes.at("pouringpotion"), .over = nodes.to("pouringpotion"), .w = w, .h = h};
    // Every pour shows its cap flying off.
    cap->setPosition(nodes.at("cap"));
    cap->setOpacity(255);
    // The three call-backs run in this order: glow on, glow off, bottle home.
    lunetta::pourPotion(this, potionhandle, pouringpotion, cap, plan,
                        CallFunc::create(this, &RockPetScene::particlestart),
                        CallFunc::create(this, &RockPetScene::particleend),
                        CallFunc::create(this, &RockPetScene::potionend));
    tools[PetTool::Potion].place();
    // The new look comes with the first pour only.
    lunetta::pourNewLook(pet, redbody);
}

// ---- touch up -------------------------------------------------------------------------------

void RockPetScene::onTouchesEnded(const TouchSet&) {
    if (tools[PetTool::Brush].inHand()) {
        // Leaves past the right edge, higher than its first place, and is marked parked; without
        // that the next grip could not bring it back.
        gauge.slideOut(inWindow(kGaugeLetGo, w, h), 0.3, true);
        tools[PetTool::Brush].release();
    }
    if (tools[PetTool::Potion].inHand()) tools[PetTool::Potion].release();
    // Tests that they are out, not that they are dragged, so a heap taken but never gripped goes
    // back too.
    if (strawberriesout) {
        strawberriesout = false;
        strawberriesdragging = false;
        for (int i = 0; i < 4; ++i) {
            Action* back = eased(Ease::BackIn, MoveTo::create(0.5, nodes.at("strawberry", i + 1)));
            // The four moves last equally long, so one call-back, on strawberry 3, is enough to
            // reset the tray once when all have arrived.
            strawberry[i]->runAction(
                i == 2
                    ? Sequence::create({back, CallFunc::create(this, &RockPetScene::strawberryset)})
                    : back);
        }
    }
    // Feeding and brushing set their flags during the drag, so the button waits for this touch to
    // end.
    showNextIfDone();
}

void RockPetScene::showNextIfDone() {
    // Only init() clears these flags, so a button once shown stays, and repeated calls change
    // nothing.
    if (potiondone == 1 && strawberrydone == 1 && combdone == 1) nextButton->setVisible(true);
}

// ---- call-backs -----------------------------------------------------------------------------

void RockPetScene::strawberryset() {
    // Hidden by opacity at their tray places; takeStrawberries() shows them again by setting 255.
    for (Sprite* s : strawberry)
        s->setOpacity(0);
    strawberryiconenabled = true;
    strawberryIcon->setVisible(true);
}

void RockPetScene::combend() {
    // The second burst of the brushing: brushed() gave the first, 0.5 s earlier, when the flight
    // home began.
    lunetta::sparkle(starBurst);
    tools[PetTool::Brush].backOnTable();
}

void RockPetScene::potionend() {
    lunetta::sparkle(starBurst);
    Audio::instance().playEffect("sounds/fenpu.wav");
    // Set here and not in pour(), so the next button can't appear while the first pour is still
    // running.
    potiondone = 1;
    cap->setPosition(nodes.at("cap"));
    tools[PetTool::Potion].backOnTable();
    pouringpotion->setVisible(false);
    showNextIfDone();  // the pour done last ends with no touch to end
}

void RockPetScene::particlestart() {
    lunetta::startGlow(glow);
}

void RockPetScene::particleend() {
    // Silences every sound effect, so one started by another step is cut off as well.
    lunetta::endGlow(glow);
}

// ---- back key -------------------------------------------------------------------------------

void RockPetScene::onBackKey() {
    // Leaves without recording the station, unlike toMap(), even when all steps are done.
    lunetta::changeScreen(lunetta::ScreenId::Stone);
}
