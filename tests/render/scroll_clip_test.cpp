#include "RenderTest.h"
#include "eng/ScrollView.h"
#include "eng/Sprite.h"

using namespace eng;
using namespace render_testing;

namespace {
using ScrollClipTest = RenderTest;
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlack{0, 0, 0, 255};
}  // namespace

// The view's content draws only inside its rectangle, also when the design
// space is stretched to a view of another shape.
TEST_F(ScrollClipTest, DrawsOnlyInsideTheViewUnderTheStretch) {
    setView(128, 64, 64, 64);  // x stretched twice
    Scene* s = runScene();
    auto* view = ScrollView::create({20, 20});
    view->setPosition(10, 30);
    view->setContentSize({64, 20});
    s->addChild(view);
    auto* big = Sprite::create(writePicture("red.png", solid(64, 64, kRed)));
    big->setPosition(-20, -20);  // lower-left corner, covers far more than the view
    view->addChild(big);
    const Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 2 * 20, 40), kRed));  // inside (10..30, 30..50)
    EXPECT_TRUE(near(pixelUp(f, 2 * 10 + 1, 31), kRed));
    EXPECT_TRUE(near(pixelUp(f, 2 * 10 - 2, 40), kBlack));  // left of it
    EXPECT_TRUE(near(pixelUp(f, 2 * 31, 40), kBlack));      // right of it
    EXPECT_TRUE(near(pixelUp(f, 2 * 20, 28), kBlack));      // below
    EXPECT_TRUE(near(pixelUp(f, 2 * 20, 52), kBlack));      // above
    // Scrolled: the clip stays with the view, not the content.
    view->setContentOffset({-30, 0});
    const Image g = frame();
    EXPECT_TRUE(near(pixelUp(g, 2 * 20, 40), kRed));
    EXPECT_TRUE(near(pixelUp(g, 2 * 5, 40), kBlack));
}
