/*
 * Shows a movable container through a fixed window and lets touches drag it. Children and content
 * size go to the container, while the view's own size is the window, and the scroll offset is
 * simply the container's position. A drag moves the container directly; on release it either
 * glides on through decelerate() or goes to relocate(), which eases it back inside the limits.
 * visit() clips the drawing to the window.
 */
#include "eng/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "eng/Create.h"
#include "eng/IntervalActions.h"
#include "eng/Renderer.h"
#include "eng/TreeDump.h"

namespace eng {
namespace {
constexpr int kBounceActionTag = 0x5C011;
}

ScrollView* ScrollView::create(Size viewSize) {
    return createObject<ScrollView>(viewSize);
}

bool ScrollView::init(Size viewSize) {
    if (!Layer::init()) return false;
    container_ = Node::create();
    container_->setAnchorPoint({0, 0});
    // Calls the base version, because this class's own addChild() would put the container inside
    // itself.
    Node::addChild(container_, 0);
    setViewSize(viewSize);
    registerOneByOne(0, false);
    return true;
}

void ScrollView::setViewSize(Size s) {
    // Calls the base version, because this class's setContentSize() sizes the container instead.
    Node::setContentSize(s);
}

void ScrollView::setContentSize(Size s) {
    if (!container_) {  // during Layer::init, before the container exists
        Node::setContentSize(s);
        return;
    }
    container_->setContentSize(s);
    // A new size moves the limits, so the present offset may now lie outside them.
    relocate(false);
}

Size ScrollView::scrollContentSize() const {
    return container_ ? container_->contentSize() : Size{};
}

void ScrollView::addChild(Node* child, int zOrder) {
    if (!child) return;
    child->setIgnoreAnchorPointForPosition(false);
    child->setAnchorPoint({0, 0});
    container_->addChild(child, zOrder);
}

Point ScrollView::contentOffset() const {
    return container_->position();
}

Point ScrollView::minContainerOffset() const {
    const Size v = viewSize(), c = scrollContentSize();
    // With a view 100 wide and content 300 wide at scale 1, the lowest x is -200. Content 60 wide
    // gives 40, above the maximum of 0, which is how clamped() recognises short content.
    return {v.width - c.width * container_->scaleX(), v.height - c.height * container_->scaleY()};
}

Point ScrollView::maxContainerOffset() const {
    return {0, 0};
}

Point ScrollView::clamped(Point o) const {
    const Point lo = minContainerOffset(), hi = maxContainerOffset();
    // Short content: left-aligned and top-aligned.
    o.x = lo.x > hi.x ? hi.x : std::clamp(o.x, lo.x, hi.x);
    // Offsets count from the bottom, so short content is lifted by the gap: a view 100 high with
    // content 60 high rests at y 40, its top edges level.
    o.y = lo.y > hi.y ? lo.y : std::clamp(o.y, lo.y, hi.y);
    return o;
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // A bounce still running would go on writing the position and override the new offset.
    container_->stopActionByTag(kBounceActionTag);
    if (!animated) {
        container_->setPosition(offset);
        return;
    }
    Action* move = MoveTo::create(kBounceSeconds, offset);
    move->setTag(kBounceActionTag);
    container_->runAction(move);
}

void ScrollView::relocate(bool animated) {
    const Point now = contentOffset(), target = clamped(now);
    if (target == now) return;
    setContentOffset(target, animated);
}

Point ScrollView::allowed(Point d) const {
    switch (direction_) {
        case Direction::Horizontal:
            return {d.x, 0};
        case Direction::Vertical:
            return {0, d.y};
        case Direction::Both:
            break;
    }
    return d;
}

bool ScrollView::shown() const {
    // Touches come from the dispatcher and not through the tree, so a hidden ancestor has to be
    // looked for here.
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

bool ScrollView::onTouchBegan(Touch* t) {
    if (!shown()) return false;
    const Point local = convertToNodeSpace(t->location());
    if (!Rect{{0, 0}, viewSize()}.containsPoint(local)) return false;
    touch_ = t;
    dragging_ = false;
    lastDelta_ = {};
    // A new touch catches the moving content: both the glide and the bounce are stopped before the
    // drag begins.
    if (decelerating_) {
        unschedule(&ScrollView::decelerate);
        decelerating_ = false;
    }
    container_->stopActionByTag(kBounceActionTag);
    return true;
}

void ScrollView::onTouchMoved(Touch* t) {
    if (t != touch_) return;
    // Both points are converted to node space, so the content follows the finger even when the
    // view is scaled.
    const Point delta =
        allowed(convertToNodeSpace(t->location()) - convertToNodeSpace(t->previousLocation()));
    if (delta == Point{}) return;
    dragging_ = true;
    lastDelta_ = delta;
    Point next = contentOffset() + delta;
    if (!bounceable_) next = clamped(next);
    container_->setPosition(next);
}

void ScrollView::onTouchEnded(Touch* t) {
    if (t != touch_) return;
    touch_ = nullptr;
    // The last drag step serves as the starting speed. A slower release, or a tap, goes straight
    // to relocate(), which also resumes a return that the touch interrupted.
    if (dragging_ && lastDelta_.length() >= kStopSpeed) {
        decelerating_ = true;
        schedule(&ScrollView::decelerate, 0);
    } else {
        relocate(true);
    }
    dragging_ = false;
}

void ScrollView::onTouchCancelled(Touch* t) {
    if (t != touch_) return;
    touch_ = nullptr;
    dragging_ = false;
    relocate(true);
}

void ScrollView::decelerate(float) {
    const Point next = contentOffset() + lastDelta_;
    container_->setPosition(bounceable_ ? next : clamped(next));
    // The step shrinks by a constant factor per call and ignores the elapsed time, so the length
    // of the glide depends on how often this is called.
    lastDelta_ = lastDelta_ * kDecelerationRate;
    const Point lo = minContainerOffset(), hi = maxContainerOffset();
    const float insetX = kBounceInset * viewSize().width, insetY = kBounceInset * viewSize().height;
    const Point o = contentOffset();
    // For short content lo and hi change places, so std::min and std::max pick the resting offset:
    // with lo.x 40 and hi.x 0, the left limit is measured from 0.
    const bool farPast = o.x > hi.x + insetX || o.x < std::min(lo.x, hi.x) - insetX ||
                         o.y > std::max(hi.y, lo.y) + insetY || o.y < lo.y - insetY;
    if (lastDelta_.length() < kStopSpeed || farPast) {
        unschedule(&ScrollView::decelerate);
        decelerating_ = false;
        relocate(true);
    }
}

void ScrollView::onExit() {
    // Layer::onExit() ends the touch registration, so the current touch is forgotten here instead
    // of waiting for its end.
    touch_ = nullptr;
    dragging_ = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer& r, const AffineTransform& parentToTarget) {
    if (!isVisible()) return;
    const Size v = viewSize();
    const AffineTransform toTarget = nodeToParentTransform().concat(parentToTarget);
    // The clip is set in target coordinates, so the window is first taken through this node's and
    // its parents' transforms. It has to be in place before the children draw and is switched off
    // after them.
    r.setClipRect(toTarget.apply(Rect{0, 0, v.width, v.height}));
    Layer::visit(r, parentToTarget);
    r.setScissor(false);
}

void ScrollView::describe(JsonWriter& out) const {
    Layer::describe(out);
    out.field("offset", contentOffset());
    out.field("contentSize", scrollContentSize());
}

}  // namespace eng
