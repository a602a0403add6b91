/*
 * The scene tree's basic element: placement, children, actions and scheduled calls. A parent holds
 * one reference on each child and keeps the list sorted by z. Entering and leaving the running
 * scene goes down the whole subtree, and a child added to a running node enters at once. Matrices
 * are cached and rebuilt on the next read after a change. Actions can stop or start others while
 * being stepped, so their slots are emptied in place and the list is closed up only after the
 * outermost step.
 */
#include "eng/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "eng/Action.h"
#include "eng/Create.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/TreeDump.h"

namespace eng {
namespace {
long gLiveNodes = 0;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

Node* Node::create() {
    return createObject<Node>();
}

Node::Node() {
    ++gLiveNodes;
}

Node::~Node() {
    --gLiveNodes;
    Director& d = Director::instance();
    d.scheduler().unscheduleAll(this);
    for (Action*& a : actions_) {
        if (!a) continue;
        // The slot is emptied first, so code run by stop() no longer finds the action on this
        // node.
        Action* dead = std::exchange(a, nullptr);
        dead->stop();
        dead->release();
    }
    if (actionSlot_ >= 0) d.actionManager().remove(this);
    for (Node* c : children_) {
        // Others may still hold the child, and it must not point to a dead parent.
        c->parent_ = nullptr;
        c->release();
    }
}

long Node::liveNodes() {
    return gLiveNodes;
}

// --- placement ---------------------------------------------------------------

void Node::setPosition(Point p) {
    position_ = p;
    markDirty();
}
void Node::setAnchorPoint(Point a) {
    anchor_ = a;
    markDirty();
}
void Node::setContentSize(Size s) {
    size_ = s;
    markDirty();
}
void Node::setScale(float s) {
    setScale(s, s);
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markDirty();
}
void Node::setScaleX(float s) {
    scaleX_ = s;
    markDirty();
}
void Node::setScaleY(float s) {
    scaleY_ = s;
    markDirty();
}
void Node::setRotation(float r) {
    rotation_ = r;
    markDirty();
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markDirty();
}

// --- tree --------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Keeps the z the child already has, which setZOrder may have stored before there was a
    // parent.
    addChild(child, child ? child->zOrder_ : 0);
}

void Node::addChild(Node* child, int z, int tag) {
    if (child) child->tag_ = tag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z) {
    if (!child) return;
    if (child->parent_) {
        logWarning("addChild: the node already has a parent; ignored");
        return;
    }
    // Starts at this node, so adding a node to itself is refused along with adding an ancestor. A
    // cycle would make the walks up and down the tree endless.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            logWarning("addChild: a node cannot be its own descendant; ignored");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    insertChild(child, z);
    // Comes last, so the child already has its parent and its place when it enters.
    if (running_) child->onEnter();
}

// Keeps children_ sorted by z. Adding z 0 to a list with z 0, 0, 5 puts the child at index 2,
// after its equals.
void Node::insertChild(Node* child, int z) {
    child->zOrder_ = z;
    // After every child of lower or equal z: arrival order among equals.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const Node* n) { return zz < n->zOrder_; });
    children_.insert(pos, child);
}

void Node::setZOrder(int z) {
    if (!parent_) {
        zOrder_ = z;
        return;
    }
    auto& sib = parent_->children_;
    // Only the place changes, not the reference count. The node lands after siblings of equal z,
    // even when z is the one it had.
    sib.erase(std::find(sib.begin(), sib.end(), this));
    parent_->insertChild(this, z);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = childByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // The list is looked at afresh each round, since exit handlers may remove siblings.
    while (!children_.empty())
        detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* c = children_[index];
    // Exit and cleanup run while the child is still in the tree, so handlers can reach the parent.
    if (c->running_) c->onExit();
    if (cleanup) c->cleanup();
    // onExit may have changed the list (a handler removing siblings): find again.
    auto it = std::find(children_.begin(), children_.end(), c);
    // Not found means a handler already detached this child and gave up the parent's reference;
    // going on would drop it twice.
    if (it == children_.end()) return;
    children_.erase(it);
    c->parent_ = nullptr;
    // Freed after the tick, never in the middle of someone's walk.
    c->autorelease();
}

// Looks at direct children only and returns the first match in drawing order.
Node* Node::childByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

// --- space -------------------------------------------------------------------

const AffineTransform& Node::nodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    const Point ap = anchorPointInPoints();
    float x = position_.x, y = position_.y;
    // Cancels the anchor's share in tx and ty below. With anchor point (50, 25), position (200,
    // 100) and no rotation or scale, tx is 150; with the flag it is 200. Rotation and scale still
    // turn about the anchor.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    float c = 1, s = 0;
    if (rotation_ != 0) {
        const float rad = -rotation_ * kPi / 180.0f;  // clockwise on screen
        c = std::cos(rad);
        s = std::sin(rad);
    }
    AffineTransform t;
    // For rotation 90, c is 0 and s is -1, so at scale 1 the local x axis (1, 0) maps to (0, -1).
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // The anchor lands on (x, y).
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
    return transform_;
}

// Applies the node's own matrix first, then each parent's up to the root. The product is not
// cached, so the cost grows with depth.
AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = t.concat(p->nodeToParentTransform());
    return t;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().inverse();
}

Point Node::convertToNodeSpace(Point world) const {
    return worldToNodeTransform().apply(world);
}

Point Node::convertToWorldSpace(Point local) const {
    return nodeToWorldTransform().apply(local);
}

// In the parent's space, so compare it with points converted by the parent, not by this node.
Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0, 0, size_.width, size_.height});
}

// --- actions -------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    if (action->target()) {
        logWarning("runAction: the action already runs on a node; ignored");
        return nullptr;
    }
    // The node's own reference, given up when the action finishes or is stopped.
    action->retain();
    // Not in a walk under way, even when this node's turn is still to come.
    action->firstWalk_ = Director::instance().actionManager().walks() + 1;
    actions_.push_back(action);
    action->startWithTarget(this);
    if (actionSlot_ < 0) Director::instance().actionManager().add(this);
    return action;
}

// Steps the actions that were there when the pass began. An action started while walks() is 7 gets
// firstWalk_ 8, so a pass with walk 7 skips it. Leaving the scene or a pending scene change ends
// the pass early.
void Node::stepActions(TimeUnits dt, unsigned long long walk) {
    ++steppingDepth_;
    const std::size_t n = actions_.size();
    const Director& director = Director::instance();
    for (std::size_t i = 0; i < n && running_ && !director.isSceneChangePending(); ++i) {
        Action* a = actions_[i];
        if (!a || a->firstWalk_ > walk) continue;
        // step may stop this very action and drop the node's reference; the extra one keeps it
        // valid for isDone.
        a->retain();
        a->step(dt);
        // If the slot no longer holds the action, it was stopped during its step, and must not be
        // stopped and released again.
        if (a->isDone() && actions_[i] == a) {
            actions_[i] = nullptr;
            a->stop();
            a->release();
        }
        a->release();
    }
    --steppingDepth_;
    // An inner pass must not shift the slots that an outer one still indexes.
    if (steppingDepth_ == 0) {
        std::erase(actions_, nullptr);
        if (actions_.empty() && actionSlot_ >= 0) Director::instance().actionManager().remove(this);
    }
}

void Node::stopAction(Action* action) {
    auto it = std::find(actions_.begin(), actions_.end(), action);
    // The null test matters during a step, when a null action would match an emptied slot.
    if (!action || it == actions_.end()) return;
    *it = nullptr;
    action->stop();
    action->release();
    if (steppingDepth_ == 0) {
        std::erase(actions_, nullptr);
        if (actions_.empty() && actionSlot_ >= 0) Director::instance().actionManager().remove(this);
    }
}

void Node::stopActionByTag(int tag) {
    // Otherwise this would stop the first action that carries no tag of its own.
    if (tag == Action::kInvalidTag) return;
    if (Action* a = actionByTag(tag)) stopAction(a);
}

void Node::stopAllActions() {
    // The size is read each round, so actions started by a stop() are stopped as well.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (Action* a = actions_[i]) {
            actions_[i] = nullptr;
            a->stop();
            a->release();
        }
    }
    if (steppingDepth_ == 0) {
        actions_.clear();
        if (actionSlot_ >= 0) Director::instance().actionManager().remove(this);
    }
}

Action* Node::actionByTag(int tag) const {
    for (Action* a : actions_)
        if (a && a->tag() == tag) return a;
    return nullptr;
}

// Can be less than actions_.size() during a step, when emptied slots are still in the list.
std::size_t Node::runningActionCount() const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](Action* a) { return a != nullptr; }));
}

// --- scheduler -------------------------------------------------------------------

void Node::scheduleKeyed(const Key& key, std::function<void(float)> fn, float interval) {
    Director::instance().scheduler().schedule(this, key, std::move(fn), interval);
}

void Node::unscheduleKeyed(const Key& key) {
    Director::instance().scheduler().unschedule(this, key);
}

void Node::unscheduleAll() {
    Director::instance().scheduler().unscheduleAll(this);
}

// --- life ----------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    // By index, because a handler that changes the list would invalidate iterators.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->onEnter();
}

void Node::onExit() {
    // Also ends a stepActions loop under way on this node.
    running_ = false;
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->onExit();
}

// Reaches the whole subtree. A child removed without cleanup keeps its actions and scheduled calls
// for when it is added again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->cleanup();
}

// --- inspection ------------------------------------------------------------------------

std::string Node::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free. If it fails, the mangled name is
    // returned.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void Node::describe(JsonWriter& out) const {
    out.field("type", typeName());
    if (const std::string_view img = imageName(); img.empty())
        out.null("image");
    else
        out.field("image", img);
    out.field("tag", tag_);
    out.field("z", zOrder_);
    out.field("pos", position_);
    out.field("anchor", anchor_);
    out.field("scale", Point{scaleX_, scaleY_});
    out.field("rotation", static_cast<double>(rotation_));
    out.field("opacity", static_cast<int>(opacity_));
    out.field("visible", visible_);
    out.pair("flip", flippedX(), flippedY());
    out.field("box", boundingBox());
    out.field("world", nodeToWorldTransform().apply(Rect{0, 0, size_.width, size_.height}));
    if (!name_.empty()) out.field("name", name_);
    out.field("size", size_);
    // Room for '#', six digits and the end mark: (255, 128, 0) gives #ff8000.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", color_.r, color_.g, color_.b);
    out.field("color", std::string_view(hex));
    out.field("actions", static_cast<int>(runningActionCount()));
}

}  // namespace eng
