#pragma once
// Motions several screens share, with their times and curves as parameters.
// Each returns a new autoreleased action for one node (Action.h); a null
// step in a list is skipped.
//
//   princess->runAction(lunetta::slideAfter(0.5, landing, 0.5, lunetta::Ease::BackOut));
//   play->runAction(lunetta::pulse({.scaleX = 0.8f, .scaleY = 1.0f, .pause = 1.5}));
//   eyelids->runAction(lunetta::forever({DelayTime::create(4), FadeIn::create(0.1),
//                                        FadeOut::create(0.1)}));
//   runAction(lunetta::after(0.2, CallFunc::create(this, &GDPRScene::isAgreeButtonClicked)));
#include <initializer_list>

#include "eng/Geometry.h"

namespace eng {
class Action;
class ActionInterval;
class Node;
}  // namespace eng

namespace lunetta {

enum class Ease { None, BackIn, BackOut, BackInOut, BounceOut, SineInOut };

// `motion` reshaped by the curve (None: as it is).
eng::ActionInterval* eased(Ease ease, eng::ActionInterval* motion);

// Waits `wait` s, moves to `to` over `seconds` along the curve, then runs `then`.
eng::Action* slideAfter(double wait, eng::Point to, double seconds, Ease ease,
                        eng::Action* then = nullptr);

// Waits `wait` s, then runs `then` (a call-back, usually).
eng::Action* after(double wait, eng::Action* then);

// The steps one after another, again and again.
eng::Action* forever(std::initializer_list<eng::Action*> steps);

// A pulse for ever: to (scaleX, scaleY) in `out` s along `ease`, back to 1
// in `back` s, then a pause of `pause` s.
struct Pulse {
    float scaleX = 0.8f;
    float scaleY = 0.8f;
    double out = 0.2;
    double back = 0.2;
    double pause = 2.0;
    Ease ease = Ease::BounceOut;
};
eng::Action* pulse(const Pulse& p);

// Runs each action on `node` at once, side by side.
void together(eng::Node* node, std::initializer_list<eng::Action*> actions);

}  // namespace lunetta
