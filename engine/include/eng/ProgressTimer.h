#pragma once
// A progress bar: shows part of a sprite's picture by percentage.
//
// Bar type: the visible part is a rectangle of the picture. Along each axis
// with change rate 1 it covers `percentage` of the picture and grows out of
// the midpoint; an axis with rate 0 always shows in full. So midpoint (0, 0)
// with rate (0, 1) fills upwards from the bottom, midpoint (0, 1) with rate
// (0, 1) is revealed from the top down, midpoint (0.5, *) with rate (1, 0)
// grows from the centre both ways. Percentage is clamped to 0..100; ProgressTo
// (IntervalActions.h) drives it.
//
// The timer draws the sprite's picture, colour, opacity, flips and blend
// function in its own place: the sprite is not a child and its own position
// is not used. The timer's content size is the sprite's. The timer's opacity
// is passed on to its sprite (also to one set later), so fading the timer
// fades what it draws.
//
//   auto* bar = ProgressTimer::create(Sprite::create("Lunetta png/bar.png"));
//   bar->setType(ProgressTimer::Type::Bar);
//   bar->setMidpoint({0, 0});
//   bar->setBarChangeRate({0, 1});
//   bar->setPercentage(0);
//   cover->addChild(bar);
//   bar->runAction(ProgressTo::create(2.0, 100));
#include "eng/IntervalActions.h"
#include "eng/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node, public PercentageTarget {
public:
    enum class Type { Bar };

    static ProgressTimer* create(Sprite* sprite);
    using Node::init;  // an overload beside the inherited one, not a replacement
    bool init(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type t) { type_ = t; }
    Type type() const { return type_; }
    // In the picture's unit square, (0, 0) lower left; clamped to 0..1.
    void setMidpoint(Point m);
    Point midpoint() const { return midpoint_; }
    // Per axis, 0 (always full) to 1 (follows the percentage); clamped.
    void setBarChangeRate(Point r);
    Point barChangeRate() const { return rate_; }
    void setPercentage(float p) override;
    void setOpacity(std::uint8_t o) override;
    float percentage() const override { return percentage_; }
    Sprite* sprite() const { return sprite_; }
    void setSprite(Sprite* sprite);

    // The visible part in the timer's space.
    Rect visibleRect() const;

    void draw(Renderer& r) override;
    void describe(JsonWriter& out) const override;

private:
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Bar;
    Point midpoint_{0.5f, 0.5f};
    Point rate_{1, 1};
    float percentage_ = 0;
};

}  // namespace eng
