// Partial drawing of a sprite: only the listed rectangles of its own space
// reach the screen, with the very texels the whole picture puts there.
#include <gtest/gtest.h>

#include "RenderTest.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"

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

using SpriteRectsTest = RenderTest;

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
                ASSERT_TRUE(near(pixelUp(part, x, y), want, 0)) << "at " << x << "," << y;
            }
        EXPECT_EQ(inside, 4 * (5 * 3 + 7 * 4));

        s->setDrawRects({});
        EXPECT_TRUE(near(pixelUp(frame(), 32, 32), {0, 0, 0, 255}, 0)) << "an empty list";
        s->drawWholePicture();
        EXPECT_EQ(frame().rgba, whole.rgba);
    }
}

}  // namespace
