/*
 * Drags simulated touches over a 400-wide scroll view with 1200-wide content and checks where the
 * content offset ends up. The fixture places the view inside a touch-enabled layer that notes the
 * touches it hears, so the tests can also tell whether the view keeps a touch to itself. Offsets
 * run from 0 at the start to -800 at the far end, since 400 - 1200 = -800.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "eng/ScrollView.h"

using namespace eng;

namespace {

struct Screen : Layer {
    void onTouchesBegan(const TouchSet& t) override { seen.push_back(t.front()->location()); }
    std::vector<Point> seen;
};

class ScrollTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Scene* s = runScene();
        screen = new Screen;
        screen->init();
        screen->setTouchEnabled(true);
        s->addChild(screen);
        // The scene now holds the layer, so the reference from new is given up and the plain
        // pointer stays usable while the scene lives.
        screen->release();
        view = ScrollView::create({400, 200});
        view->setPosition(100, 100);  // covers (100..500, 100..300) on screen
        view->setContentSize({1200, 200});
        view->setDirection(ScrollView::Direction::Horizontal);
        screen->addChild(view);
        item = Node::create();
        item->setContentSize({50, 50});
        item->setPosition(600, 10);
        view->addChild(item, 0, 3);
    }
    // A drag in `steps` moves of one tick each, then the release.
    void drag(Point from, Point to, int steps) {
        touch(TouchPhase::Began, from);
        tick();
        for (int i = 1; i <= steps; ++i) {
            // The cast keeps the division from truncating to 0; the last step has fraction 1 and
            // lands on the end point.
            touch(TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / steps));
            tick();
        }
        touch(TouchPhase::Ended, to);
        tick();
    }
    Screen* screen = nullptr;
    ScrollView* view = nullptr;
    Node* item = nullptr;
};

}  // namespace

TEST_F(ScrollTest, ChildrenGoIntoTheContainerByTheirLowerLeftCorner) {
    EXPECT_EQ(item->parent(), view->container());
    EXPECT_EQ(item->anchorPoint(), (Point{0, 0}));
    EXPECT_EQ(item->boundingBox(), (Rect{600, 10, 50, 50}));
}

TEST_F(ScrollTest, DragScrollsAlongItsDirectionAndTheScreenStillHearsTheTouch) {
    touch(TouchPhase::Began, {450, 200});
    tick();
    touch(TouchPhase::Moved, {350, 260});  // y is ignored: horizontal only
    tick();
    // The finger went from x 450 to 350, so the content follows by -100.
    EXPECT_EQ(view->contentOffset(), (Point{-100, 0}));
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(screen->seen.size(), 1u);  // not swallowed
    // A point on screen lands in the container where the scrolled content is.
    const Point inContainer = view->container()->convertToNodeSpace({300, 120});
    // Screen x 300 is 200 from the view's left edge at 100, plus 100 scrolled; y is 120 - 100 =
    // 20.
    EXPECT_NEAR(inContainer.x, 300, 1e-3);
    EXPECT_NEAR(inContainer.y, 20, 1e-3);
}

TEST_F(ScrollTest, ReleaseWithSpeedDeceleratesThenStops) {
    drag({480, 200}, {380, 200}, 4);  // 25 units a tick
    const float released = view->contentOffset().x;
    EXPECT_TRUE(view->isMoving());
    tick(10);
    const float later = view->contentOffset().x;
    EXPECT_LT(later, released - 100);
    tick(200);
    EXPECT_FALSE(view->isMoving());
    const float settled = view->contentOffset().x;
    tick(30);
    EXPECT_EQ(view->contentOffset().x, settled);
    // The scroll comes to rest near -100 - 481 = -581, well short of -800, so it is the slowing
    // down and not the edge that ends it.
    EXPECT_GE(settled, view->minContainerOffset().x);
    // Speed 25 decaying by 5 % a tick travels about 25 / 0.05 = 500 in all.
    EXPECT_NEAR(settled - released, -25.0f * (1 - std::pow(0.95f, 64)) / 0.05f, 30);
}

TEST_F(ScrollTest, PastAnEdgeBouncesBack) {
    struct Case {
        const char* what;
        Point from, to;
        float rest;
    } cases[] = {{"past the start", {150, 200}, {300, 200}, 0},
                 {"past the end", {480, 200}, {110, 200}, -800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at -700, the 370-unit drag to the left asks for -1070 and so passes the end at
        // -800. The other case pulls 150 to the right from 0.
        view->setContentOffset(c.rest == 0 ? Point{0, 0} : Point{-700, 0});
        touch(TouchPhase::Began, c.from);
        tick();
        touch(TouchPhase::Moved, c.to);
        tick();
        tick();  // hold still, so the release has no speed
        touch(TouchPhase::Moved, c.to);
        touch(TouchPhase::Ended, c.to);
        tick();
        tick(ticksFor(ScrollView::kBounceSeconds));
        EXPECT_NEAR(view->contentOffset().x, c.rest, 1e-3);
    }
}

TEST_F(ScrollTest, TouchesOutsideTheViewOrWhileHiddenDoNotScroll) {
    drag({50, 50}, {10, 50}, 2);
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
    view->setVisible(false);
    drag({450, 200}, {150, 200}, 2);
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
    // One begin from each drag: the layer hears touches that miss the view or find it hidden.
    EXPECT_EQ(screen->seen.size(), 2u);
}
