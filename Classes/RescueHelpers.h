#pragma once
// Furniture the rescue scenes share, written once: the progress bar that
// slides in on its cover, the potion pour with its cap and glow, the hint
// hand's loop and the next button's pulse. Positions are in the scene's
// space unless a comment says otherwise; w and h are the window size.
//
//   gauge = lunetta::BarGauge::create(this, {1.2f * w, 0.6f * h}, w, h);
//   if (gauge.slideIn({0.9f * w, 0.6f * h}, 1.0)) gauge.bar->setPercentage(0);
//   if (gauge.brush(hair)) princessDone();
//
//   glow = lunetta::createPotionGlow(pourer, at, {0, 204, 0}, 0.05f, 0.07f);
//   lunetta::pourPotion(this, icon, pourer, cap, plan,
//                       CallFunc::create(this, &ForestScene::particlestart), ...);
#include <functional>

#include "eng/Geometry.h"
#include "eng/InstantActions.h"

namespace eng {
class Action;
class Node;
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace eng

namespace lunetta {

class FrameAnimations;

// The progress-bar pair: "Lunetta png/barCover.png" carrying a bar of
// "Lunetta png/bar.png" that fills upwards. Tag 1 on the cover marks it
// parked off screen; the nodes belong to the scene's tree.
struct BarGauge {
    eng::Sprite* cover = nullptr;
    eng::ProgressTimer* bar = nullptr;
    bool isParked = false;  // the cover's tag says the same: 1 while parked

    // The cover parked at `at` in `parent` (z 15, tag 1) with an empty bar.
    static BarGauge create(eng::Node* parent, eng::Point at, float w, float h);
    bool parked() const;
    // A parked cover is unparked and slides to `to` (back-in-out); true if it did.
    bool slideIn(eng::Point to, double seconds);
    // Slides the cover to `to` (back-in-out); `park` lets the next slideIn bring it back.
    void slideOut(eng::Point to, double seconds, bool park);
    // Marks the cover parked (tag 1) where it stands, so the next slideIn brings it in.
    void park();
    // One stroke of a brush over an overlay: while the overlay shows, it loses
    // 3 of opacity and the bar gains one point (255 / 3 = 85 strokes). True
    // once the overlay is gone.
    bool brush(eng::Node* overlay);
};

// The glow a pouring bottle carries: "Lunetta png/showerglow.plist" scaled
// to (scaleX, scaleY), sizes 60 to 70, 200 particles a second falling
// (gravity (0, -600)), one colour from start to end, turned 60 degrees;
// added to `pourer` at `at` (the bottle's space), z 3, and stopped.
eng::ParticleSystem* createPotionGlow(eng::Node* pourer, eng::Point at, eng::Color3B colour,
                                      float scaleX, float scaleY);
// Shows the glow, starts its looping sound and restarts it.
void startGlow(eng::ParticleSystem* glow);
// Stops and hides the glow and silences every sound effect (its loop with them).
void endGlow(eng::ParticleSystem* glow);

// Where and how fast a bottle pours.
struct PourPlan {
    eng::Point home;           // the tray place the bottle goes back to
    eng::Point over;           // where it tips
    double approachDelay = 1;  // seconds before it moves over
    double capFlight = 1;      // seconds the cap flies
    float w = 0, h = 0;        // the window size, for the cap's curve
};

// A potion dropped where it pours: `scene` runs the glow 2.3 s to 4.3 s after
// the drop (`glowStart`, `glowEnd`), the pour sound plays, the icon hides at
// its home, and the pouring bottle (shown where the drag left it) moves over,
// tips, rights itself, returns home and runs `poured`. Its cap flies off
// along a curve and vanishes; a cap that has flown once stays transparent
// unless the caller restores its opacity. The call-backs are autoreleased
// actions, taken over by the sequences.
void pourPotion(eng::Node* scene, eng::Sprite* icon, eng::Sprite* pourer, eng::Sprite* cap,
                const PourPlan& plan, eng::Action* glowStart, eng::Action* glowEnd,
                eng::Action* poured);
// The potion's new look, while it has not come yet (`look` transparent):
// 2.5 s after the drop, `old` fades out and `look` fades in, in 2.5 s.
void pourNewLook(eng::Node* old, eng::Node* look);

// The hint hand shown at `rest` and sent, for ever, towards `toward` and
// back: wait 0.3 s, `there` s there, `back` s back. Replaces what it ran before.
void loopHintHand(eng::Sprite* hand, eng::Point rest, eng::Point toward, double there = 0.8,
                  double back = 0.2);

// A flyer's round, for ever: wait, fly out to `away` (sine-in-out) with its
// wings going, rest, face `faceAway`, fly back `home` the same way, rest,
// face `faceHome`. The wing call-backs run as each flight starts and ends.
struct Patrol {
    double wait;
    eng::Point away;
    double out, rest;
    bool faceAway;
    eng::Point home;
    double back, restHome;
    bool faceHome;
};
eng::Action* patrol(const Patrol& p, const std::function<eng::Action*()>& start,
                    const std::function<eng::Action*()>& stop);
template <class T>
eng::Action* patrol(const Patrol& p, T* screen, void (T::*start)(), void (T::*stop)()) {
    return patrol(
        p, [=] { return eng::CallFunc::create(screen, start); },
        [=] { return eng::CallFunc::create(screen, stop); });
}
// Wings that beat for ever: the 2 frames `format` names, 0.1 s each, as
// action tag 1, so that restWings can end them on their last frame.
void flapWings(FrameAnimations& frames, eng::Node* flyer, const char* format);
void restWings(eng::Node* flyer);
// A swatted flyer stops and tumbles out at the bottom (to a height of
// kTumbledY) in 0.8 s, turning `spin` degrees every 0.2 s.
constexpr float kTumbledY = -111;
void tumbleOut(eng::Node* flyer, float spin);

// The rescue scenes' star burst (createStarBurst): sizes 1 to 2 for 1 s, at
// (0.59974 w, 0.561719 h), z 100; stopped.
eng::ParticleSystem* createRescueStarBurst(eng::Node* scene, float w, float h);

// A step done: the star burst starts again and "sounds/sparkle.wav" plays.
void sparkle(eng::ParticleSystem* starBurst);
// A tool let go goes home upright: back-in in 0.5 s, then `then` (an
// autoreleased action, taken over by the sequence).
void sendHome(eng::Node* tool, eng::Point home, eng::Action* then);

// The hint hand's pulse, once: to 1.05 in 0.5 s and back to 1 in 0.5 s.
eng::Action* hintPulse();
// The hint hand shown at a step's hint point, pulsing once; what it ran before stops.
void pointHintHand(eng::Sprite* hand, eng::Point at);

// The next button's pulse, for ever (lunetta::pulse as it comes): bounce-out to
// 0.8 in 0.2 s, back to 1.0 in 0.2 s, wait 2 s.
void pulseForever(eng::Node* button);

}  // namespace lunetta
