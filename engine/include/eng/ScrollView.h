#pragma once
// A scrolling window onto a larger container.
//
// The view shows `viewSize` (its own content size, in its own space, placed
// by its lower-left corner like a layer) of a container whose size is set
// with setContentSize. Children added to the view go into the container and
// are placed by their lower-left corner (anchor (0, 0)). The container's
// position is the content offset: 0 shows the content's lower-left corner at
// the view's lower-left corner; the offset runs from viewSize - contentSize
// up to 0 on each axis. Content smaller than the view sits at the left and at
// the top.
//
// Touch: a touch that starts inside the view is followed one-by-one
// (priority 0) and never swallowed, so the screen's own handlers see it too.
// Dragging moves the container along the allowed direction (going past an
// edge is allowed while dragging). On release the last move's speed carries
// on and decays by 5 % a tick; past an edge, or once slow, the container
// bounces back inside its range over 0.15 s. All of it runs in ticks.
// Drawing is clipped to the view's rectangle.
//
//   auto* grid = ScrollView::create({trayW, trayH + 90});
//   grid->setContentSize({k * w, trayH});
//   grid->setDirection(ScrollView::Direction::Horizontal);
//   grid->addChild(item);                       // into the container
//   Point p = item->parent()->convertToNodeSpace(touchPoint);  // scroll-aware
#include "eng/Scene.h"

namespace eng {

class ScrollView : public Layer {
public:
    enum class Direction { Horizontal, Vertical, Both };
    static constexpr float kDecelerationRate = 0.95f;
    static constexpr float kStopSpeed = 1.0f;  // units per tick
    static constexpr double kBounceSeconds = 0.15;
    static constexpr float kBounceInset = 0.2f;  // of the view size, past an edge

    static ScrollView* create(Size viewSize);
    bool init(Size viewSize);
    bool init() override { return init({200, 200}); }

    void setViewSize(Size s);
    Size viewSize() const { return contentSize(); }
    // The container's size, not the view's.
    void setContentSize(Size s) override;
    Size scrollContentSize() const;
    Node* container() const { return container_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction direction() const { return direction_; }
    void setBounceable(bool on) { bounceable_ = on; }

    Point contentOffset() const;
    // Animated: moves there over the bounce time.
    void setContentOffset(Point offset, bool animated = false);
    Point minContainerOffset() const;
    Point maxContainerOffset() const;
    bool isDragging() const { return dragging_; }
    bool isMoving() const { return decelerating_; }

    // Children go into the container, anchored at their lower-left corner.
    using Node::addChild;
    void addChild(Node* child, int zOrder) override;

    bool onTouchBegan(Touch* t) override;
    void onTouchMoved(Touch* t) override;
    void onTouchEnded(Touch* t) override;
    void onTouchCancelled(Touch* t) override;
    void onExit() override;
    void describe(JsonWriter& out) const override;
    // Draws the container clipped to the view's rectangle.
    void visit(Renderer& r, const AffineTransform& parentToTarget) override;

private:
    bool shown() const;
    Point allowed(Point delta) const;
    Point clamped(Point offset) const;
    void decelerate(float dt);
    void relocate(bool animated);

    Node* container_ = nullptr;
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    Touch* touch_ = nullptr;  // owned by the dispatcher
    bool dragging_ = false;
    bool decelerating_ = false;
    Point lastDelta_;
};

}  // namespace eng
