/*
 * Checks the node tree: child order, boxes and coordinate conversion, parent rules, lifetime,
 * paused actions, the text dump and the create pattern. Geometry tests build loose nodes and
 * compare numbers. Lifetime tests put nodes in a running scene and advance ticks, because removed
 * or unowned nodes are destroyed when the autorelease pool drains. Weak references and the
 * live-node counter tell whether a node is gone.
 */
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "eng/Create.h"
#include "eng/IntervalActions.h"
#include "eng/Node.h"
#include "eng/Scene.h"
#include "eng/TreeDump.h"

using namespace eng;
using testing_support::EngineTest;

namespace {
Node* sized(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}
// The tolerance absorbs float rounding from scaling and rotating.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}
std::vector<int> tagsOf(const Node* n) {
    std::vector<int> t;
    for (const Node* c : n->children())
        t.push_back(c->tag());
    return t;
}
}  // namespace

using NodeTest = EngineTest;

TEST_F(NodeTest, ChildrenAreInZOrderThenArrivalOrder) {
    Node* root = Node::create();
    root->addChild(Node::create(), 5, 1);
    root->addChild(Node::create(), 0, 2);
    root->addChild(Node::create(), 5, 3);
    root->addChild(Node::create(), -1, 4);
    root->addChild(Node::create(), 0, 5);
    // By z: tag 4 at -1, then 2 and 5 at 0, then 1 and 3 at 5. Equal z keeps the order of adding.
    EXPECT_EQ(tagsOf(root), (std::vector<int>{4, 2, 5, 1, 3}));
    root->childByTag(2)->setZOrder(5);  // re-ordering puts it last among equals
    EXPECT_EQ(tagsOf(root), (std::vector<int>{4, 5, 1, 3, 2}));
    root->removeChildByTag(1);
    EXPECT_EQ(tagsOf(root), (std::vector<int>{4, 5, 3, 2}));
    EXPECT_EQ(root->childByTag(99), nullptr);
}

TEST_F(NodeTest, BoundingBoxInParentSpace) {
    // The node is 20 by 40 and placed at (100, 100). Centred, its box starts at (100 - 10, 100 -
    // 20) = (90, 80). Scaled by 2 and 0.5 it is 40 by 20 and starts at (80, 90), and a quarter
    // turn swaps the sides to the same box. A negative scale must still give a positive width.
    struct Case {
        const char* what;
        Point anchor;
        float sx, sy, rot;
        Rect box;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, 1, 1, 0, {90, 80, 20, 40}},
        {"lower-left anchor", {0, 0}, 1, 1, 0, {100, 100, 20, 40}},
        {"scaled about anchor", {0.5f, 0.5f}, 2, 0.5f, 0, {80, 90, 40, 20}},
        {"negative scale flips in place", {0.5f, 0.5f}, -1, 1, 0, {90, 80, 20, 40}},
        {"quarter turn", {0.5f, 0.5f}, 1, 1, 90, {80, 90, 40, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = sized(20, 40);
        n->setPosition(100, 100);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        expectRect(n->boundingBox(), c.box.origin.x, c.box.origin.y, c.box.size.width,
                   c.box.size.height);
    }
}

TEST_F(NodeTest, RotationIsClockwise) {
    Node* n = sized(10, 10);
    n->setAnchorPoint({0, 0});
    n->setRotation(90);
    const Point p = n->convertToWorldSpace({10, 0});  // the right edge turns downwards
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, -10, 1e-4);
}

TEST_F(NodeTest, NodeAndWorldSpaceRoundTrip) {
    Node* outer = sized(100, 100);
    outer->setPosition(200, 300);
    outer->setScale(2);
    outer->setRotation(30);
    Node* inner = sized(10, 10);
    // With a size of 10 by 10 and a centred anchor, the local point (5, 5) is the one that sits at
    // (20, 10) in the outer node.
    inner->setPosition(20, 10);
    outer->addChild(inner);
    const Point world = inner->convertToWorldSpace({3, 4});
    const Point local = inner->convertToNodeSpace(world);
    EXPECT_NEAR(local.x, 3, 1e-3);
    EXPECT_NEAR(local.y, 4, 1e-3);
    // The child's anchor sits at its position in the parent's space.
    const Point anchorInOuter = outer->convertToNodeSpace(inner->convertToWorldSpace({5, 5}));
    EXPECT_NEAR(anchorInOuter.x, 20, 1e-3);
    EXPECT_NEAR(anchorInOuter.y, 10, 1e-3);
}

TEST_F(NodeTest, LayerZoomsAboutItsAnchorWhilePositionStays) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->contentSize(), (Size{768, 1024}));
    // A layer's position names its lower-left corner. A plain centred node of this size at (0, 0)
    // would have its box at (-384, -512).
    expectRect(layer->boundingBox(), 0, 0, 768, 1024);
    layer->setPosition(10, 20);
    expectRect(layer->boundingBox(), 10, 20, 768, 1024);
    layer->setPosition(0, 0);
    // Zoom about a station at (200, 300): that point stays where it is.
    layer->setAnchorPoint({200.0f / 768, 300.0f / 1024});
    layer->setScale(2);
    const Point station = layer->convertToWorldSpace({200, 300});
    EXPECT_NEAR(station.x, 200, 1e-3);
    EXPECT_NEAR(station.y, 300, 1e-3);
    // The corner moves away from the station at twice the distance: 200 - 2 * 200 = -200 and 300 -
    // 2 * 300 = -300.
    const Point corner = layer->convertToWorldSpace({0, 0});
    EXPECT_NEAR(corner.x, -200, 1e-3);
    EXPECT_NEAR(corner.y, -300, 1e-3);
}

TEST_F(NodeTest, HiddenNodeKeepsItsBoxAndPlace) {
    Node* root = Node::create();
    Node* a = sized(10, 10);
    root->addChild(a, 0, 1);
    root->addChild(Node::create(), 0, 2);
    a->setPosition(50, 50);
    a->setVisible(false);
    expectRect(a->boundingBox(), 45, 45, 10, 10);
    EXPECT_EQ(tagsOf(root), (std::vector<int>{1, 2}));
}

TEST_F(NodeTest, OpacityAndColourDoNotCascade) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(10);
    parent->setColor({1, 2, 3});
    // The child keeps the default values; the parent's settings apply to the parent alone.
    EXPECT_EQ(child->opacity(), 255);
    EXPECT_EQ(child->color(), (Color3B{255, 255, 255}));
}

TEST_F(NodeTest, RefusesSecondParentAndCycles) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    Node* other = Node::create();
    other->addChild(b);
    EXPECT_EQ(b->parent(), a);
    // The node a is already the parent of b, so this would close a loop. It is refused and a stays
    // without a parent.
    b->addChild(a);
    EXPECT_EQ(a->parent(), nullptr);
    a->addChild(a);
    EXPECT_EQ(a->childCount(), 1u);
    // One warning for each refusal: the second parent, the loop and the node added to itself.
    EXPECT_EQ(events.count(EventKind::Warning), 3u);
}

TEST_F(NodeTest, RemovedNodeLivesUntilTheEndOfTheTickThenDies) {
    Scene* s = runScene();
    {
        Node* n = addNode(s);
        WeakRef<Node> weak(n);
        tick();
        n->removeFromParent();
        EXPECT_NE(weak.get(), nullptr);  // still safe to touch in this tick
        EXPECT_FALSE(n->isRunning());
        tick();
        EXPECT_EQ(weak.get(), nullptr);
    }
    // The counter falls when a node is destroyed: a scene and a node were made here, and one is
    // left.
    EXPECT_EQ(nodesCreatedSinceStart(), 1);  // only the scene
}

TEST_F(NodeTest, RemovingWithoutCleanupPausesActionsUntilReadded) {
    Scene* s = runScene();
    Node* n = addNode(s);
    // Keeps the node alive through the ticks it spends outside the tree.
    n->retain();
    // 60 units in one second is one unit a tick. The 30 ticks outside the tree add nothing, so x
    // goes 30, 30, 60.
    n->runAction(MoveTo::create(1.0, {60, 0}));
    tick(30);
    n->removeFromParent(false);
    tick(30);
    EXPECT_NEAR(n->position().x, 30, 1e-3);
    s->addChild(n);
    tick(30);
    EXPECT_NEAR(n->position().x, 60, 1e-3);
    n->removeFromParent(true);
    n->release();
}

TEST_F(NodeTest, TreeDumpShowsWhatIsOnScreen) {
    Scene* s = runScene();
    Node* n = sized(10, 20);
    n->setName("pot \"blue\"");
    n->setPosition(5, 6);
    s->addChild(n, 3, 7);
    const std::string json = dumpTree(s);
    EXPECT_NE(json.find("\"type\":\"eng::Scene\""), std::string::npos) << json;
    // The match is on text, so the order of keys and the number format count. The box is (5 - 5, 6
    // - 10) = (0, -4), equal in world space because the scene adds no offset, and the quotes in
    // the name must be escaped.
    EXPECT_NE(
        json.find("\"children\":[{\"type\":\"eng::Node\",\"image\":null,\"tag\":7,\"z\":3,"
                  "\"pos\":[5,6],\"anchor\":[0.5,0.5],\"scale\":[1,1],\"rotation\":0,"
                  "\"opacity\":255,\"visible\":true,\"flip\":[false,false],"
                  "\"box\":[0,-4,10,20],\"world\":[0,-4,10,20],\"name\":\"pot \\\"blue\\\"\""),
        std::string::npos)
        << json;
}

TEST_F(NodeTest, CreatePatternAutoreleasesOnSuccessAndDestroysOnFailure) {
    // The flag is cleared in the constructor of Failing, before createObject calls init.
    // Layer::init still runs first, so the object that fails is already set up as a layer.
    struct Screen : Layer {
        bool init() override { return Layer::init() && ok; }
        bool ok = true;
    };
    struct Failing : Screen {
        Failing() { ok = false; }
    };
    Screen* good = createObject<Screen>();
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->contentSize(), (Size{768, 1024}));
    WeakRef<Screen> weak(good);
    EXPECT_EQ(createObject<Failing>(), nullptr);
    EXPECT_EQ(nodesCreatedSinceStart(), 1);  // the failed one is gone at once
    // Nobody retained the good one, so draining the pool drops its last reference.
    AutoreleasePool::drain();
    EXPECT_EQ(weak.get(), nullptr);
}
