#pragma once
// The scene tree's node.
//
// Space: a node's position, bounding box and z-order are in its parent's
// space, in design units with y up. The position is that of the anchor point
// (a fraction of the content size, (0.5, 0.5) by default), unless the node
// ignores the anchor for its position (scenes and layers): then the position
// is its lower-left corner while scale and rotation still turn about the anchor.
// Rotation is in degrees, clockwise.
//
// Tree: a node owns (retains) its children. Children are kept in drawing
// order: ascending z-order, equal z in the order they were added (or last
// re-ordered). A higher z-order draws on top. A hidden node keeps its place and
// bounding box; it hides its children from drawing. Opacity and colour do not
// cascade to children.
//
// Life: a node is "running" while it is in the running scene's tree. Only
// running nodes advance their actions and scheduled call-backs. Removing a
// node with clean-up stops its actions and call-backs for good; without
// clean-up they wait until it is added to a running tree again. A removed node
// is released at the end of the tick, so removing one from inside its own
// call-back is safe.
//
//   auto* pot = Node::create();
//   pot->setPosition({0.5f * w, 0.3f * h});
//   layer->addChild(pot, 2, 7);                 // z-order 2, tag 7
//   pot->runAction(MoveTo::create(1.0, {100, 100}));
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/GameTime.h"
#include "eng/Geometry.h"
#include "eng/Ref.h"

namespace eng {

class Action;
class JsonWriter;
class Renderer;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- placement -------------------------------------------------------
    void setPosition(Point p);
    void setPosition(float x, float y) { setPosition(Point{x, y}); }
    Point position() const { return position_; }
    void setAnchorPoint(Point a);
    Point anchorPoint() const { return anchor_; }
    Point anchorPointInPoints() const {
        return {anchor_.x * size_.width, anchor_.y * size_.height};
    }
    virtual void setContentSize(Size s);
    Size contentSize() const { return size_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The x factor; meaningful when both are equal.
    float scale() const { return scaleX_; }
    void setRotation(float degreesClockwise);
    float rotation() const { return rotation_; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool ignoresAnchorPointForPosition() const { return ignoreAnchor_; }

    // --- look --------------------------------------------------------------
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t opacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // --- identity ----------------------------------------------------------
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& name() const { return name_; }

    // --- tree --------------------------------------------------------------
    void addChild(Node* child);
    // The one to override for nodes that place their children elsewhere.
    virtual void addChild(Node* child, int zOrder);
    void addChild(Node* child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void setZOrder(int z);
    int zOrder() const { return zOrder_; }
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    // The first child with the tag, in drawing order.
    Node* childByTag(int tag) const;

    // --- space -------------------------------------------------------------
    // (0, 0, width, height) in the parent's space.
    Rect boundingBox() const;
    const AffineTransform& nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Point convertToNodeSpace(Point world) const;
    Point convertToWorldSpace(Point local) const;

    // --- actions -------------------------------------------------------------
    // Starts `action` on this node (retained). It advances from the next update
    // that runs while the node is running; one action runs on one node at a time.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    // Stops the first running action with the tag, if any.
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* actionByTag(int tag) const;
    std::size_t runningActionCount() const;

    // --- scheduled call-backs -------------------------------------------------
    // Calls `fn(interval)` every `interval` seconds of game time, the first
    // time one interval after scheduling (interval 0: every tick). Scheduling
    // the same member again changes its interval.
    template <class T>
    void schedule(void (T::*fn)(float), float interval) {
        T* self = static_cast<T*>(this);
        scheduleKeyed(
            keyOf(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) {
        unscheduleKeyed(keyOf(fn));
    }
    void unscheduleAll();

    // --- life ------------------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and call-backs of this node and its subtree for good.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing and inspection -----------------------------------------------
    // Draws this node alone (children are visited by the renderer).
    virtual void draw(Renderer&) {}
    // Draws this node and its subtree into the renderer's current target:
    // children of negative z-order first, then the node, then the others.
    // A hidden node draws nothing. `parentToTarget` maps the parent's space
    // to the target (identity draws the node with its own transform only).
    // Drawing reads the tree and changes nothing a tick reads.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToTarget);
    // Adds the node's own fields to a tree dump (TreeDump.h).
    virtual void describe(JsonWriter& out) const;
    // The picture the node shows (a file or an atlas frame), empty for none.
    virtual std::string_view imageName() const { return {}; }
    // Mirrored horizontally, vertically.
    virtual bool flippedX() const { return false; }
    virtual bool flippedY() const { return false; }
    // The class name as written in the source ("LevelSelection", "eng::Sprite").
    std::string typeName() const;

    // How many Node objects are alive (leak checks).
    static long liveNodes();

    Node();

private:
    friend class ActionManager;
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    template <class M>
    static Key keyOf(M m) {
        static_assert(sizeof(M) <= sizeof(Key));
        Key k{};
        std::memcpy(k.data(), &m, sizeof(M));
        return k;
    }
    void scheduleKeyed(const Key& key, std::function<void(float)> fn, float interval);
    void unscheduleKeyed(const Key& key);
    void insertChild(Node* child, int z);
    void detachChild(std::size_t index, bool cleanup);
    void markDirty() { transformDirty_ = true; }
    // Advances this node's actions that may step in action walk `walk`;
    // called by the action manager.
    void stepActions(TimeUnits dt, unsigned long long walk);

    Point position_;
    Point anchor_{0.5f, 0.5f};
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool running_ = false;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;

    std::vector<Action*> actions_;
    int actionSlot_ = -1;  // index in the action manager's list, -1 when absent
    int steppingDepth_ = 0;
};

}  // namespace eng
