// Partial drawing of a sprite: only the listed rectangles of its own space
// reach the screen, with the very texels the whole picture puts there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RenderTest.h"
#include "eng/Director.h"
#include "eng/RenderTexture.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

using namespace eng;
using namespace render_testing;

namespace {

// 16 x 8, every texel a different colour, so any misplaced texel shows.
Image distinct() {
    Image img(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 16);
            p[1] = static_cast<std::uint8_t>(y * 32);
            p[2] = static_cast<std::uint8_t>(255 - x * 8);
            p[3] = 255;
        }
    return img;
}

// 200 x 150, clear but for a soft disc left of centre and one lone texel at
// a tile's edge, whose neighbour tile linear sampling still reaches.
Image mostlyClear() {
    Image img(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const float dx = static_cast<float>(x) - 60, dy = static_cast<float>(y) - 70;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / 30.0f, 0.0f, 1.0f);
            std::uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 200;
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    img.pixel(160, 40)[3] = 255;  // the first texel of a tile column
    return img;
}

using SpriteRectsTest = RenderTest;

TEST(ShownPartsTest, ClearTilesAndTheRingAroundThem) {
    const auto shown = [](Image img, const Rect& texels, std::vector<Rect>& parts) {
        Texture2D* t = Texture2D::createWithImage(std::move(img), "");
        return t->shownParts(texels, parts);
    };
    std::vector<Rect> parts;
    EXPECT_TRUE(shown(Image(64, 64), {0, 0, 64, 64}, parts)) << "wholly clear";
    EXPECT_TRUE(parts.empty());

    Image full(64, 64);
    for (std::size_t i = 3; i < full.rgba.size(); i += 4)
        full.rgba[i] = 1;
    EXPECT_FALSE(shown(full, {0, 0, 64, 64}, parts)) << "nothing clear: draw it whole";

    // A lone texel on the last column of the first tile: the next tile holds
    // the texel beside it, which linear sampling reads, so it is drawn too.
    Image lone(96, 32);
    lone.pixel(31, 5)[3] = 255;
    ASSERT_TRUE(shown(lone, {0, 0, 96, 32}, parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].minX(), 0);
    EXPECT_EQ(parts[0].maxX(), 64);

    // Clipped to an atlas frame's rectangle; one whose tiles all show is drawn whole.
    ASSERT_TRUE(shown(lone, {10, 2, 80, 20}, parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].minX(), 10);
    EXPECT_EQ(parts[0].maxX(), 64);
    EXPECT_EQ(parts[0].maxY(), 22);
    EXPECT_FALSE(shown(lone, {10, 2, 40, 20}, parts));
}

TEST_F(SpriteRectsTest, ABigPictureDrawsOnlyItsShownTilesWithTheSamePixels) {
    struct Case {
        const char* what;
        Point at;
        float scale, rotation;
        bool flipX, flipY;
    } cases[] = {
        {"one texel a pixel", {128, 128}, 1, 0, false, false},
        {"scaled", {120.3f, 131.7f}, 1.37f, 0, false, false},
        {"flipped in x", {128, 128}, 1.1f, 0, true, false},
        {"flipped in y, turned", {128, 128}, 0.8f, 30, false, true},
    };
    const std::string file = writePicture("c.png", mostlyClear());
    const std::string ground = writePicture("g.png", solid(256, 256, {40, 90, 30, 255}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Director::reset();
        setView(256, 256);
        Scene* scene = runScene();
        Sprite* g = Sprite::create(ground);
        g->setPosition(128, 128);
        scene->addChild(g);
        Sprite* s = Sprite::create(file);
        s->setPosition(c.at);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        scene->addChild(s);
        const Image trimmed = frame();
        const double trimmedPixels = Renderer::instance().stats().pixels;

        // The whole picture as one quad: listing its whole rectangle.
        const Rect all[] = {{0, 0, 200, 150}};
        s->setDrawRects(all);
        const Image whole = frame();
        const double wholePixels = Renderer::instance().stats().pixels;

        EXPECT_LT(trimmedPixels - 256.0 * 256, 0.5 * (wholePixels - 256.0 * 256));
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_TRUE(near(pixelUp(trimmed, x, y), pixelUp(whole, x, y), 1))
                    << "at " << x << "," << y;
    }
}

TEST_F(SpriteRectsTest, DrawsOnlyTheListedPartsWithTheirOwnTexels) {
    struct Case {
        const char* what;
        bool flipX, flipY;
        float rotation;
    } cases[] = {
        {"plain", false, false, 0},
        {"flipped in x", true, false, 0},
        {"flipped in y (how render targets show)", false, true, 0},
        {"both flips, turned a quarter", true, true, 90},
    };
    const std::string file = writePicture("d.png", distinct());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = runScene();
        tick();  // a running scene is replaced on the next tick
        Sprite* s = Sprite::create(file);
        s->setPosition(32, 32);
        s->setScale(2);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setRotation(c.rotation);
        scene->addChild(s);
        const Image whole = frame();

        // Two parts of the sprite's own space, one reaching past its edge.
        const Rect parts[] = {{0, 0, 5, 3}, {9, 4, 20, 20}};
        s->setDrawRects(parts);
        const Image part = frame();
        const AffineTransform toScreen = s->nodeToParentTransform();
        int inside = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const Point own = toScreen.inverse().apply(Point{x + 0.5f, y + 0.5f});
                const bool listed = (parts[0].containsPoint(own) || parts[1].containsPoint(own)) &&
                                    own.x < 16 && own.y < 8;
                inside += listed;
                const Rgba want = listed ? pixelUp(whole, x, y) : Rgba{0, 0, 0, 255};
                // 1: llvmpipe may shade a tile of the parts on its other
                // rasteriser, which rounds filtered texels apart.
                ASSERT_TRUE(near(pixelUp(part, x, y), want, 1)) << "at " << x << "," << y;
            }
        EXPECT_EQ(inside, 4 * (5 * 3 + 7 * 4));

        s->setDrawRects({});
        EXPECT_TRUE(near(pixelUp(frame(), 32, 32), {0, 0, 0, 255}, 0)) << "an empty list";
        s->drawWholePicture();
        EXPECT_EQ(frame().rgba, whole.rgba);
    }
}

TEST_F(SpriteRectsTest, ANewTextureIsDrawnWholeWhereItShowsEverything) {
    // From a mostly clear picture to a render target filled red: the parts
    // the picture showed must not stay.
    setView(256, 256);
    Scene* scene = runScene();
    tick();
    Sprite* s = Sprite::create(writePicture("c.png", mostlyClear()));
    s->setPosition(128, 128);
    scene->addChild(s);
    frame();
    RenderTexture* red = RenderTexture::create(200, 150);
    red->beginWithClear(1, 0, 0, 1);
    red->end();
    s->setTexture(red->sprite()->texture());
    const Image f = frame();
    for (const auto& [x, y] : {std::pair{30, 55}, {128, 128}, {225, 200}})
        EXPECT_TRUE(near(pixelUp(f, x, y), {255, 0, 0, 255})) << "at " << x << "," << y;
}

}  // namespace
