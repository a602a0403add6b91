/*
 * An easing is itself an interval action, so it can go wherever one is accepted, even inside
 * another easing. The base class holds the inner action, and the concrete classes differ only in
 * the curve ease() returns.
 */
#pragma once
// Easings wrap an interval action and reshape its progress with the standard
// Penner curves. Each ends exactly on the inner action's end state.
//
//   popup->runAction(EaseBackInOut::create(MoveTo::create(0.7, centre)));
#include "eng/Action.h"

namespace eng {

namespace easing {
inline constexpr double kBackOvershoot = 1.70158;
// Backs away before advancing: t * t * ((s + 1) * t - s) at t = 0.5 is about -0.088.
double backIn(double t);
double backOut(double t);
double backInOut(double t);  // overshoot 1.70158 * 1.525
double bounceOut(double t);  // the four-segment curve
double sineInOut(double t);  // -(cos(pi t) - 1) / 2
}  // namespace easing

class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;
    ActionInterval* inner() const { return inner_; }

protected:
    void onBegin() override;
    // Maps linear progress to eased progress; the back curves leave 0..1, so the inner action's
    // update() must cope with that.
    virtual double ease(double t) const = 0;

private:
    ActionInterval* inner_ = nullptr;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* inner);

protected:
    double ease(double t) const override { return easing::backIn(t); }
};
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);

protected:
    double ease(double t) const override { return easing::backOut(t); }
};
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* inner);

protected:
    double ease(double t) const override { return easing::backInOut(t); }
};
// Reaches 1 first at t = 1/2.75, about 0.364, then rebounds below it; unlike EaseBackOut it never
// passes the end.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* inner);

protected:
    double ease(double t) const override { return easing::bounceOut(t); }
};
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* inner);

protected:
    // Slow at both ends: t = 0.25 gives about 0.146, t = 0.5 gives 0.5.
    double ease(double t) const override { return easing::sineInOut(t); }
};

}  // namespace eng
