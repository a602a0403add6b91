// Render targets: the blend factors and colour mask the painting screens use,
// drawing a node with its own transform, the PNG round trip, begin/end rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "RenderTest.h"
#include "eng/Background.h"
#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/RenderTexture.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/ScrollView.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

using namespace eng;
using namespace render_testing;

namespace {

// The raw texel of a target at (x, y) with y up: premultiplied, as GL holds it.
Rgba texel(RenderTexture* rt, int x, int y) {
    const std::vector<std::uint8_t> px = rt->texture()->readPixels();
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * rt->pixelWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Sprite* spriteOf(const std::string& file, float x, float y) {
    Sprite* s = Sprite::create(file);
    s->setPosition(x, y);
    return s;
}

using RenderTargetTest = RenderTest;

TEST_F(RenderTargetTest, BlendFactorsAsGiven) {
    // A 16 x 16 target filled with `dest` (premultiplied), then a sprite of
    // straight colour `src` drawn with the blend factors; the texel must be
    // src' * F_src + dest * F_dst with src' the premultiplied source.
    struct Case {
        const char* what;
        BlendFunc blend;
        Rgba dest, src, want;
    } cases[] = {
        {"premultiplied over (default)",
         kBlendPremultiplied,
         {0, 0, 255, 255},
         {255, 0, 0, 128},
         {128, 0, 127, 255}},
        {"stamp: zero, one minus source alpha",
         {kBlendZero, kBlendOneMinusSrcAlpha},
         {200, 100, 50, 255},
         {255, 255, 255, 128},
         {100, 50, 25, 127}},
        {"display variant 0: source alpha, one minus source alpha",
         {kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
         {0, 0, 255, 255},
         {255, 0, 0, 255},
         {255, 0, 0, 255}},
        {"display variant 1: one minus source alpha, source alpha",
         {kBlendOneMinusSrcAlpha, kBlendSrcAlpha},
         {0, 0, 255, 255},
         {255, 0, 0, 255},
         {0, 0, 255, 255}},
        {"variant 1 with a half-cleared source",
         {kBlendOneMinusSrcAlpha, kBlendSrcAlpha},
         {0, 0, 200, 255},
         {255, 255, 255, 128},
         {64, 64, 164, 193}},
        {"additive", kBlendAdditive, {100, 0, 0, 255}, {255, 255, 0, 128}, {228, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTexture* rt = RenderTexture::create(16, 16);
        const std::string file = writePicture("src.png", solid(4, 4, c.src));
        TextureCache::instance().removeTextureForKey(file);
        Sprite* s = spriteOf(file, 8, 8);
        s->setBlendFunc(c.blend);
        rt->beginWithClear(c.dest[0] / 255.f, c.dest[1] / 255.f, c.dest[2] / 255.f,
                           c.dest[3] / 255.f);
        rt->drawNode(s);
        rt->end();
        EXPECT_TRUE(near(texel(rt, 8, 8), c.want, 2));
        EXPECT_TRUE(near(texel(rt, 1, 1), c.dest, 1)) << "outside the sprite";
    }
}

TEST_F(RenderTargetTest, ColourMaskWritesOnlyAlphaAndStampsMultiply) {
    // The painting sequence: capture a picture, then punch its alpha with a
    // half-transparent stamp while only alpha is writable.
    const std::string picture = writePicture("pic.png", solid(16, 16, {200, 100, 50, 255}));
    const std::string stamp = writePicture("stamp.png", solid(4, 4, {255, 255, 255, 128}));
    RenderTexture* rt = RenderTexture::create(16, 16);
    Sprite* pic = spriteOf(picture, 8, 8);
    Sprite* mask = spriteOf(stamp, 8, 8);
    mask->setBlendFunc({kBlendZero, kBlendOneMinusSrcAlpha});
    Renderer& r = Renderer::instance();

    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(pic);
    r.setColorMask(false, false, false, true);
    rt->drawNode(mask);
    r.setColorMask(true, true, true, true);
    rt->end();
    EXPECT_TRUE(near(texel(rt, 8, 8), {200, 100, 50, 127}, 1)) << "colour kept, alpha halved";
    EXPECT_TRUE(near(texel(rt, 2, 2), {200, 100, 50, 255}, 0)) << "outside the stamp";

    rt->begin();
    r.setColorMask(false, false, false, true);
    rt->drawNode(mask);
    r.setColorMask(true, true, true, true);
    rt->end();
    EXPECT_TRUE(near(texel(rt, 8, 8), {200, 100, 50, 63}, 1)) << "a second stamp: a quarter";

    // Off the target: nothing changes.
    mask->setPosition(100, 100);
    rt->begin();
    r.setColorMask(false, false, false, true);
    rt->drawNode(mask);
    r.setColorMask(true, true, true, true);
    rt->end();
    EXPECT_TRUE(near(texel(rt, 8, 8), {200, 100, 50, 63}, 1));

    // Without the mask the same stamp darkens the colour too (the mask mattered).
    mask->setPosition(8, 8);
    rt->begin();
    rt->drawNode(mask);
    rt->end();
    EXPECT_TRUE(near(texel(rt, 8, 8), {100, 50, 25, 32}, 1));
}

TEST_F(RenderTargetTest, DrawsANodeWithItsOwnTransformOnly) {
    const std::string red = writePicture("r.png", solid(4, 4, {255, 0, 0, 255}));
    Scene* scene = runScene();
    Node* parent = Node::create();
    parent->setPosition(20, 20);
    parent->setScale(2);
    scene->addChild(parent);
    Node* holder = Node::create();
    holder->setPosition(4, 4);  // in the target: (4, 4), the parent is ignored
    holder->addChild(spriteOf(red, 0, 0));
    parent->addChild(holder);

    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(holder);
    rt->end();
    // The 4 x 4 sprite centred on (4, 4): texels 2..5 (the parent's offset
    // and scale would put it off the target).
    EXPECT_TRUE(near(texel(rt, 2, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(near(texel(rt, 5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(near(texel(rt, 6, 6), {0, 0, 0, 0}));
    EXPECT_TRUE(near(texel(rt, 1, 1), {0, 0, 0, 0}));
}

// Red in a target's top half only, then a scroll view's clip inside a target:
// both must land the same way up as on screen.
TEST_F(RenderTargetTest, TheRightWayUpShownAndClippedInside) {
    const std::string red = writePicture("r.png", solid(16, 8, {255, 0, 0, 255}));
    Scene* scene = runScene();
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->setPosition(32, 32);
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(spriteOf(red, 8, 12));
    rt->end();
    EXPECT_TRUE(near(texel(rt, 8, 12), {255, 0, 0, 255}));
    EXPECT_TRUE(near(texel(rt, 8, 3), {0, 0, 0, 0}));
    scene->addChild(rt);
    const Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 32, 36), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixelUp(f, 32, 28), {0, 0, 0, 255}));

    auto* view = ScrollView::create({8, 4});
    view->setPosition(2, 10);
    view->setContentSize({8, 4});
    Sprite* big = spriteOf(red, 0, 0);
    big->setScale(4);
    view->addChild(big);
    RenderTexture* clipped = RenderTexture::create(16, 16);
    clipped->beginWithClear(0, 0, 0, 0);
    clipped->drawNode(view);
    clipped->end();
    EXPECT_TRUE(near(texel(clipped, 4, 12), {255, 0, 0, 255})) << "inside (2..10, 10..14)";
    EXPECT_TRUE(near(texel(clipped, 4, 5), {0, 0, 0, 0})) << "below the clip";
    EXPECT_TRUE(near(texel(clipped, 12, 12), {0, 0, 0, 0})) << "right of the clip";
}

TEST_F(RenderTargetTest, ShownOnScreenWithItsSpritesBlend) {
    // A target holding red on its left half and nothing on the right, shown
    // in a scene over blue with the variant-1 display blend: where the target
    // is opaque the scene behind shows; where it is clear, its colour does.
    const std::string blue = writePicture("b.png", solid(64, 64, {0, 0, 255, 255}));
    const std::string red = writePicture("r.png", solid(8, 16, {255, 0, 0, 255}));
    Scene* scene = runScene();
    scene->addChild(spriteOf(blue, 32, 32));
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->setPosition(32, 32);
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(spriteOf(red, 4, 8));
    rt->end();
    scene->addChild(rt);

    Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 26, 32), {255, 0, 0, 255})) << "default blend: the target's red";
    EXPECT_TRUE(near(pixelUp(f, 36, 32), {0, 0, 255, 255})) << "clear part shows the scene";
    EXPECT_TRUE(near(pixelUp(f, 26, 20), {0, 0, 255, 255})) << "outside the target";

    rt->sprite()->setBlendFunc({kBlendOneMinusSrcAlpha, kBlendSrcAlpha});
    f = frame();
    EXPECT_TRUE(near(pixelUp(f, 26, 32), {0, 0, 255, 255})) << "opaque part: the scene behind";
    EXPECT_TRUE(near(pixelUp(f, 36, 32), {0, 0, 0, 0})) << "cleared part: transparent black";
}

TEST_F(RenderTargetTest, EitherPixelOrderShowsReadsAndSavesTheSame) {
    // A target held blue-first (where GL draws into that order) and one held
    // red-first (as on a GL without it) must look, read back and save alike:
    // a half-transparent picture with red, green and blue apart, shown 1:1 as
    // a plain copy and blended, and through a context loss.
    Image pic(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = pic.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(30 * x);
            p[1] = 90;
            p[2] = static_cast<std::uint8_t>(250 - 20 * y);
            p[3] = static_cast<std::uint8_t>(x < 4 ? 255 : 160);
        }
    const std::string file = writePicture("rgb.png", pic);
    Scene* scene = runScene();
    struct Seen {
        std::vector<std::uint8_t> texels;
        std::string saved;
        Image copied, blended, restored;
        bool heldBlueFirst = false;
    };
    const auto look = [&](bool blueFirst, const char* name) {
        Texture2D::allowBlueFirstTargets(blueFirst);
        scene->removeAllChildren();
        RenderTexture* rt = RenderTexture::create(16, 12);
        rt->setPosition(32, 32);
        rt->beginWithClear(0.2f, 0, 0, 0.5f);
        rt->drawNode(spriteOf(file, 8, 6));
        rt->end();
        scene->addChild(rt);
        Seen seen;
        seen.texels = rt->texture()->readPixels();
        seen.heldBlueFirst = rt->texture()->heldBlueFirst();
        rt->sprite()->setBlendFunc({kBlendOne, kBlendZero});
        seen.copied = frame();
        rt->sprite()->setBlendFunc(kBlendPremultiplied);
        seen.blended = frame();
        const std::string out = files::writablePath() + name;
        EXPECT_TRUE(rt->saveToFile(out));
        seen.saved = files::readFile(out).value_or("");
        loseContext();
        seen.restored = frame();
        return seen;
    };
    struct Reset {
        ~Reset() { Texture2D::allowBlueFirstTargets(true); }
    } reset;
    const Seen blue = look(true, "blue.png");
    const Seen red = look(false, "red.png");
    // Picture texel (0, 0), top left, lands at (28, 35) y up; a plain copy
    // takes the target's own alpha, half where only the clear colour is.
    EXPECT_TRUE(near(pixelUp(red.copied, 28, 35), {0, 90, 250, 255}, 2));
    EXPECT_TRUE(near(pixelUp(red.copied, 24, 27), {51, 0, 0, 128}, 1));
    EXPECT_TRUE(blue.heldBlueFirst) << "Mesa can draw into blue-first textures";
    EXPECT_FALSE(red.heldBlueFirst);
    EXPECT_FALSE(red.saved.empty());
    EXPECT_EQ(blue.texels, red.texels);
    EXPECT_EQ(blue.copied.rgba, red.copied.rgba);
    EXPECT_EQ(blue.blended.rgba, red.blended.rgba);
    EXPECT_EQ(blue.saved, red.saved);
    EXPECT_EQ(blue.restored.rgba, red.restored.rgba);
    EXPECT_EQ(blue.restored.rgba, blue.blended.rgba) << "kept through the loss";
}

TEST_F(RenderTargetTest, PngRoundTripKeepsASemiTransparentEdge) {
    // A picture with an opaque core and a half-transparent coloured edge,
    // drawn into a cleared target and saved: the file has straight alpha,
    // top row first, exactly the target's size.
    Image pic(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
            std::uint8_t* p = pic.pixel(x, y);
            p[0] = edge ? 40 : 250;
            p[1] = edge ? 200 : 120;
            p[2] = static_cast<std::uint8_t>(y < 4 ? 10 : 90);  // top half differs from bottom
            p[3] = edge ? 140 : 255;
        }
    const std::string file = writePicture("edge.png", pic);
    RenderTexture* rt = RenderTexture::create(20, 12);
    rt->begin();  // a new target is transparent
    Sprite* s = Sprite::create(file);
    s->setAnchorPoint({0, 0});
    s->setPosition(2, 1);  // lower-left texel of the picture at (2, 1), y up
    rt->drawNode(s);
    rt->end();
    const std::string out = files::writablePath() + "shot.png";
    ASSERT_TRUE(rt->saveToFile(out));

    auto bytes = files::readFile(out);
    ASSERT_TRUE(bytes);
    std::string why;
    auto back = decodePng(bytes->data(), bytes->size(), &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->width, 20);
    ASSERT_EQ(back->height, 12);
    // Picture row y (top first) lands on file row 12 - 1 - (1 + 7 - y).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int fx = 2 + x, fy = 12 - 1 - (1 + 7 - y);
            EXPECT_TRUE(near(pixelAt(*back, fx, fy), pixelAt(pic, x, y), 2))
                << "picture texel " << x << "," << y;
        }
    EXPECT_TRUE(near(pixelAt(*back, 0, 0), {0, 0, 0, 0}, 0)) << "nothing drawn: transparent";
    EXPECT_TRUE(near(pixelAt(*back, 19, 11), {0, 0, 0, 0}, 0));
    // No temporary is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(files::writablePath())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(RenderTargetTest, SavingReplacesTheFileAndTheCachedPicture) {
    const std::string red = writePicture("r.png", solid(4, 4, {255, 0, 0, 255}));
    const std::string green = writePicture("g.png", solid(4, 4, {0, 255, 0, 255}));
    const std::string out = files::writablePath() + "screenshot1.png";
    RenderTexture* rt = RenderTexture::create(4, 4);
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(spriteOf(red, 2, 2));
    rt->end();
    ASSERT_TRUE(rt->saveToFile(out));
    Sprite* first = Sprite::create(out);
    EXPECT_FALSE(first->texture()->isPlaceholder());

    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(spriteOf(green, 2, 2));
    rt->end();
    ASSERT_TRUE(rt->saveToFile(out));
    Sprite* second = Sprite::create(out);
    EXPECT_NE(second->texture(), first->texture()) << "the new picture, not the old one";
    EXPECT_EQ(TextureCache::instance().textureForKey(out), second->texture())
        << "shown from the saved pixels, the file not read back";

    Scene* scene = runScene();
    second->setPosition(10, 10);
    scene->addChild(second);
    // What the file holds shows the same.
    TextureCache::instance().removeTextureForKey(out);
    Sprite* fromFile = Sprite::create(out);
    fromFile->setPosition(20, 10);
    scene->addChild(fromFile);
    const Image shown = frame();
    EXPECT_TRUE(near(pixelUp(shown, 10, 10), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixelUp(shown, 20, 10), pixelUp(shown, 10, 10), 0));

    // A relative name goes under the writable folder; a failed write says so.
    EXPECT_TRUE(rt->saveToFile("relative.png"));
    EXPECT_TRUE(files::exists(files::writablePath() + "relative.png"));
    EXPECT_FALSE(rt->saveToFile(tempDir() + "no/such/folder/x.png"));
    EXPECT_EQ(events.count(EventKind::Warning), 1u);
}

TEST_F(RenderTargetTest, SavedInTheBackgroundShowsAndSavesAsSavedAtOnce) {
    // Two targets drawn alike, one saved at once and one in the background:
    // the cached pictures show the same, before and after a lost context,
    // and the files hold the same bytes. Half-transparent texels, and once
    // colour above alpha (only alpha lowered under an opaque white).
    Image pic(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = pic.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(30 * x), p[1] = 200;
            p[2] = static_cast<std::uint8_t>(20 * y), p[3] = static_cast<std::uint8_t>(40 + 25 * x);
        }
    const std::string file = writePicture("pic.png", pic);
    for (const bool punched : {false, true}) {
        SCOPED_TRACE(punched ? "colour above alpha" : "premultiplied throughout");
        const auto drawn = [&] {
            RenderTexture* rt = RenderTexture::create(12, 10);
            rt->beginWithClear(punched ? 1 : 0, punched ? 1 : 0, punched ? 1 : 0, punched ? 1 : 0);
            if (punched) {
                Sprite* punch = spriteOf(file, 4, 5);
                punch->setBlendFunc({kBlendZero, kBlendOneMinusSrcAlpha});
                Renderer::instance().setColorMask(false, false, false, true);
                rt->drawNode(punch);
                Renderer::instance().setColorMask(true, true, true, true);
            }
            rt->drawNode(spriteOf(file, 9, 4));
            rt->end();
            return rt;
        };
        const std::string now = files::writablePath() + (punched ? "now1.png" : "now0.png");
        const std::string later = files::writablePath() + (punched ? "later1.png" : "later0.png");
        ASSERT_TRUE(drawn()->saveToFile(now));
        bool saved = false;
        drawn()->saveToFileInBackground(later, [&](bool ok) { saved = ok; });
        Scene* scene = runScene();
        for (const auto& [path, x] : {std::pair{now, 10.0f}, std::pair{later, 30.0f}}) {
            Sprite* s = Sprite::create(path);
            s->setPosition(x, 10);
            scene->addChild(s);
        }
        tick();  // the background save's result comes in the tick it was given
        EXPECT_TRUE(saved);
        const auto same = [&](const Image& f) -> bool {
            for (int y = 5; y < 15; ++y)
                for (int x = 4; x < 16; ++x)
                    if (pixelUp(f, x, y) != pixelUp(f, x + 20, y)) return false;
            return pixelUp(f, 13, 9) != pixelUp(f, 0, 0);  // the picture is there
        };
        EXPECT_TRUE(same(frame()));
        loseContext();
        EXPECT_TRUE(same(frame())) << "kept through the loss";
        EXPECT_EQ(files::readFile(later).value_or("later"), files::readFile(now).value_or("now"));
    }
}

TEST_F(RenderTargetTest, APictureSavedInRealTimeShowsThroughALossBeforeItsWorkIsHandedOver) {
    // In real time the pixels a picture keeps for restores come with its
    // work's result; a context lost before then waits for them.
    Scene* scene = runScene();
    background::setAwaitResults(false);
    const std::string file = writePicture("green.png", solid(6, 4, {30, 200, 90, 255}));
    RenderTexture* rt = RenderTexture::create(12, 10);
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(spriteOf(file, 5, 4));
    rt->end();
    const std::string path = files::writablePath() + "lost.png";
    bool saved = false;
    rt->saveToFileInBackground(path, [&](bool ok) { saved = ok; });
    Sprite* shown = spriteOf(path, 6, 5);
    scene->addChild(shown);
    loseContext();
    EXPECT_TRUE(saved) << "the restore waited for the work";
    EXPECT_TRUE(near(pixelUp(frame(), 5, 4), {30, 200, 90, 255}));
    EXPECT_TRUE(near(pixelUp(frame(), 10, 8), {0, 0, 0, 255})) << "and only the picture";
    background::setAwaitResults(true);
}

TEST_F(RenderTargetTest, BeginAndEndNeverInterleave) {
    RenderTexture* a = RenderTexture::create(4, 4);
    RenderTexture* b = RenderTexture::create(4, 4);
    a->begin();
    b->begin();  // refused while a is open
    EXPECT_TRUE(a->isOpen());
    EXPECT_FALSE(b->isOpen());
    b->end();  // not open: refused
    a->end();
    EXPECT_FALSE(a->isOpen());
    a->end();  // twice: refused
    EXPECT_EQ(events.count(EventKind::Error), 3u);
    events.clear();  // the fixture fails on error lines; these were expected
    // After the refusals both still work.
    b->beginWithClear(1, 0, 0, 1);
    b->end();
    EXPECT_TRUE(near(texel(b, 1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(near(texel(a, 1, 1), {0, 0, 0, 0}));
}

TEST_F(RenderTargetTest, OversizedOrEmptyTargetsAreRefused) {
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(5000, 10), nullptr);
    EXPECT_EQ(events.count(EventKind::Warning), 2u);
}

}  // namespace
