/*
 * Actions that change one node property over time, towards a goal or by a given amount. init()
 * stores the duration and the goal, onBegin() reads the start value from the target where one is
 * needed, and update(t) sets the property for progress t, with 1.0 as the end. onBegin() therefore
 * has to run before update(), and apart from ProgressTo these actions use target_ without checking
 * it for null.
 */
#include "eng/IntervalActions.h"

#include <cmath>

#include "eng/Create.h"
#include "eng/Node.h"

namespace eng {
namespace {
// Computes in double and narrows once at the end. t is not clamped, so a value outside 0 to 1 runs
// past the end points.
float lerp(float a, float b, double t) {
    return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}
Point lerp(Point a, Point b, double t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}
// Clamps before rounding, since a value outside 0 to 255 would wrap in the 8-bit result. Halves
// round up here: 127.5 becomes 128.
std::uint8_t toOpacity(double v) {
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(std::lround(v));
}
}  // namespace

// --- MoveTo ---------------------------------------------------------------------
MoveTo* MoveTo::create(double s, Point to) {
    return createObject<MoveTo>(s, to);
}
bool MoveTo::init(double s, Point to) {
    setDuration(s);
    to_ = to;
    return true;
}
void MoveTo::onBegin() {
    from_ = target_->position();
}
void MoveTo::update(double t) {
    // At exactly 1.0 the stored goal is used as it is, so no rounding from lerp() is left in the
    // final position.
    target_->setPosition(t == 1.0 ? to_ : lerp(from_, to_, t));
}

// --- ScaleTo --------------------------------------------------------------------
ScaleTo* ScaleTo::create(double s, float f) {
    return createObject<ScaleTo>(s, f, f);
}
ScaleTo* ScaleTo::create(double s, float sx, float sy) {
    return createObject<ScaleTo>(s, sx, sy);
}
bool ScaleTo::init(double s, float sx, float sy) {
    setDuration(s);
    toX_ = sx;
    toY_ = sy;
    return true;
}
void ScaleTo::onBegin() {
    fromX_ = target_->scaleX();
    fromY_ = target_->scaleY();
}
void ScaleTo::update(double t) {
    if (t == 1.0)
        target_->setScale(toX_, toY_);
    else
        target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

// --- RotateTo / RotateBy ------------------------------------------------------------
RotateTo* RotateTo::create(double s, float deg) {
    return createObject<RotateTo>(s, deg);
}
bool RotateTo::init(double s, float deg) {
    setDuration(s);
    to_ = deg;
    return true;
}
void RotateTo::onBegin() {
    from_ = target_->rotation();
    // Limits the turn to half a circle either way, so the node takes the shorter way round. From
    // 350 to 10 the remainder is -340, which is below -180, so 360 is added and diff_ becomes 20.
    float diff = std::fmod(to_ - from_, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    diff_ = diff;
}
void RotateTo::update(double t) {
    // The path ends at from_ + diff_, which may be whole turns away from to_: 370 instead of 10
    // when turning from 350 to 10. Setting to_ at 1.0 leaves the angle that was asked for.
    target_->setRotation(t == 1.0 ? to_ : lerp(from_, from_ + diff_, t));
}

RotateBy* RotateBy::create(double s, float deg) {
    return createObject<RotateBy>(s, deg);
}
bool RotateBy::init(double s, float deg) {
    setDuration(s);
    by_ = deg;
    return true;
}
void RotateBy::onBegin() {
    from_ = target_->rotation();
}
void RotateBy::update(double t) {
    // The angle is not reduced as in RotateTo, so a by_ of 720 turns the node twice and leaves it
    // at from_ + 720.
    target_->setRotation(lerp(from_, from_ + by_, t));
}

// --- fades ------------------------------------------------------------------------
FadeIn* FadeIn::create(double s) {
    return createObject<FadeIn>(s);
}
bool FadeIn::init(double s) {
    setDuration(s);
    return true;
}
// Starts from 0 whatever opacity the target had, which is why there is no onBegin(). FadeOut
// likewise starts from 255.
void FadeIn::update(double t) {
    target_->setOpacity(toOpacity(255.0 * t));
}

FadeOut* FadeOut::create(double s) {
    return createObject<FadeOut>(s);
}
bool FadeOut::init(double s) {
    setDuration(s);
    return true;
}
void FadeOut::update(double t) {
    target_->setOpacity(toOpacity(255.0 * (1.0 - t)));
}

FadeTo* FadeTo::create(double s, std::uint8_t o) {
    return createObject<FadeTo>(s, o);
}
bool FadeTo::init(double s, std::uint8_t o) {
    setDuration(s);
    to_ = o;
    return true;
}
void FadeTo::onBegin() {
    from_ = target_->opacity();
}
void FadeTo::update(double t) {
    target_->setOpacity(toOpacity(from_ + (to_ - from_) * t));
}

// --- JumpTo ---------------------------------------------------------------------------
JumpTo* JumpTo::create(double s, Point to, float height, int jumps) {
    return createObject<JumpTo>(s, to, height, jumps);
}
bool JumpTo::init(double s, Point to, float height, int jumps) {
    setDuration(s);
    to_ = to;
    height_ = height;
    // At least one jump, because with 0 the hop in update() would stay at zero.
    jumps_ = jumps > 0 ? jumps : 1;
    return true;
}
void JumpTo::onBegin() {
    from_ = target_->position();
}
void JumpTo::update(double t) {
    if (t == 1.0) {
        target_->setPosition(to_);
        return;
    }
    // frac is the progress within the current jump. The parabola 4 * frac * (1 - frac) is 0 at
    // both ends and 1 in the middle: with two jumps, t = 0.25 gives frac 0.5 and a hop of the full
    // height_.
    const double frac = std::fmod(t * jumps_, 1.0);
    const double hop = height_ * 4.0 * frac * (1.0 - frac);
    const Point base = lerp(from_, to_, t);
    target_->setPosition(base.x, static_cast<float>(base.y + hop));
}

// --- BezierTo -------------------------------------------------------------------------
BezierTo* BezierTo::create(double s, const BezierConfig& c) {
    return createObject<BezierTo>(s, c);
}
bool BezierTo::init(double s, const BezierConfig& c) {
    setDuration(s);
    config_ = c;
    return true;
}
void BezierTo::onBegin() {
    from_ = target_->position();
}
void BezierTo::update(double t) {
    if (t == 1.0) {
        target_->setPosition(config_.endPosition);
        return;
    }
    const double u = 1 - t;
    // Cubic Bezier weights, which add up to 1 for any t. At t = 0.5 they are 0.125, 0.375, 0.375
    // and 0.125.
    const double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
    auto mix = [&](float a, float b, float c, float d) {
        return static_cast<float>(k0 * a + k1 * b + k2 * c + k3 * d);
    };
    target_->setPosition(
        mix(from_.x, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x),
        mix(from_.y, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y));
}

// --- ProgressTo -------------------------------------------------------------------------
ProgressTo* ProgressTo::create(double s, float percent) {
    return createObject<ProgressTo>(s, percent);
}
bool ProgressTo::init(double s, float percent) {
    setDuration(s);
    to_ = percent;
    return true;
}
void ProgressTo::onBegin() {
    // Looked up once per run and kept for update(). A target that is not a PercentageTarget leaves
    // holder_ null, and the action then runs its time without effect.
    holder_ = dynamic_cast<PercentageTarget*>(target_);
    from_ = holder_ ? holder_->percentage() : 0;
}
void ProgressTo::update(double t) {
    if (holder_) holder_->setPercentage(t == 1.0 ? to_ : lerp(from_, to_, t));
}

}  // namespace eng
