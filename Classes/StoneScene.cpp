/*
 * Runs a scene where flies are swatted, two rocks are knocked off an arm and a leg, and the wounds
 * there are healed with a spray. init lays the nodes and starts the flies and the crying; touches
 * drive the rest. Once both rocks are tapped, the spray comes in, and dragging it over a wound
 * opens a close-up where the wound is treated. Each touch up checks whether wounds and flies are
 * done and then offers the next screen. Progress lives partly in flags and partly in the nodes: a
 * close-up is open at scale 1 and closed at 0, and a scene wound at opacity 0 has already been
 * opened.
 */
#include "StoneScene.h"

#include <algorithm>
#include <iterator>

#include "LevelSelection.h"
#include "Motion.h"
#include "RockPetScene.h"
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
using lunetta::Shape;

constexpr const char* kButtonClick = "sounds/btn_click.wav";
constexpr const char* kSparkle = "sounds/sparkle.wav";

// The mist at the spray's nozzle: short-lived and dense, stopped until the spray works.
constexpr lunetta::Emission kMist{.rate = 1000, .life = 0.03f};

// A fly's round: it rests 0.2 s at each end, facing the way it flies next.
struct FlyRound {
    // In seconds: the first fly takes 1.4 out to its row's `to` and 2 back to where it was made.
    double wait, out;
    bool faceAway;
    double back;
    bool faceHome;
    float tumble;  // degrees a swatted fly turns every 0.2 s
};
// clang-format off
constexpr FlyRound kFlies[4] = {
    {0.2, 1.4, false, 2, true, 120},
    {0.4, 1.1, true, 2, false, -120},
    {0.2, 1.8, false, 1.5, true, 120},
    {0.5, 1, false, 2, true, -120},
};
// clang-format on

// A tapped rock's flight (in window fractions), then three hops to its row's
// `to`; after the flight it spins, half a turn every 0.2 s, six times.
struct RockFlight {
    // The layout row whose `to` is the landing point. kRocks holds the arm first and the leg
    // second, matching the numbers 0 and 1 in the touch checks.
    const char* row;
    Point control1, control2, end;
    float turn;  // +180 clockwise, -180 the other way
};
// clang-format off
constexpr RockFlight kRocks[2] = {
    {"armrock", {0.302084f, 0.375f}, {0.170573f, 0.320312f}, {0.113281f, 0.216797f}, -180},
    {"legrock", {0.84375f, 0.230468f}, {0.895834f, 0.164062f}, {0.925781f, 0.086914f}, 180},
};
// clang-format on
}  // namespace

// The tears must stay the last row: init lays everything before it, and tearstart adds that one by
// its place at the end. Rows sharing a name are told apart by an index counted from 1. The table
// is static, so the returned span stays valid.
std::span<const lunetta::NodeRow> StoneScene::layout() {
    using lunetta::into;
    // `to`: where the spray comes in, where a rock's last jump lands and where a
    // fly flies out to (it flies back to where it is made).
    // clang-format off
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "background", .into = into<&StoneScene::background>, .image = "Lunetta png/rock scene/bg.png", .at = {0.5f, 0.5f}},
        {.name = "princess", .into = into<&StoneScene::princess>, .image = "Lunetta png/rock scene/princess rock scene/princess.png", .at = {0.5f, 0.384766f}},
        {.name = "armwound", .into = into<&StoneScene::armwound>, .image = "Lunetta png/rock scene/princess rock scene/wound-1.png", .at = {0.420573f, 0.325196f}, .scale = 0.5f},
        {.name = "legwound", .into = into<&StoneScene::legwound>, .image = "Lunetta png/rock scene/princess rock scene/wound-2.png", .at = {0.716146f, 0.144532f}, .scale = 0.5f},
        {.name = "spray", .into = into<&StoneScene::spray>, .image = "Lunetta png/rock scene/princess rock scene/spary.png", .at = {1.8f, 0.384766f}, .to = {0.8f, 0.384766f}, .z = 3, .rotation = 45},
        {.name = "spraynozzle", .into = into<&StoneScene::spraynozzle>, .image = "Lunetta png/rock scene/princess rock scene/Happy-lips.png", .parent = "spray", .at = {-0.032812f, 0.090039f}, .z = 2, .visible = false, .scale = 2},
        {.name = "dimmer", .into = into<&StoneScene::dimmer>, .image = "Lunetta png/rock scene/princess rock scene/Invesible layer.png", .at = {0.5f, 0.5f}, .z = 1, .opacity = 0},
        {.name = "armpopup", .into = into<&StoneScene::armpopup>, .image = "Lunetta png/rock scene/princess rock scene/pop-up-2.png", .at = {0.4f, 0.35f}, .z = 1, .scale = 0},
        {.name = "armpopupwound", .into = into<&StoneScene::armpopupwound>, .image = "Lunetta png/rock scene/princess rock scene/wound-2.png", .parent = "armpopup", .at = {0.226302f, 0.33418f}, .z = 1},
        {.name = "legpopup", .into = into<&StoneScene::legpopup>, .image = "Lunetta png/rock scene/princess rock scene/pop-up-1.png", .at = {0.6f, 0.2f}, .z = 1, .scale = 0},
        {.name = "legpopupwound", .into = into<&StoneScene::legpopupwound>, .image = "Lunetta png/rock scene/princess rock scene/wound-1.png", .parent = "legpopup", .at = {0.266927f, 0.256836f}, .z = 1},
        {.name = "roughHair", .into = into<&StoneScene::roughHair>, .image = "Lunetta png/rock scene/princess rock scene/Rock-Priencess-rough-hairs.png", .parent = "princess", .at = {0.348958f, 0.46582f}},
        {.name = "eyelids", .into = into<&StoneScene::eyelids>, .image = "Lunetta png/rock scene/princess rock scene/laids.png", .parent = "princess", .at = {0.333333f, 0.479492f}, .opacity = 0},
        {.name = "sadlips", .into = into<&StoneScene::sadlips>, .image = "Lunetta png/rock scene/princess rock scene/sad-lips.png", .parent = "princess", .at = {0.325521f, 0.443359f}, .visible = false},
        {.name = "happylips", .into = into<&StoneScene::happylips>, .image = "Lunetta png/rock scene/princess rock scene/Happy-lips.png", .parent = "princess", .at = {0.325521f, 0.443359f}},
        {.name = "rock", .index = 1, .into = into<&StoneScene::rock>, .image = "Lunetta png/rock scene/princess rock scene/rock1.png", .at = {0.216146f, 0.142578f}},
        {.name = "rock", .index = 2, .into = into<&StoneScene::rock>, .image = "Lunetta png/rock scene/princess rock scene/rock-2.png", .at = {0.59375f, 0.073242f}},
        {.name = "armrock", .into = into<&StoneScene::armrock>, .image = "Lunetta png/rock scene/princess rock scene/rock-3.png", .at = {0.449219f, 0.30957f}, .to = {0.050781f, 0.202148f}},
        {.name = "legrock", .into = into<&StoneScene::legrock>, .image = "Lunetta png/rock scene/princess rock scene/rock-3.png", .at = {0.720052f, 0.15332f}, .to = {1.013021f, 0.067383f}},
        {.name = "fly", .index = 1, .into = into<&StoneScene::fly>, .shape = Shape::Frame, .atlas = "Lunetta png/rock scene/princess rock scene/fly.plist", .image = "fly1.png", .at = {1.074219f, 0.570508f}, .to = {0.066407f, 0.784375f}, .flipX = true},
        {.name = "fly", .index = 2, .into = into<&StoneScene::fly>, .shape = Shape::Frame, .atlas = "Lunetta png/rock scene/princess rock scene/fly.plist", .image = "fly1.png", .at = {0.272136f, 0.298047f}, .to = {0.940105f, 0.283398f}, .flipX = true},
        {.name = "fly", .index = 3, .into = into<&StoneScene::fly>, .shape = Shape::Frame, .atlas = "Lunetta png/rock scene/princess rock scene/fly.plist", .image = "fly1.png", .at = {0.84375f, 0.434766f}, .to = {0.110678f, 0.064648f}, .flipX = true},
        {.name = "fly", .index = 4, .into = into<&StoneScene::fly>, .shape = Shape::Frame, .atlas = "Lunetta png/rock scene/princess rock scene/fly.plist", .image = "fly1.png", .at = {0.73698f, 0.58125f}, .to = {0.476563f, 0.680859f}, .flipX = true},
        {.name = "hinthand1", .into = into<&StoneScene::hinthand1>, .image = "Lunetta png/hand.png", .at = {0.52474f, 0.232422f}, .z = 15, .visible = false},
        {.name = "hinthand2", .into = into<&StoneScene::hinthand2>, .image = "Lunetta png/hand.png", .at = {0.809896f, 0.083008f}, .z = 15, .visible = false},
        {.name = "nextButton", .into = into<&StoneScene::nextButton>, .image = "spa/grid/next.png", .at = {1, 0}, .own = {-0.325f, 0}, .offset = {-50, 800}, .z = 10, .visible = false},
        {.name = "showerglow", .into = into<&StoneScene::showerglow>, .shape = Shape::Emitter, .image = "Lunetta png/rock scene/showerglow.plist", .parent = "spray", .at = {0.009115f, 0.113281f}, .z = 1, .scale = 0.5f, .rotation = -60, .emission = &kMist},
        {.name = "tears", .into = into<&StoneScene::tears>, .shape = Shape::Bar, .image = "Lunetta png/rock scene/princess rock scene/tears-drops.png", .at = {0.514323f, 0.540039f}, .midpoint = {0, 1}, .barRate = {0, 1}},
    };
    // clang-format on
    return kLayout;
}

StoneScene::StoneScene() = default;
StoneScene::~StoneScene() = default;

bool StoneScene::init() {
    if (!beginScreen()) return false;
    // The flies' buzz.
    Audio::instance().playEffect("sounds/animals132.wav", true);

    // Made before the table: the bar's cover (z 15) draws under the hint hands.
    gauge = lunetta::BarGauge::create(this, w, h);
    // Every row but the tears, which come with the crying.
    nodes = lunetta::Layout(this, layout().first(layout().size() - 1), w, h);
    // One colour: its few pixels stretched over the window.
    dimmer->setScale(w / dimmer->contentSize().width, h / dimmer->contentSize().height);

    for (Sprite* hand : {hinthand1, hinthand2})
        hand->runAction(
            lunetta::forever({ScaleTo::create(0.4, 1.05f), ScaleTo::create(0.4, 0.95f)}));
    // The lids start at opacity 0, so the eyes are open for 3 s, shut over 0.2 s and open again
    // over 0.15 s: a blink every 3.35 s.
    eyelids->runAction(
        lunetta::forever({DelayTime::create(3), FadeIn::create(0.2), FadeOut::create(0.15)}));
    lunetta::pulseForever(nextButton);
    using Call = void (StoneScene::*)();
    // The call-backs take no argument, so each fly needs its own pair of methods, picked here by
    // index.
    static constexpr Call kStart[] = {&StoneScene::fly1start, &StoneScene::fly2start,
                                      &StoneScene::fly3start, &StoneScene::fly4start};
    static constexpr Call kStop[] = {&StoneScene::fly1stop, &StoneScene::fly2stop,
                                     &StoneScene::fly3stop, &StoneScene::fly4stop};
    // The arrays count from 0 and the layout rows from 1, hence i + 1. The position is read before
    // the patrol starts, so it is the place the fly was made, and the round ends there.
    for (int i = 0; i < 4; ++i) {
        const FlyRound& f = kFlies[i];
        const lunetta::Patrol round{f.wait,     nodes.to("fly", i + 1), f.out,  0.2,
                                    f.faceAway, fly[i]->position(),     f.back, 0.2,
                                    f.faceHome};
        fly[i]->runAction(lunetta::patrol(
            round, [this, i] { return CallFunc::create(this, kStart[i]); },
            [this, i] { return CallFunc::create(this, kStop[i]); }));
    }
    // Only a starting value: tearstart, called below, makes both rocks and all the flies tappable
    // before init returns.
    armrockactive = legrockactive = false;
    std::fill(std::begin(flyactive), std::end(flyactive), false);

    // The burst has to exist before the first landing rock or healed wound sets it off.
    createStarParticle();
    // The spray stays out of reach until popuparmfun finds both rocks gone.
    sprayenabled = false;
    tearstart();
    cancelIsRelease = true;
    return finishScreen();
}

void StoneScene::createStarParticle() {
    nodes.add(lunetta::kRescueStarBurst<&StoneScene::starBurst>);
}

void StoneScene::tearstart() {
    Audio::instance().playEffect("sounds/ouch.mp3");
    armrockactive = legrockactive = true;
    std::fill(std::begin(flyactive), std::end(flyactive), true);
    // Each points at its rock.
    hinthand2->setVisible(true);
    hinthand1->setVisible(true);
    // Takes the row init left out, which works only while the tears are last in the table.
    nodes.add(layout().last(1));
    // After 1 s the bar fills over 3 s, so the tears are fully shown 4 s after this call.
    tears->runAction(lunetta::after(1, ProgressTo::create(3, 100)));  // they run down once
    happylips->setVisible(false);
    sadlips->setVisible(true);
}

// ---- touch down -----------------------------------------------------------------------------

void StoneScene::onTouchesBegan(const TouchSet& touches) {
    using Check = lunetta::TouchCheck<StoneScene>;
    // clang-format off
    static constexpr Check kDown[] = {
        {"next button", &StoneScene::nextTapped, &StoneScene::toRockPet},
        {"spray", &StoneScene::sprayTouched, &StoneScene::takeSpray},
        {"fly 1", &StoneScene::flyTapped, &StoneScene::swat, 0},
        {"fly 2", &StoneScene::flyTapped, &StoneScene::swat, 1},
        {"fly 3", &StoneScene::flyTapped, &StoneScene::swat, 2},
        {"fly 4", &StoneScene::flyTapped, &StoneScene::swat, 3},
        {"arm rock", &StoneScene::rockTapped, &StoneScene::flyAway, 0},
        {"leg rock", &StoneScene::rockTapped, &StoneScene::flyAway, 1},
    };
    // clang-format on
    lunetta::runChecks(*this, kDown, touches.front()->location());
}

// Tests and actions share one signature, point and number, so that they fit the check table; rows
// without a number leave it unused.
bool StoneScene::nextTapped(Point p, int) {
    return lunetta::tapped(nextButton, p, "sounds/click.mp3");
}

void StoneScene::toRockPet(Point, int) {
    lunetta::changeScreen(lunetta::ScreenId::RockPet);
}

// Refused while a close-up is opening, even if the finger is on the spray.
bool StoneScene::sprayTouched(Point p, int) {
    return sprayenabled && lunetta::hit(spray, p);
}

void StoneScene::takeSpray(Point, int) {
    hinthand1->setVisible(false);
    Audio::instance().playEffect(kButtonClick);
    // Outside a close-up the spray can be dragged but makes no sound and no mist; there it only
    // looks for a wound.
    if (popupOpen()) Audio::instance().playEffect("sounds/shower.wav", true);
    spray->runAction(RotateTo::create(0.2, 0));
    // From here onTouchesMoved lets the spray follow the finger.
    spraying = true;
    if (popupOpen()) showerglow->reset();
}

// The flag comes first, so a fly already swatted is not tested again and cannot be swatted twice.
bool StoneScene::flyTapped(Point p, int i) {
    return flyactive[i] && lunetta::tapped(fly[i], p, "sounds/lice.wav");
}

void StoneScene::swat(Point, int i) {
    // Cleared at the tap, not when the tumble ends; onTouchesEnded counts these flags to learn
    // whether the flies are gone.
    flyactive[i] = false;
    fly[i]->setTag(1);
    lunetta::tumbleOut(fly[i], kFlies[i].tumble);
}

// 0 is the arm's rock, and any other number the leg's.
bool StoneScene::rockTapped(Point p, int i) {
    return rockActive(i) && lunetta::tapped(i == 0 ? armrock : legrock, p, kButtonClick);
}

void StoneScene::flyAway(Point, int i) {
    Sprite* r = i == 0 ? armrock : legrock;
    r->setTag(1);
    (i == 0 ? hinthand1 : hinthand2)->setVisible(false);
    (i == 0 ? armrockactive : legrockactive) = false;
    const RockFlight& f = kRocks[i];
    // Two tracks run side by side. The first is 1 s of flight, 1 s of hops, then popuparmfun at 2
    // s. The second waits out the flight and spins for 6 times 0.2 s, so it ends at 2.2 s, just
    // after the call.
    r->runAction(Spawn::create(
        {Sequence::create({BezierTo::create(1, {inWindow(f.control1, w, h),
                                                inWindow(f.control2, w, h), inWindow(f.end, w, h)}),
                           JumpTo::create(1, nodes.to(f.row), 20, 3),
                           CallFunc::create(this, &StoneScene::popuparmfun)}),
         Sequence::create({DelayTime::create(1), RotateTo::create(0.2, f.turn),
                           RotateTo::create(0.2, 2 * f.turn), RotateTo::create(0.2, f.turn),
                           RotateTo::create(0.2, 2 * f.turn), RotateTo::create(0.2, f.turn),
                           RotateTo::create(0.2, 2 * f.turn)})}));
}

// ---- touch move -----------------------------------------------------------------------------

void StoneScene::onTouchesMoved(const TouchSet& touches) {
    // Moves count only after takeSpray; openPopup and healed clear the flag to let go of the spray
    // while the finger is still down.
    if (!spraying) return;
    const Point p = touches.front()->location();
    // Moved first, because the overlap tests below use its new box.
    spray->setPosition(p);
    // Opacity 255 means this wound has not been opened yet; openPopup sets it to 0, so each wound
    // opens once.
    if (armwound->opacity() == 255 && popupsClosed() &&
        spray->boundingBox().intersectsRect(armwound->boundingBox()))
        openPopup(armwound, armpopup);
    // If the spray touches both wounds in one move, the arm's wins: openPopup has just set
    // popupOpening, so popupsClosed is false here.
    if (legwound->opacity() == 255 && popupsClosed() &&
        spray->boundingBox().intersectsRect(legwound->boundingBox()))
        openPopup(legwound, legpopup);
    // Full scale marks the close-up as open. A move during its growth does no healing, because
    // openPopup has also cleared spraying.
    if (armpopup->scale() == 1) heal(armpopup, armpopupwound, armwound);
    if (legpopup->scale() == 1) heal(legpopup, legpopupwound, legwound);
}

// The wound's close-up opens over the dimmed scene; the spray waits until it is open.
void StoneScene::openPopup(Sprite* wound, Sprite* popupNode) {
    // Needed besides the scale, which is still 0 until the action's first step: without it the
    // other wound could open in the same move.
    popupOpening = true;
    dimmer->setOpacity(255);
    wound->setOpacity(0);
    sprayenabled = false;
    // The finger must lift and take the spray again, which sprayTouched allows only after popup
    // has run.
    spraying = false;
    // Turned back here because a touch up skips its own turn while sprayenabled is false.
    spray->setRotation(45);
    // popup is called last, so the spray works again only when the close-up has reached full size
    // after 0.5 s.
    popupNode->runAction(
        Sequence::create({lunetta::eased(lunetta::Ease::BackOut, ScaleTo::create(0.5, 1)),
                          CallFunc::create(this, &StoneScene::popup)}));
}

void StoneScene::heal(Sprite* popupNode, Sprite* popupWound, Sprite* wound) {
    // The wound's position is in the close-up's space and the nozzle's box in the spray's, so the
    // point goes through world space to be compared. The nozzle node is invisible and serves only
    // as the area that must cover the wound.
    const Point at =
        spray->convertToNodeSpace(popupNode->convertToWorldSpace(popupWound->position()));
    if (!spraynozzle->boundingBox().containsPoint(at)) return;
    // Emptied as the gauge comes in, since healed leaves it at 100 and the second wound must start
    // from nothing.
    if (gauge.slideIn(inWindow(kGaugeShown, w, h), 1)) gauge.bar->setPercentage(0);
    // Each move with the nozzle on the wound is one brush; the one that returns true finishes the
    // wound.
    if (gauge.brush(popupWound)) healed(popupNode, popupWound, wound);
}

void StoneScene::healed(Sprite* popupNode, Sprite* popupWound, Sprite* wound) {
    using lunetta::Ease;
    using lunetta::eased;
    popupOpening = false;  // it closes; its scale keeps the other shut until it is
    dimmer->setOpacity(0);
    popupWound->setTag(1);
    lunetta::sparkle(starBurst);
    gauge.bar->setPercentage(100);
    // Lets go of the spray so that a finger still down cannot drag it off its way out.
    // sprayenabled stays true, so the coming touch up still silences the shower and tilts the
    // spray back.
    spraying = false;
    wound->setOpacity(0);
    popupNode->runAction(ScaleTo::create(0.5, 0));
    // Stopped here because the close-up is shrinking: by the touch up it may no longer be at scale
    // 1, and the stop there would be passed over.
    showerglow->stop();
    // Keeping the height makes the spray leave, and come back, along a level line.
    const float y = spray->position().y;
    spray->runAction(eased(Ease::BackInOut, MoveTo::create(0.5, {kSprayAwayX * w, y})));
    // It comes back while the other wound is still open.
    if (armwound->opacity() != 0 || legwound->opacity() != 0)
        spray->runAction(
            lunetta::slideAfter(0.5, {kSprayBackX * w, y}, 0.5, lunetta::Ease::BackInOut));
    gauge.slideOut(inWindow(kGaugeLeaves, w, h), 1, true);
}

bool StoneScene::popupOpen() const {
    return armpopup->scale() == 1 || legpopup->scale() == 1;
}

// Not the opposite of popupOpen: while a close-up grows or shrinks, both are false. That gap keeps
// a second one from opening over the first.
bool StoneScene::popupsClosed() const {
    return !popupOpening && armpopup->scale() == 0 && legpopup->scale() == 0;
}

// ---- touch up -------------------------------------------------------------------------------

void StoneScene::onTouchesEnded(const TouchSet&) {
    if (sprayenabled) {
        // Every sound stops, the buzz with them.
        Audio::instance().stopAllEffects();
        spray->runAction(RotateTo::create(0.2, 45));
        // The mist was started only with a close-up open, so it is stopped under the same test.
        if (popupOpen()) showerglow->stop();
    }
    // Outside the test above, so a drag ends with the touch up whether or not the spray is
    // enabled.
    spraying = false;
    // The close-up wounds are asked, not the scene's: those go to opacity 0 as soon as their
    // close-up opens, before any healing.
    const bool woundsHealed = armpopupwound->opacity() == 0 && legpopupwound->opacity() == 0;
    if (woundsHealed) {
        // The face cheers up when both wounds are healed, even if flies are still about.
        tears->setVisible(false);
        sadlips->setVisible(false);
        happylips->setVisible(true);
    }
    const bool fliesGone = std::none_of(std::begin(flyactive), std::end(flyactive),
                                        [](bool active) { return active; });
    if (fliesGone) Audio::instance().stopAllEffects();
    // Both goals are tested at every touch up, so wounds and flies can be finished in either
    // order.
    if (woundsHealed && fliesGone) {
        lunetta::sparkle(starBurst);
        happylips->setVisible(true);
        sadlips->setVisible(false);
        nextButton->setVisible(true);
        lunetta::prepareScreen(lunetta::ScreenId::RockPet);  // all the next button leads to
        tears->setVisible(false);
        // Has to follow the stopAllEffects above, which would cut it off.
        Audio::instance().playEffect(kSparkle);
    }
}

// ---- call-backs -----------------------------------------------------------------------------

void StoneScene::popuparmfun() {
    // The flags fall at the tap, so a rock still in the air already counts as gone.
    if (armrockactive || legrockactive) return;  // a rock is still on the princess
    lunetta::sparkle(starBurst);
    sprayenabled = true;
    // The row's `to` brings it from 1.8 window widths, off the right edge, to 0.8.
    spray->runAction(
        lunetta::eased(lunetta::Ease::BackInOut, MoveTo::create(0.3, nodes.to("spray"))));
    // The hand that pointed at the arm's rock is used again, now to show the drag from the spray
    // to the princess; takeSpray hides it.
    lunetta::loopHintHand(hinthand1, inWindow(kHandAtSpray, w, h),
                          inWindow(kHandTowardPrincess, w, h), 1, 0.4);
}

// Ends the wait begun in openPopup. It does not set spraying, so a new touch on the spray is
// needed.
void StoneScene::popup() {
    sprayenabled = true;
}

// i counts from 0 here, though the layout's fly rows count from 1. The pattern names frames like
// the fly1.png those rows start with.
void StoneScene::flapWings(int i) {
    lunetta::flapWings(*this, fly[i], "fly%d.png");
}

void StoneScene::restWings(int i) {
    lunetta::restWings(fly[i]);
}

// ---- back key -------------------------------------------------------------------------------

void StoneScene::onBackKey() {
    // Leaves from any state, without asking how far the scene has got.
    lunetta::changeScreen(lunetta::ScreenId::Map);
}
