#pragma once
// Actions that change a node over a duration. "To" actions read the node's
// value on their first step (Action.h) and end exactly on their target value.
//
//   sprite->runAction(MoveTo::create(0.7, {384, 512}));
//   sprite->runAction(ScaleTo::create(0.2, 1.0f));
//   bar->runAction(ProgressTo::create(2.0, 100));
#include <cstdint>

#include "eng/Action.h"
#include "eng/Geometry.h"

namespace eng {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(double seconds, Point to);
    bool init(double seconds, Point to);
    void update(double t) override;

protected:
    void onBegin() override;

private:
    Point from_, to_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(double seconds, float s);
    static ScaleTo* create(double seconds, float sx, float sy);
    bool init(double seconds, float sx, float sy);
    void update(double t) override;

protected:
    void onBegin() override;

private:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

// Turns the shorter way round to `degrees` and ends exactly on it.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(double seconds, float degrees);
    bool init(double seconds, float degrees);
    void update(double t) override;

protected:
    void onBegin() override;

private:
    float from_ = 0, to_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(double seconds, float degrees);
    bool init(double seconds, float degrees);
    void update(double t) override;

protected:
    void onBegin() override;

private:
    float from_ = 0, by_ = 0;
};

// Opacity 0 -> 255 over the duration.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(double seconds);
    bool init(double seconds);
    void update(double t) override;
};

// Opacity 255 -> 0 over the duration.
class FadeOut : public ActionInterval {
public:
    static FadeOut* create(double seconds);
    bool init(double seconds);
    void update(double t) override;
};

// From the node's opacity to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double seconds, std::uint8_t opacity);
    bool init(double seconds, std::uint8_t opacity);
    void update(double t) override;

protected:
    void onBegin() override;

private:
    std::uint8_t from_ = 255, to_ = 255;
};

// Moves to `to` in `jumps` parabolic hops of `height`.
class JumpTo : public ActionInterval {
public:
    static JumpTo* create(double seconds, Point to, float height, int jumps);
    bool init(double seconds, Point to, float height, int jumps);
    void update(double t) override;

protected:
    void onBegin() override;

private:
    Point from_, to_;
    float height_ = 0;
    int jumps_ = 1;
};

struct BezierConfig {
    Point controlPoint1;
    Point controlPoint2;
    Point endPosition;
};

// Moves along the cubic curve from the node's position through two control
// points to the end position.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(double seconds, const BezierConfig& c);
    bool init(double seconds, const BezierConfig& c);
    void update(double t) override;

protected:
    void onBegin() override;

private:
    Point from_;
    BezierConfig config_;
};

// Something with a percentage from 0 to 100 (the progress bar).
class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual float percentage() const = 0;
    virtual void setPercentage(float p) = 0;
};

// From the target's percentage to `percent`; does nothing on a node that has none.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(double seconds, float percent);
    bool init(double seconds, float percent);
    void update(double t) override;

protected:
    void onBegin() override;

private:
    PercentageTarget* holder_ = nullptr;
    float from_ = 0, to_ = 0;
};

}  // namespace eng
