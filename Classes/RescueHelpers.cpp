/*
 * Runs the animated pieces of a scene: a bar gauge that slides in and out, a potion pour, glows
 * and sparkles, hint hands and a flyer's patrol. Most functions start actions on nodes the caller
 * passes and return at once, so later moments reach the caller through the actions it hands in.
 * The gauge also keeps a parked state, which decides whether it may slide in.
 */
#include "RescueHelpers.h"

#include "Layout.h"
#include "Motion.h"
#include "ScreenShell.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"

using namespace eng;

namespace lunetta {

namespace {
// clang-format off
constexpr NodeRow kGauge[] = {
    {.name = "cover", .image = "Lunetta png/barCover.png", .at = {1.2f, 0.6f}, .z = 15, .tag = 1},
    {.name = "bar", .shape = Shape::Bar, .image = "Lunetta png/bar.png", .parent = "cover", .at = {0.02474f, 0.122526f}, .z = 1, .midpoint = {0, 0}, .barRate = {0, 1}},
};
// clang-format on
}  // namespace

BarGauge BarGauge::create(Node* parent, float w, float h) {
    const Layout nodes(parent, kGauge, w, h);
    BarGauge g;
    nodes.bind("cover", g.cover);
    nodes.bind("bar", g.bar);
    g.homePlace = nodes.at("cover");
    g.isParked = true;
    return g;
}

bool BarGauge::slideIn(Point to, double seconds) {
    if (!parked()) return false;
    mark(false);
    cover->runAction(eased(Ease::BackInOut, MoveTo::create(seconds, to)));
    return true;
}

// The state changes as the slide starts, not when it ends. With park false the gauge still counts
// as out, and slideIn refuses until park() is called.
void BarGauge::slideOut(Point to, double seconds, bool park) {
    cover->runAction(eased(Ease::BackInOut, MoveTo::create(seconds, to)));
    if (park) mark(true);
}

void BarGauge::park() {
    mark(true);
}

void BarGauge::mark(bool parked) {
    isParked = parked;
    cover->setTag(parked ? 1 : 0);
}

// Each call takes 3 off the overlay's opacity and adds 1 to the bar: from 255 that is 85 calls and
// 85 percent. An opacity below 3 goes straight to 0, as the byte would wrap; after that the bar
// stays put and the result is true.
bool BarGauge::brush(Node* overlay) {
    if (overlay->opacity() != 0) {
        overlay->setOpacity(
            static_cast<std::uint8_t>(overlay->opacity() < 3 ? 0 : overlay->opacity() - 3));
        bar->setPercentage(bar->percentage() + 1);
    }
    return overlay->opacity() == 0;
}

void startGlow(ParticleSystem* glow) {
    glow->setVisible(true);
    Audio::instance().playEffect("sounds/fenpu.wav", true);
    glow->reset();
}

void endGlow(ParticleSystem* glow) {
    glow->stop();
    glow->setVisible(false);
    Audio::instance().stopAllEffects();
}

void pourPotion(Node* scene, Sprite* icon, Sprite* pourer, Sprite* cap, const PourPlan& plan,
                Action* glowStart, Action* glowEnd, Action* poured) {
    // The glow has its own clock, 2.3 s to 4.3 s after the call, whatever approachDelay is. With
    // approachDelay 1 the bottle is tilted by 2.5 s, held until 5.0 s, and poured runs at 5.9 s.
    scene->runAction(
        Sequence::create({DelayTime::create(2.3), glowStart, DelayTime::create(2), glowEnd}));
    Audio::instance().playEffect("sounds/button_tap_new.mp3");
    icon->setVisible(false);
    icon->setPosition(plan.home);
    pourer->setVisible(true);
    pourer->runAction(Sequence::create({
        DelayTime::create(plan.approachDelay),
        MoveTo::create(0.7, plan.over),
        DelayTime::create(0.3),
        eased(Ease::BackInOut, RotateTo::create(0.5, -60)),
        DelayTime::create(2.5),
        RotateTo::create(0.5, 0),
        eased(Ease::BackIn, MoveTo::create(0.4, plan.home)),
        poured,
    }));
    // The curve is in the bottle's space: up and over its shoulder, then down out of sight.
    const float w = plan.w, h = plan.h;
    cap->setVisible(true);
    cap->runAction(Sequence::create({
        BezierTo::create(plan.capFlight, {{0.052865f * w, 0.179102f * h},
                                          {0.004688f * w, 0.177148f * h},
                                          {0.020313f * w, -0.692773f * h}}),
        FadeOut::create(0),
    }));
}

void pourNewLook(Node* old, Node* look) {
    if (look->opacity() != 0) return;
    old->runAction(after(2.5, FadeOut::create(2.5)));
    look->runAction(after(2.5, FadeIn::create(2.5)));
}

void loopHintHand(Sprite* hand, Point rest, Point toward, double there, double back) {
    hand->stopAllActions();
    hand->setPosition(rest);
    hand->setVisible(true);
    hand->runAction(forever(
        {DelayTime::create(0.3), MoveTo::create(there, toward), MoveTo::create(back, rest)}));
}

// start and stop are called twice each while the list is built, so each leg gets its own action;
// later laps run those again.
Action* patrol(const Patrol& p, const std::function<Action*()>& start,
               const std::function<Action*()>& stop) {
    return forever({
        DelayTime::create(p.wait),
        start(),
        eased(Ease::SineInOut, MoveTo::create(p.out, p.away)),
        stop(),
        DelayTime::create(p.rest),
        FlipX::create(p.faceAway),
        start(),
        eased(Ease::SineInOut, MoveTo::create(p.back, p.home)),
        stop(),
        DelayTime::create(p.restHome),
        FlipX::create(p.faceHome),
    });
}

void flapWings(FrameAnimations& frames, Node* flyer, const char* format) {
    Action* flap = RepeatForever::create(frames.Animation(format, 2, 0.1f));
    // restWings finds the flap by this tag, which lets it end the flap while a move on the same
    // node goes on.
    flap->setTag(1);
    flyer->runAction(flap);
}

void restWings(Node* flyer) {
    flyer->stopActionByTag(1);
}

// Flap and patrol are stopped first, or they would compete with the new motion. With spin 90 the
// flyer turns one full circle during the 0.8 s move, and keeps spinning afterwards.
void tumbleOut(Node* flyer, float spin) {
    flyer->stopAllActions();
    flyer->runAction(RepeatForever::create(RotateBy::create(0.2, spin)));
    flyer->runAction(MoveTo::create(0.8, {flyer->position().x, kTumbledY}));
}

void sparkle(ParticleSystem* starBurst) {
    starBurst->reset();
    Audio::instance().playEffect("sounds/sparkle.wav");
}

void sendHome(Node* tool, Point home, Action* then) {
    tool->setRotation(0);
    tool->runAction(Sequence::create({eased(Ease::BackIn, MoveTo::create(0.5, home)), then}));
}

Action* hintPulse() {
    return Sequence::create({ScaleTo::create(0.5, 1.05f), ScaleTo::create(0.5, 1.0f)});
}

void pointHintHand(Sprite* hand, Point at) {
    hand->setVisible(true);
    // A pulse cut short can leave the hand slightly enlarged; the new one still ends at scale 1,
    // because its targets are absolute.
    hand->stopAllActions();
    hand->setPosition(at);
    hand->runAction(hintPulse());
}

void pulseForever(Node* button) {
    button->runAction(pulse({}));
}

}  // namespace lunetta
