/*
 * Bends the progress of an interval action. The ease keeps the clock, using the inner action's
 * duration, and passes curved progress straight to the inner update(); the inner step() is never
 * called.
 */
#include "eng/Easing.h"

#include <cmath>

#include "eng/Create.h"

namespace eng {
namespace easing {

double backIn(double t) {
    const double s = kBackOvershoot;
    // For a positive s this is below 0 until t reaches s / (s + 1), so an inner action must accept
    // progress outside 0 to 1.
    return t * t * ((s + 1) * t - s);
}

double backOut(double t) {
    const double s = kBackOvershoot;
    t -= 1;
    // This is backIn turned round: 1 - backIn(1 - t).
    return t * t * ((s + 1) * t + s) + 1;
}

double backInOut(double t) {
    const double s = kBackOvershoot * 1.525;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

double bounceOut(double t) {
    // Four parabolas of equal steepness; since d * d equals n, the first reaches 1 at t = 1 / d.
    // For t = 0.5 the second gives 0.015625 + 0.75 = 0.765625.
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

double sineInOut(double t) {
    return -(std::cos(M_PI * t) - 1) / 2;
}

}  // namespace easing

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) return false;
    inner_ = inner;
    inner_->retain();
    setDurationUnits(inner->durationUnits());
    return true;
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::onBegin() {
    // With the inner step() bypassed, nothing else would run its onBegin() before the first
    // update.
    inner_->begin();
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(double t) {
    // The ends are exact whatever the curve's rounding.
    inner_->update(t == 1.0 ? 1.0 : (t == 0.0 ? 0.0 : ease(t)));
}

EaseBackIn* EaseBackIn::create(ActionInterval* i) {
    return createObject<EaseBackIn>(i);
}
EaseBackOut* EaseBackOut::create(ActionInterval* i) {
    return createObject<EaseBackOut>(i);
}
EaseBackInOut* EaseBackInOut::create(ActionInterval* i) {
    return createObject<EaseBackInOut>(i);
}
EaseBounceOut* EaseBounceOut::create(ActionInterval* i) {
    return createObject<EaseBounceOut>(i);
}
EaseSineInOut* EaseSineInOut::create(ActionInterval* i) {
    return createObject<EaseSineInOut>(i);
}

}  // namespace eng
