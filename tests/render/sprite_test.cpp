// Sprites on the pixels they should land on: placement, anchors, scale,
// rotation, flips, colour and opacity, z-order and arrival order, exact fit.
#include <gtest/gtest.h>

#include "RenderTest.h"
#include "eng/Director.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

using namespace eng;
using namespace render_testing;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// 8 x 4 picture: left half red, right half green, and its top-left texel blue
// so any mirroring or turning shows.
Image marked() {
    Image img(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Image rows run from the top down, so (0, 0) is the upper left texel, while the
            // probes made with pixelUp count y from the bottom.
            std::uint8_t* p = img.pixel(x, y);
            p[0] = x < 4 ? 255 : 0;
            p[1] = x < 4 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    std::uint8_t* tl = img.pixel(0, 0);
    // Only red and blue need changing: green is already 0 in the left half and alpha is 255.
    tl[0] = 0, tl[2] = 255;
    return img;
}

using SpriteDrawTest = RenderTest;

// Centred at (32, 32), the 8 x 4 picture covers x 28 to 35 and y 30 to 33, which puts the blue
// texel at (28, 33). Black probes one pixel outside those ranges catch a picture that is shifted
// or too large.
TEST_F(SpriteDrawTest, PlacementAnchorScaleRotationAndFlips) {
    // Each case: the sprite's setup, then design-space pixels (y up) and the
    // colour they must have. The picture is 8 x 4: red left, green right, a
    // blue texel at its top-left corner.
    struct Case {
        const char* what;
        Point position, anchor;
        float sx, sy, rotation;
        bool flipX, flipY;
        // A probe names the pixel whose lower-left corner is that point, so whole numbers are
        // enough.
        std::vector<std::pair<Point, Rgba>> expect;
    } cases[] = {
        {"centred",
         {32, 32},
         {0.5f, 0.5f},
         1,
         1,
         0,
         false,
         false,
         {{{28, 30}, kRed},
          {{35, 30}, kGreen},
          {{28, 33}, kBlue},
          {{27, 30}, kBlack},
          {{36, 30}, kBlack},
          {{30, 34}, kBlack},
          {{30, 29}, kBlack}}},
        {"anchored at its lower left",
         {10, 20},
         {0, 0},
         1,
         1,
         0,
         false,
         false,
         {{{10, 20}, kRed},
          {{17, 22}, kGreen},
          {{10, 23}, kBlue},
          {{9, 20}, kBlack},
          {{10, 19}, kBlack},
          {{18, 20}, kBlack}}},
        {"scaled 2 x 3 about the anchor",
         {10, 10},
         {0, 0},
         2,
         3,
         0,
         false,
         false,
         // 16 x 12 from (10, 10): magnified texels blend with their neighbours
         // (linear filtering), so the probes sit inside runs of one colour.
         {{{14, 14}, kRed},
          {{11, 12}, kRed},
          {{20, 14}, kGreen},
          {{25, 20}, kGreen},
          {{10, 21}, kBlue},
          {{26, 10}, kBlack},
          {{10, 22}, kBlack},
          {{9, 10}, kBlack}}},
        {"turned 90 degrees clockwise",
         {32, 32},
         {0.5f, 0.5f},
         1,
         1,
         90,
         false,
         false,
         // Red (left) goes up, green down; the top-left blue ends top-right.
         {{{31, 35}, kRed},
          {{31, 28}, kGreen},
          {{33, 35}, kBlue},
          {{29, 31}, kBlack},
          {{34, 31}, kBlack}}},
        {"flipped in x",
         {32, 32},
         {0.5f, 0.5f},
         1,
         1,
         0,
         true,
         false,
         {{{28, 30}, kGreen}, {{35, 30}, kRed}, {{35, 33}, kBlue}, {{28, 33}, kGreen}}},
        {"flipped in y",
         {32, 32},
         {0.5f, 0.5f},
         1,
         1,
         0,
         false,
         true,
         {{{28, 31}, kRed}, {{28, 30}, kBlue}, {{28, 33}, kRed}, {{35, 33}, kGreen}}},
        {"negative scale mirrors like a flip",
         {32, 32},
         {0.5f, 0.5f},
         -1,
         1,
         0,
         false,
         false,
         {{{28, 30}, kGreen}, {{35, 33}, kBlue}}},
    };
    const std::string file = writePicture("marked.png", marked());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh director, so no sprite of the case before is left in the
        // picture.
        Director::reset();
        setView(64, 64);
        Scene* scene = runScene();
        Sprite* s = Sprite::create(file);
        // An assert, since the lines below use the pointer and the test must stop if the picture
        // failed to load.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->contentSize(), (Size{8, 4}));
        s->setAnchorPoint(c.anchor);
        s->setPosition(c.position);
        // With a centred anchor, a scale of -1 in x must land on the same pixels as the x flip:
        // green at (28, 30), blue at (35, 33).
        s->setScale(c.sx, c.sy);
        // Positive angles turn clockwise. At 90 degrees an offset (x, y) from the anchor becomes
        // (y, -x), so the blue texel's centre goes from (-3.5, 1.5) to (1.5, 3.5), which is pixel
        // (33, 35).
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        scene->addChild(s);
        const Image f = frame();
        for (const auto& [p, colour] : c.expect)
            EXPECT_TRUE(near(pixelUp(f, static_cast<int>(p.x), static_cast<int>(p.y)), colour))
                << "at (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(SpriteDrawTest, ColourAndOpacityTintThePicture) {
    const std::string file = writePicture("white.png", solid(4, 4, kWhite));
    Scene* scene = runScene();
    Sprite* tinted = Sprite::create(file);
    tinted->setPosition(10, 10);
    // The colour multiplies the texels, and on a white picture the product is the colour itself.
    tinted->setColor({255, 128, 0});
    Sprite* faded = Sprite::create(file);
    faded->setPosition(30, 10);
    faded->setOpacity(128);  // over black: half white
    scene->addChild(tinted);
    scene->addChild(faded);
    const Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 10, 10), {255, 128, 0, 255}));
    // Opacity 128 of 255 scales white to 128 in each channel, and the black behind adds nothing.
    EXPECT_TRUE(near(pixelUp(f, 30, 10), {128, 128, 128, 255}));
}

TEST_F(SpriteDrawTest, HigherZDrawsOnTopAndEqualZKeepsArrivalOrder) {
    const std::string red = writePicture("r.png", solid(10, 10, kRed));
    const std::string green = writePicture("g.png", solid(10, 10, kGreen));
    const std::string blue = writePicture("b.png", solid(10, 10, kBlue));
    Scene* scene = runScene();
    // Squares of 10 units centred on the point: x 10 covers pixels 5 to 14. The sprite is returned
    // so that children can be hung on it.
    auto at = [&](const std::string& f, float x, float y, int z) {
        Sprite* s = Sprite::create(f);
        s->setPosition(x, y);
        scene->addChild(s, z);
        return s;
    };
    // Left pair: added red (z 2) then green (z 1): red wins by z.
    at(red, 10, 10, 2);
    // Green covers 7 to 16 against red's 5 to 14. Pixel 11 is in both and shows the order; pixel
    // 16 is green's alone and shows that green was drawn at all.
    at(green, 12, 10, 1);
    // Right pair: equal z, blue arrives last and covers red.
    at(red, 40, 10, 0);
    // Blue covers 37 to 46 and red 35 to 44, so 41 is shared and 36 is red's alone.
    at(blue, 42, 10, 0);
    // A child of negative z draws under its parent, others over it.
    Sprite* parent = at(red, 20, 40, 0);
    Sprite* under = Sprite::create(green);
    // Child positions count from the parent's lower-left corner, here (15, 35). The child's centre
    // is therefore at (23, 40), and it covers x 18 to 27.
    under->setPosition(8, 5);  // overlaps the parent's right half
    parent->addChild(under, -1);
    Sprite* over = Sprite::create(blue);
    // Centred at (17, 40), this one covers x 12 to 21 and so stays clear of the probe at 22.
    over->setPosition(2, 5);  // overlaps the parent's left half
    parent->addChild(over, 1);

    const Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 11, 10), kRed));
    EXPECT_TRUE(near(pixelUp(f, 16, 10), kGreen));
    EXPECT_TRUE(near(pixelUp(f, 41, 10), kBlue));
    EXPECT_TRUE(near(pixelUp(f, 36, 10), kRed));
    // Pixel 22 is covered by the parent and the negative-z child but not by the other child, so
    // only those two decide its colour.
    EXPECT_TRUE(near(pixelUp(f, 22, 40), kRed)) << "the negative-z child is under its parent";
    EXPECT_TRUE(near(pixelUp(f, 27, 40), kGreen)) << "where only the child covers";
    EXPECT_TRUE(near(pixelUp(f, 16, 40), kBlue)) << "the positive-z child is over its parent";
}

TEST_F(SpriteDrawTest, HiddenNodesHideTheirChildrenAndEmptySpritesDrawTheirColour) {
    const std::string red = writePicture("r.png", solid(10, 10, kRed));
    Scene* scene = runScene();
    Node* hidden = Node::create();
    // Only the parent is hidden. The child's own flag is left alone, so a black pixel shows that
    // hiding reaches the whole subtree.
    hidden->setVisible(false);
    Sprite* child = Sprite::create(red);
    child->setPosition(10, 10);
    hidden->addChild(child);
    scene->addChild(hidden);
    // An empty sprite: a rectangle of its colour and opacity, or, hidden, a hit area only.
    auto rectangle = [&](Point at, Color3B c, std::uint8_t opacity, bool visible) {
        Sprite* s = Sprite::create();
        // With no picture to take a size from, the rectangle gives the sprite its 30 x 20 content
        // size.
        s->setTextureRect({0, 0, 30, 20});
        s->setColor(c);
        s->setOpacity(opacity);
        s->setPosition(at);
        s->setVisible(visible);
        scene->addChild(s);
        return s;
    };
    Sprite* backdrop = rectangle({40, 40}, {0, 255, 0}, 255, true);
    rectangle({40, 12}, {0, 0, 255}, 128, true);
    Sprite* area = rectangle({20, 52}, {255, 255, 255}, 255, false);
    EXPECT_EQ(backdrop->contentSize(), (Size{30, 20}));
    // The centre (40, 40) less half of 30 x 20 gives the corner (25, 30).
    EXPECT_EQ(backdrop->boundingBox(), (Rect{25, 30, 30, 20}));
    // Hiding must not empty the box, or the sprite could no longer serve as a hit area.
    EXPECT_EQ(area->boundingBox(), (Rect{5, 42, 30, 20}));
    const Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 10, 10), kBlack)) << "hidden with its parent";
    EXPECT_TRUE(near(pixelUp(f, 40, 40), kGreen));
    EXPECT_TRUE(near(pixelUp(f, 26, 31), kGreen)) << "to its corner";
    EXPECT_TRUE(near(pixelUp(f, 23, 40), kBlack)) << "and no further";
    // Blue 255 at opacity 128 over black leaves 128.
    EXPECT_TRUE(near(pixelUp(f, 40, 12), {0, 0, 128, 255}, 2)) << "half opaque";
    // The point lies within the hidden area's box, x 5 to 35 and y 42 to 62, and outside both
    // visible rectangles.
    EXPECT_TRUE(near(pixelUp(f, 12, 58), kBlack)) << "a hidden hit area draws nothing";
}

TEST_F(SpriteDrawTest, ExactFitStretchesTheDesignSpaceToTheView) {
    // 48 x 32 pixels showing a 24 x 64 design space: x doubled, y halved.
    setView(48, 32, 24, 64);
    // One texel for each design unit, so the picture fills the whole design space when centred in
    // it.
    Image quarters(24, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 24; ++x) {
            std::uint8_t* p = quarters.pixel(x, y);
            p[0] = y < 32 ? 255 : 0;  // top half red (image rows top first)
            p[1] = 0;
            p[2] = y < 32 ? 0 : 255;  // bottom half blue
            p[3] = 255;
        }
    const std::string file = writePicture("full.png", quarters);
    Scene* scene = runScene();
    Sprite* s = Sprite::create(file);
    s->setPosition(12, 32);
    scene->addChild(s);
    const Image f = frame();
    // The frame is measured in view pixels, not design units. These are asserts because the probes
    // below reach up to column 47 and row 31.
    ASSERT_EQ(f.width, 48);
    ASSERT_EQ(f.height, 32);
    // Both edges and the middle are probed, to show that the stretch fills the full width.
    for (int x : {0, 24, 47}) {
        EXPECT_TRUE(near(pixelAt(f, x, 0), kRed)) << x;
        // pixelAt counts rows from the top. Each pixel row spans two design units, so the colour
        // change at design height 32 falls exactly between rows 15 and 16, and neither row is a
        // blend.
        EXPECT_TRUE(near(pixelAt(f, x, 15), kRed)) << x;
        EXPECT_TRUE(near(pixelAt(f, x, 16), kBlue)) << x;
        EXPECT_TRUE(near(pixelAt(f, x, 31), kBlue)) << x;
    }
}

TEST_F(SpriteDrawTest, OneDrawCallPerRunOfEqualTextureAndBlend) {
    const std::string a = writePicture("a.png", solid(2, 2, kRed));
    const std::string b = writePicture("b.png", solid(2, 2, kGreen));
    struct Case {
        const char* what;
        // All sprites are added with equal z, so the order of this list is the drawing order.
        std::vector<int> textures;  // 0: a, 1: b per sprite, in drawing order
        std::vector<bool> additive;
        // A new call starts wherever the texture or the blend differs from the sprite before.
        // Normal, additive, additive, normal on one texture makes three runs.
        unsigned drawCalls;
    } cases[] = {
        {"one texture", {0, 0, 0, 0, 0}, {false, false, false, false, false}, 1},
        {"two runs", {0, 0, 1, 1, 1}, {false, false, false, false, false}, 2},
        {"alternating", {0, 1, 0, 1}, {false, false, false, false}, 4},
        {"a blend change splits a run", {0, 0, 0, 0}, {false, true, true, false}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Director::reset();
        setView(64, 64);
        Scene* scene = runScene();
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            // Sprites made from the same file must share one texture, or even the first case would
            // need a call for each sprite.
            Sprite* s = Sprite::create(c.textures[i] ? b : a);
            // Four units apart and only two wide, the sprites never overlap. The alternating case
            // still takes four calls, so calls follow drawing order and are not regrouped by
            // texture.
            s->setPosition(static_cast<float>(4 + 4 * i), 4);
            if (c.additive[i]) s->setBlendFunc(kBlendAdditive);
            scene->addChild(s);
        }
        frame();
        EXPECT_EQ(Renderer::instance().stats().drawCalls, c.drawCalls);
        // However the runs are split, each sprite still gives one quad.
        EXPECT_EQ(Renderer::instance().stats().quads, c.textures.size());
    }
}

TEST_F(SpriteDrawTest, AFadedOutSpriteCostsNothingUnlessItsBlendStillWrites) {
    // Over a green ground, a red sprite at opacity 0: where a zero source
    // leaves the target, nothing is drawn at all; a copy still writes zero.
    const std::string ground = writePicture("g.png", solid(64, 64, kGreen));
    const std::string red = writePicture("r.png", solid(16, 16, kRed));
    struct Case {
        const char* what;
        // Source factor, then target factor. The copy's one and zero replace the target with the
        // source, so a fully faded sprite writes zeros, alpha included.
        BlendFunc blend;
        // The ground takes one call. A second means that the faded sprite was drawn as well.
        unsigned drawCalls;
        Rgba under;
    } cases[] = {
        {"premultiplied", kBlendPremultiplied, 1, kGreen},
        {"additive", kBlendAdditive, 1, kGreen},
        {"copy", {kBlendOne, kBlendZero}, 2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Director::reset();
        setView(64, 64);
        Scene* scene = runScene();
        Sprite* g = Sprite::create(ground);
        g->setPosition(32, 32);
        scene->addChild(g);
        Sprite* faded = Sprite::create(red);
        faded->setPosition(32, 32);
        faded->setBlendFunc(c.blend);
        // Opacity 0 turns the source into zero. Premultiplied blending then keeps the target whole
        // and additive adds nothing, so skipping the quad cannot change the picture.
        faded->setOpacity(0);
        scene->addChild(faded);
        const Image f = frame();
        EXPECT_EQ(Renderer::instance().stats().drawCalls, c.drawCalls);
        EXPECT_TRUE(near(pixelUp(f, 32, 32), c.under));
        // The faded sprite covers 24 to 39 only, so this pixel must stay green even when the copy
        // has cleared the middle.
        EXPECT_TRUE(near(pixelUp(f, 4, 4), kGreen));
    }
}

TEST_F(SpriteDrawTest, TwentyThousandQuadsOfOneTextureAreOneDrawCall) {
    const std::string a = writePicture("a.png", solid(1, 1, kRed));
    Scene* scene = runScene();
    for (int i = 0; i < 20000; ++i) {
        Sprite* s = Sprite::create(a);
        // The positions fill the 64 x 64 window row by row and start over after 4096 sprites, so
        // all of them stay in view, in nearly five layers.
        s->setPosition(static_cast<float>(i % 64), static_cast<float>(i / 64 % 64));
        scene->addChild(s);
    }
    frame();
    // At four corners a quad this is 80,000 corners, more than 16-bit indices can number, so a
    // batch bound to those would have to split and fail here.
    EXPECT_EQ(Renderer::instance().stats().drawCalls, 1u);
    EXPECT_EQ(Renderer::instance().stats().quads, 20000u);
}

}  // namespace
