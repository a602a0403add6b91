// The bar-type progress bar: which rows of its picture show at a percentage.
#include <gtest/gtest.h>

#include "RenderTest.h"
#include "eng/IntervalActions.h"
#include "eng/ProgressTimer.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"

using namespace eng;
using namespace render_testing;

namespace {

using ProgressBarTest = RenderTest;

// Rows of the 8 x 20 bar drawn at (10, 10) (lower-left) that are lit.
std::vector<int> litRows(const Image& f) {
    // Rows are counted from the bar's lower edge, so 0 is window row 10. Column 13 lies inside the
    // bar's 10 to 18, and only the green channel is read, so callers need a green bar.
    std::vector<int> rows;
    for (int y = 0; y < 20; ++y)
        if (pixelUp(f, 13, 10 + y)[1] > 128) rows.push_back(y);
    return rows;
}

// Half open: range(15, 20) is 15 to 19, and equal ends give an empty list, as an unlit bar does.
std::vector<int> range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i < to; ++i)
        r.push_back(i);
    return r;
}

TEST_F(ProgressBarTest, FillsUpwardsOrFromTheTopDown) {
    const std::string bar = writePicture("bar.png", solid(8, 20, {0, 255, 0, 255}));
    struct Case {
        const char* what;
        Point midpoint;
        float percent;
        std::vector<int> rows;
    } cases[] = {
        {"from the bottom, 0 %", {0, 0}, 0, {}},
        {"from the bottom, 25 %", {0, 0}, 25, range(0, 5)},
        {"from the bottom, 50 %", {0, 0}, 50, range(0, 10)},
        {"from the bottom, 100 %", {0, 0}, 100, range(0, 20)},
        {"from the top, 25 %", {0, 1}, 25, range(15, 20)},
        {"from the top, 70 %", {0, 1}, 70, range(6, 20)},
        {"from the top, past 100 % clamps", {0, 1}, 150, range(0, 20)},
        {"from the middle, 50 %", {0, 0.5f}, 50, range(5, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Director::reset();
        setView(64, 64);
        Scene* scene = runScene();
        ProgressTimer* p = ProgressTimer::create(Sprite::create(bar));
        p->setType(ProgressTimer::Type::Bar);
        // The midpoint is the edge or line the bar grows from. Of 20 rows, 25 % is 5: rows 0 to 4
        // from the bottom, 15 to 19 from the top. Half the bar from the middle is rows 5 to 14.
        p->setMidpoint(c.midpoint);
        // Change along y only: the percentage moves the height and leaves the width alone.
        p->setBarChangeRate({0, 1});
        p->setPercentage(c.percent);
        // With the anchor at the lower left, the position below is the corner that litRows
        // measures from.
        p->setAnchorPoint({0, 0});
        p->setPosition(10, 10);
        scene->addChild(p);
        // The timer keeps the full picture's size at every percentage, so layout doesn't shift as
        // the bar fills.
        EXPECT_EQ(p->contentSize(), (Size{8, 20}));
        EXPECT_EQ(litRows(frame()), c.rows);
    }
}

TEST_F(ProgressBarTest, TheBarShowsTheRightPartOfItsPicture) {
    // A picture striped by row: the bar must reveal the picture's own rows
    // in place, not squeeze the whole picture into the visible part.
    Image stripes(4, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = stripes.pixel(x, y);
            // Each file row gets its own red value, 0 for the top row up to 180 for the last, so a
            // pixel tells which row it came from.
            p[0] = static_cast<std::uint8_t>(y * 20);  // red grows downwards in the file
            p[1] = 255, p[2] = 0, p[3] = 255;
        }
    const std::string file = writePicture("stripes.png", stripes);
    Scene* scene = runScene();
    ProgressTimer* p = ProgressTimer::create(Sprite::create(file));
    p->setMidpoint({0, 1});
    p->setBarChangeRate({0, 1});
    // 40 % of 10 rows is 4. Growing from the top, they fill window rows 6 to 9.
    p->setPercentage(40);
    p->setAnchorPoint({0, 0});
    p->setPosition(0, 0);
    scene->addChild(p);
    const Image f = frame();
    // Window row 9 shows file row 0 with red 0, and row 6 shows file row 3 with red 60. A squeezed
    // picture would reach far higher reds by row 6.
    for (int y = 6; y < 10; ++y)  // the top 4 rows of the bar: file rows 0..3
        EXPECT_TRUE(near(pixelUp(f, 1, y), {(9 - y) * 20, 255, 0, 255}, 2)) << y;
    EXPECT_TRUE(near(pixelUp(f, 1, 5), {0, 0, 0, 255}));
}

TEST_F(ProgressBarTest, ProgressToDrivesThePercentageOnTheClock) {
    const std::string bar = writePicture("bar.png", solid(8, 20, {0, 255, 0, 255}));
    Scene* scene = runScene();
    ProgressTimer* p = ProgressTimer::create(Sprite::create(bar));
    p->setMidpoint({0, 0});
    p->setBarChangeRate({0, 1});
    p->setAnchorPoint({0, 0});
    p->setPosition(10, 10);
    scene->addChild(p);
    p->runAction(ProgressTo::create(2.0, 100));
    // Sixty ticks are one second, half of the action's two, so the percentage has gone half way
    // from 0 to 100.
    tick(60);
    EXPECT_FLOAT_EQ(p->percentage(), 50);
    EXPECT_EQ(litRows(frame()), range(0, 10));
    tick(60);
    EXPECT_FLOAT_EQ(p->percentage(), 100);
    // The action must drop off its node when its time is up, not go on holding the bar at 100.
    EXPECT_EQ(p->runningActionCount(), 0u);
}

TEST_F(ProgressBarTest, FadingTheTimerFadesWhatItDraws) {
    const std::string bar = writePicture("bar.png", solid(8, 20, {0, 255, 0, 255}));
    Scene* scene = runScene();
    ProgressTimer* p = ProgressTimer::create(Sprite::create(bar));
    p->setMidpoint({0, 0});
    p->setBarChangeRate({0, 1});
    p->setPercentage(100);
    p->setAnchorPoint({0, 0});
    p->setPosition(10, 10);
    scene->addChild(p);
    p->runAction(FadeTo::create(1.0, 0));
    tick(30);
    // The action runs on the timer, but the picture belongs to the inner sprite, so the opacity
    // has to be handed on to it.
    EXPECT_EQ(p->sprite()->opacity(), p->opacity());
    // Half way through the fade, green 255 over black comes to about 128. The tolerance of 3 takes
    // up rounding.
    EXPECT_TRUE(near(pixelUp(frame(), 13, 20), {0, 128, 0, 255}, 3));
    tick(30);
    EXPECT_EQ(litRows(frame()), std::vector<int>{});
    EXPECT_TRUE(near(pixelUp(frame(), 13, 20), {0, 0, 0, 255}));
    // A sprite set later draws at the timer's opacity too.
    p->setOpacity(64);
    // The opacity is set before the sprite arrives, so the new sprite has to take it over from the
    // timer on being set.
    p->setSprite(Sprite::create(bar));
    EXPECT_EQ(p->sprite()->opacity(), 64);
}

}  // namespace
