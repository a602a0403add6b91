#pragma once
// Furniture the rescue scenes share, written once: the progress bar that
// slides in on its cover, the potion pour with its cap and glow, the hint
// hand's loop and the next button's pulse. Positions are in the scene's
// space unless a comment says otherwise; w and h are the window size.
//
//   gauge = lunetta::BarGauge::create(this, w, h);
//   if (gauge.slideIn({0.9f * w, 0.6f * h}, 1.0)) gauge.bar->setPercentage(0);
//   if (gauge.brush(hair)) princessDone();
//
//   lunetta::pourPotion(this, icon, pourer, cap, plan,
//                       CallFunc::create(this, &ForestScene::particlestart), ...);
#include <functional>

#include "Layout.h"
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
// "Lunetta png/bar.png" that fills upwards. It parks off to the right at
// (1.2 w, 0.6 h); while it is parked the cover has tag 1, else 0. The nodes
// belong to the scene's tree.
struct BarGauge {
    eng::Sprite* cover = nullptr;
    eng::ProgressTimer* bar = nullptr;

    // The cover parked in `parent` (z 15) with an empty bar.
    static BarGauge create(eng::Node* parent, float w, float h);
    bool parked() const { return isParked; }
    // Where it parks, in its parent's space.
    eng::Point home() const { return homePlace; }
    // A parked cover is unparked and slides to `to` (back-in-out); true if it did.
    bool slideIn(eng::Point to, double seconds);
    // Slides the cover to `to` (back-in-out); `park` lets the next slideIn bring it back.
    void slideOut(eng::Point to, double seconds, bool park);
    // Marks the cover parked where it stands, so the next slideIn brings it in.
    void park();
    // One stroke of a brush over an overlay: while the overlay shows, it loses
    // 3 of opacity and the bar gains one point (255 / 3 = 85 strokes). True
    // once the overlay is gone.
    bool brush(eng::Node* overlay);

private:
    // The state, and the cover's tag that shows it.
    void mark(bool parked);
    bool isParked = false;
    eng::Point homePlace{};
};

// The glow a pouring bottle carries: "Lunetta png/showerglow.plist", sizes 60
// to 70, 200 particles a second falling (gravity (0, -600)), one colour from
// start to end; its row puts it in the bottle `pourer` (index `pourerIndex`)
// at (0.062239 w, 0.108958 h) of the window, z 3, scaled (0.05, scaleY),
// turned 60 degrees, stopped.
//
//   constexpr lunetta::Emission kGlow = lunetta::potionGlow({0, 204, 0});
//   lunetta::potionGlowRow(lunetta::into<&SnowScene::glow>, "pouringPotion", 0, &kGlow, 0.05f)
constexpr Emission potionGlow(eng::Color3B colour) {
    const eng::Color4F c{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1};
    return {.rate = 200,
            .startSize = 60,
            .endSize = 70,
            .gravity = eng::Point{0, -600},
            .startColor = c,
            .endColor = c};
}
constexpr NodeRow potionGlowRow(Into into, const char* pourer, int pourerIndex,
                                const Emission* glow, float scaleY, int index = 0) {
    return {.name = "glow",
            .index = index,
            .into = into,
            .shape = Shape::Emitter,
            .image = "Lunetta png/showerglow.plist",
            .parent = pourer,
            .parentIndex = pourerIndex,
            .at = {0.062239f, 0.108958f},
            .z = 3,
            .scale = 0.05f,
            .scaleY = scaleY,
            .rotation = 60,
            .emission = glow};
}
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

// The rescue scenes' star burst (createStarParticle's row): sizes 1 to 2 for
// 1 s, at (0.59974 w, 0.561719 h), z 100; stopped.
inline constexpr Emission kRescueStars{.startSize = 1, .endSize = 2, .duration = 1};
// The row as a table for `Layout::add`, filling the screen's member:
//   nodes.add(lunetta::kRescueStarBurst<&SnowScene::starBurst>);
template <auto Member>
inline constexpr NodeRow kRescueStarBurst[] = {{
    .name = "starBurst",
    .into = into<Member>,
    .shape = Shape::Emitter,
    .image = "Lunetta png/Dresses/cloth_stars.plist",
    .at = {0.59974f, 0.561719f},
    .z = 100,
    .emission = &kRescueStars,
}};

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
