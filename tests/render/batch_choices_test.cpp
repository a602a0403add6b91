// The renderer's per-batch shortcuts (a clear dropped under a quad that
// replaces every pixel, nearest sampling for exact copies, no colour multiply
// for plain white quads, opaque pictures drawn as copies) must never change
// a pixel.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "RenderTest.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/ScrollView.h"
#include "eng/Sprite.h"

using namespace eng;
using namespace render_testing;

namespace {

const Rgba kRed{255, 0, 0, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

using BatchChoicesTest = RenderTest;

// Every frame starts with a black clear. The frame before each case leaves
// the view white, so a clear dropped where it was needed shows white.
TEST_F(BatchChoicesTest, TheFrameClearStaysWhereAQuadDoesNotReplaceEveryPixel) {
    setView(16, 16);
    const std::string red = writePicture("red.png", solid(16, 16, kRed));
    const std::string halfRed = writePicture("half.png", solid(16, 16, {255, 0, 0, 128}));
    const std::string white = writePicture("white.png", solid(16, 16, kWhite));
    const std::string narrow = writePicture("narrow.png", solid(8, 16, kRed));
    const BlendFunc replace{kBlendOne, kBlendZero};
    struct Case {
        const char* what;
        std::string picture;
        BlendFunc blend;
        float rotation;
        bool clipped;  // inside a scroll view showing the left half only
        Rgba left, right;
    } cases[] = {
        {"opaque copy over everything", red, replace, 0, false, kRed, kRed},
        // The frame holds premultiplied colour.
        {"copy of translucent texels",
         halfRed,
         replace,
         0,
         false,
         {128, 0, 0, 128},
         {128, 0, 0, 128}},
        {"blended over the clear",
         halfRed,
         kBlendPremultiplied,
         0,
         false,
         {128, 0, 0, 255},
         {128, 0, 0, 255}},
        {"copy over the left half only", narrow, replace, 0, false, kRed, kBlack},
        {"a blend that reads the target",
         white,
         {kBlendDstColor, kBlendZero},
         0,
         false,
         kBlack,
         kBlack},
        {"turned: the corners stay uncovered", red, replace, 45, false, kRed, kBlack},
        {"clipped to the left half", red, replace, 0, true, kRed, kBlack},
    };
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        auto* cover = Sprite::create(white);
        cover->setPosition(8, 8);
        scene->addChild(cover);
        (void)frame();
        scene->removeAllChildren();
        auto* sprite = Sprite::create(c.picture);
        sprite->setBlendFunc(c.blend);
        sprite->setRotation(c.rotation);
        if (c.clipped) {
            auto* view = ScrollView::create({8, 16});
            view->setContentSize({16, 16});
            scene->addChild(view);
            view->addChild(sprite);  // placed by its lower-left corner
        } else if (c.rotation != 0) {
            sprite->setPosition(8, 8);  // turned about its centre
            scene->addChild(sprite);
        } else {
            sprite->setAnchorPoint({0, 0});
            scene->addChild(sprite);
        }
        const Image f = frame();
        // The turned square leaves the frame's corners bare; the others
        // are read in the middle of each half.
        const int y = c.rotation != 0 ? 0 : 8;
        EXPECT_TRUE(near(pixelUp(f, c.rotation != 0 ? 8 : 3, 8), c.left, 2));
        EXPECT_TRUE(near(pixelUp(f, c.rotation != 0 ? 15 : 12, y), c.right, 2));
    }
}

// A 4 x 4 checker drawn in turn at whole pixels (each texel on one pixel),
// half a pixel off and doubled: only the exact copy may show hard texels, and
// the filter must come back for the others.
TEST_F(BatchChoicesTest, NearestSamplingOnlyWhenEachTexelLandsOnOnePixel) {
    setView(32, 32);
    Image checker(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = checker.pixel(x, y);
            p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = 255;
        }
    auto* sprite = Sprite::create(writePicture("checker.png", checker));
    sprite->setAnchorPoint({0, 0});
    runScene()->addChild(sprite);
    const auto greys = [&](const Image& f, int x0, int y0, int n) {
        int mixed = 0;
        for (int y = y0; y < y0 + n; ++y)
            for (int x = x0; x < x0 + n; ++x) {
                const int v = pixelUp(f, x, y)[0];
                if (v > 8 && v < 247) ++mixed;
            }
        return mixed;
    };
    for (int round = 0; round < 2; ++round) {
        sprite->setPosition(10, 10);
        sprite->setScale(1);
        const Image exact = frame();
        EXPECT_EQ(greys(exact, 10, 10, 4), 0);
        EXPECT_TRUE(near(pixelUp(exact, 10, 13), kBlack, 0));  // the top-left texel
        EXPECT_TRUE(near(pixelUp(exact, 11, 13), kWhite, 0));
        sprite->setPosition(10.5f, 10);
        EXPECT_GT(greys(frame(), 11, 10, 3), 0) << "half a pixel off";
        sprite->setPosition(10, 10);
        sprite->setScale(2);
        EXPECT_GT(greys(frame(), 11, 11, 6), 0) << "doubled";
    }
}

// Plain white quads skip the colour multiply; a tinted one batched with them
// must still be tinted.
TEST_F(BatchChoicesTest, PlainAndTintedQuadsOfOnePicture) {
    setView(32, 16);
    const std::string white = writePicture("white.png", solid(8, 8, kWhite));
    Scene* scene = runScene();
    auto* plain = Sprite::create(white);
    plain->setPosition(6, 8);
    auto* tinted = Sprite::create(white);
    tinted->setPosition(16, 8);
    tinted->setColor({255, 0, 0});
    auto* faded = Sprite::create(white);
    faded->setPosition(26, 8);
    faded->setOpacity(128);
    for (Sprite* s : {plain, tinted, faded})
        scene->addChild(s);
    Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 6, 8), kWhite));
    EXPECT_TRUE(near(pixelUp(f, 16, 8), kRed));
    EXPECT_TRUE(near(pixelUp(f, 26, 8), {128, 128, 128, 255}, 2));
    // Alone, the plain one takes the texture-only path.
    tinted->setVisible(false);
    faded->setVisible(false);
    f = frame();
    EXPECT_TRUE(near(pixelUp(f, 6, 8), kWhite));
    EXPECT_TRUE(near(pixelUp(f, 16, 8), kBlack));
}

// An opaque picture under "over" is drawn as a copy; a picture that samples
// a transparent texel, or is faded, must still blend.
TEST_F(BatchChoicesTest, OpaquePicturesAreCopiesAndNothingElseIs) {
    setView(48, 16);
    // 16 x 8: the left half opaque red, the right half clear.
    Image half(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = half.pixel(x, y);
            p[0] = 255, p[3] = 255;
        }
    const std::string file = writePicture("half.png", half);
    const std::string ground = writePicture("ground.png", solid(48, 16, {0, 255, 0, 255}));
    struct Case {
        const char* what;
        float width;  // of the picture's frame, from its left
        std::uint8_t opacity;
        bool blends;  // green shows through somewhere on the picture
    } cases[] = {
        {"red texels only, to the sampled edge", 6, 255, false},
        {"the same, faded", 6, 200, true},
        {"the red half, whose edge samples the clear one", 8, 255, true},
        {"reaching into the clear half", 9, 255, true},
    };
    constexpr float kAt = 24.3f, kScale = 1.7f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = runScene();
        tick();
        Sprite* g = Sprite::create(ground);
        g->setPosition(24, 8);
        scene->addChild(g);
        Sprite* s = Sprite::create(file, {0, 0, c.width, 8});
        s->setPosition(kAt, 8);
        s->setScale(kScale);
        s->setOpacity(c.opacity);
        scene->addChild(s);
        const Image f = frame();
        const float half = c.width * kScale / 2;
        int greenish = 0;
        for (int x = static_cast<int>(kAt - half) + 1; x < static_cast<int>(kAt + half); ++x) {
            const Rgba p = pixelUp(f, x, 8);
            if (p[1] > 8) ++greenish;
            // Red over green sums to a full channel; a half-clear texel
            // copied instead of blended does not.
            EXPECT_GE(p[0] + p[1], 250) << "at " << x;
        }
        EXPECT_EQ(greenish > 0, c.blends);
    }
    // Alone on the view, an opaque picture leaves blending off.
    Scene* scene = runScene();
    tick();
    Sprite* g = Sprite::create(ground);
    g->setPosition(24, 8);
    scene->addChild(g);
    frame();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
