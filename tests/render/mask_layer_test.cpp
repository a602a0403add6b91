// The mask layer on real pixels: what stamps do to the target's alpha, what
// each display variant puts on screen over a known background, the
// failure report, ownership, and drawing only the parts that can show.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "MaskLayer.h"
#include "RenderTest.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/RenderTexture.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

using namespace eng;
using namespace render_testing;

namespace {

// A round stamp whose alpha falls off from the centre, as a brush's does.
Image softDot(int n) {
    // Alpha is 1 at the centre and falls in a straight line to 0 at a distance of n / 2, so the
    // dot touches the picture's edges and its corners are empty.
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distances are taken from pixel centres, hence the half, which keeps the dot
            // symmetrical. For n = 8, pixel (4, 4) lies 0.71 from the middle, so its alpha is 1 -
            // 0.71 * 2 / 8 = 0.82, stored as 209.
            const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(n) * 0.5f;
            const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(n) * 0.5f;
            // In the corners the formula goes below zero: for n = 8 it gives about -0.24 at pixel
            // (0, 0). The clamp matters because a negative float has no defined conversion to a
            // byte.
            const float a =
                std::fmax(0.f, 1.f - std::sqrt(dx * dx + dy * dy) * 2.f / static_cast<float>(n));
            std::uint8_t* p = img.pixel(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * 255.f);
        }
    return img;
}

// Fixture that makes sprites from pictures written on the spot, moves a layer's stamp and reads
// the layer's target back, so a test can check both the stored texels and the finished screen.
class MaskLayerTest : public RenderTest {
protected:
    // A sprite of one colour, w x h, centred on (x, y).
    Sprite* block(int w, int h, Rgba c, float x, float y) {
        // Every picture gets a file name of its own from the shared counter, so a later block
        // neither overwrites an earlier one's file nor gets an earlier picture under the same
        // name.
        const std::string name = "p" + std::to_string(files_++) + ".png";
        Sprite* s = Sprite::create(writePicture(name, solid(w, h, c)));
        s->setPosition(x, y);
        return s;
    }
    Sprite* softStamp(int n, float x, float y) {
        const std::string name = "s" + std::to_string(files_++) + ".png";
        Sprite* s = Sprite::create(writePicture(name, softDot(n)));
        s->setPosition(x, y);
        return s;
    }
    // The raw texel (premultiplied, as GL holds it) at (x, y), y up.
    static Rgba texel(MaskLayer* layer, int x, int y) {
        RenderTexture* rt = layer->renderTarget();
        const std::vector<std::uint8_t> px = rt->texture()->readPixels();
        // Rows are stored bottom first, so y needs no flip. In a target 64 wide, (20, 40) starts
        // at byte (40 * 64 + 20) * 4 = 10320. The cast makes the whole sum unsigned and wide.
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * rt->pixelWidth() + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // A scene of its own, running at once (a running scene is replaced on the next tick).
    Scene* newScene() {
        Scene* s = runScene();
        tick();
        return s;
    }
    static void stampAt(MaskLayer* layer, float x, float y) {
        // The position has to be set first, since the redraw stamps wherever the sprite stands.
        // Nothing is cleared, so repeated calls add to the stamps already in the target.
        layer->maskSprite()->setPosition(x, y);
        layer->reDrawMask();
    }

private:
    // Starts at 0 in each test, because the framework builds a new fixture object for every one.
    int files_ = 0;
};

TEST_F(MaskLayerTest, TargetIsTheOnlyChildWindowSizedTruncatedAndCentred) {
    // The window size has fractions and differs from the 64 x 64 pixels of the view, so the
    // target's size shows which of the two it follows and that 100.7 x 80.9 is cut to 100 x 80,
    // not rounded to 101 x 81.
    setView(64, 64, 100.7f, 80.9f);
    Scene* scene = newScene();
    Sprite* object = block(8, 8, {255, 0, 0, 255}, 4, 4);
    Sprite* stamp = block(4, 4, {255, 255, 255, 255}, 0, 0);
    MaskLayer* layer = MaskLayer::createMaskForObject(object, stamp);
    ASSERT_TRUE(layer);
    scene->addChild(layer);
    ASSERT_EQ(layer->childCount(), 1u);
    RenderTexture* rt = layer->renderTarget();
    EXPECT_EQ(layer->children()[0], rt);
    EXPECT_EQ(rt->pixelWidth(), 100);
    EXPECT_EQ(rt->pixelHeight(), 80);
    // Half of the truncated size, not of the window's 100.7 x 80.9, so the target's texels start
    // exactly at the window's corner.
    EXPECT_EQ(rt->position(), (Point{50, 40}));
    // The layer holds both sprites without making them its children: they are drawn into the
    // target and never directly on the screen.
    EXPECT_EQ(object->parent(), nullptr);
    EXPECT_EQ(stamp->parent(), nullptr);
    EXPECT_EQ(layer->maskSprite(), stamp);
    // With these factors the stamp adds nothing of its own and scales what is there by one minus
    // its alpha, so its colour has no effect, only its shape.
    EXPECT_EQ(stamp->blendFunc(), (BlendFunc{kBlendZero, kBlendOneMinusSrcAlpha}));
    EXPECT_EQ(rt->sprite()->blendFunc(), (BlendFunc{kBlendSrcAlpha, kBlendOneMinusSrcAlpha}));
    // The second variant differs in how the target is shown: the factors are swapped, so the
    // target appears where its alpha is low and the scene behind where it is high. Stamping
    // therefore uncovers the picture here and removes it in the first variant.
    EXPECT_EQ(MaskLayer::createMaskForObject1(object, stamp)->renderTarget()->sprite()->blendFunc(),
              (BlendFunc{kBlendOneMinusSrcAlpha, kBlendSrcAlpha}));
}

TEST_F(MaskLayerTest, StampWhollyOutsideTheWindowChangesNothing) {
    // The stamp is 16 wide, so its half is 8. At -9 it ends at -1 and at 73 it begins at 65, one
    // unit clear of the 64-unit window on each side; the last point is far out past a corner.
    const Point outside[] = {{-9, 32}, {73, 32}, {32, -9}, {32, 73}, {-40, 90}};
    for (const Point p : outside) {
        SCOPED_TRACE(testing::Message() << "stamp at " << p.x << "," << p.y);
        Scene* scene = newScene();
        scene->addChild(block(64, 64, {0, 0, 255, 255}, 32, 32));
        MaskLayer* layer =
            MaskLayer::createMaskForObject1(block(64, 64, {200, 100, 50, 255}, 32, 32),
                                            block(16, 16, {255, 255, 255, 255}, 32, 32));
        scene->addChild(layer);
        layer->mask();  // one hole in the middle, so the frame shows both colours
        const std::vector<std::uint8_t> before = layer->renderTarget()->texture()->readPixels();
        const Image shown = frame();
        stampAt(layer, p.x, p.y);
        EXPECT_EQ(layer->renderTarget()->texture()->readPixels(), before);
        EXPECT_EQ(frame().rgba, shown.rgba);
    }
}

TEST_F(MaskLayerTest, RepeatedStampsMultiplyTheAlphaAndKeepTheColour) {
    // A stamp of alpha 128 leaves 1 - 128 / 255 = 0.498 of what it meets: 255 becomes 127, and a
    // second one about 63, which the tolerance of 1 accepts as 64.
    struct Case {
        const char* what;
        int stampAlpha, redraws, wantAlpha;
    } cases[] = {
        {"one half stamp halves", 128, 1, 127},
        {"two half stamps leave a quarter", 128, 2, 64},
        {"an opaque stamp clears at once", 255, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = newScene();
        MaskLayer* layer =
            MaskLayer::createMaskForObject1(block(64, 64, {200, 100, 50, 255}, 32, 32),
                                            block(8, 8, {255, 255, 255, c.stampAlpha}, -50, -50));
        scene->addChild(layer);
        // The stamp is still at (-50, -50) here, outside the window, so this call fills the target
        // and leaves no mark. Only the redraws below are counted.
        layer->mask();
        for (int i = 0; i < c.redraws; ++i)
            stampAt(layer, 20, 40);
        // The colour has to stay at 200, 100, 50 while alpha drops, so a stamp may write alpha
        // only. If the blend reached the colour channels too, an opaque stamp would leave black in
        // place of the picture.
        EXPECT_TRUE(near(texel(layer, 20, 40), {200, 100, 50, c.wantAlpha}, 1));
        EXPECT_TRUE(near(texel(layer, 40, 20), {200, 100, 50, 255}, 0)) << "away from the stamp";
    }
}

TEST_F(MaskLayerTest, MaskAfterPaintingStartsOver) {
    Scene* scene = newScene();
    // The object covers the left half only, so a missing clear would show.
    MaskLayer* layer = MaskLayer::createMaskForObject1(block(32, 64, {200, 100, 50, 255}, 16, 32),
                                                       block(8, 8, {255, 255, 255, 128}, -50, -50));
    scene->addChild(layer);
    // The clear colour stays visible in the right half, which the object does not cover: about
    // (51, 102, 153, 255) at (48, 32). The last check would find it there if the next mask() did
    // not clear.
    layer->maskWithClear(0.2f, 0.4f, 0.6f, 1.0f);
    stampAt(layer, 10, 10);
    stampAt(layer, 10, 10);
    stampAt(layer, 20, 50);
    // Moved directly and not through stampAt, so the one stamp expected at (10, 30) is the one
    // that mask() itself applies.
    layer->maskSprite()->setPosition(10, 30);
    layer->mask();
    EXPECT_TRUE(near(texel(layer, 10, 10), {200, 100, 50, 255}, 0)) << "old stamps gone";
    EXPECT_TRUE(near(texel(layer, 20, 50), {200, 100, 50, 255}, 0));
    EXPECT_TRUE(near(texel(layer, 10, 30), {200, 100, 50, 127}, 1)) << "stamped once";
    EXPECT_TRUE(near(texel(layer, 48, 32), {0, 0, 0, 0}, 0)) << "cleared to transparent";
}

TEST_F(MaskLayerTest, SetObjectOrSetMaskAloneChangesNothingOnScreen) {
    Scene* scene = newScene();
    scene->addChild(block(64, 64, {0, 0, 255, 255}, 32, 32));
    MaskLayer* layer = MaskLayer::createMaskForObject1(block(64, 64, {200, 100, 50, 255}, 32, 32),
                                                       block(16, 16, {255, 255, 255, 255}, 20, 20));
    scene->addChild(layer);
    layer->mask();
    const Image shown = frame();

    // Both setters only swap what the next drawing will use. The target keeps its old texels until
    // then, so the frame must match byte for byte.
    layer->setObject(block(64, 64, {0, 255, 0, 255}, 32, 32));
    EXPECT_EQ(frame().rgba, shown.rgba) << "setObject";
    Sprite* other = block(16, 16, {255, 255, 255, 255}, 44, 44);
    layer->setMask(other);
    EXPECT_EQ(frame().rgba, shown.rgba) << "setMask";
    EXPECT_EQ(layer->maskSprite(), other);
    EXPECT_EQ(other->blendFunc(), (BlendFunc{kBlendZero, kBlendOneMinusSrcAlpha}));

    // The next drawing uses both: the new picture fills the old hole and
    // shows through the new stamp's (the screen's alpha there is 0).
    layer->maskWithoutClear();
    // At (44, 44) the target's alpha is 0, so the picture gets factor 1 and the blue behind it 0,
    // for alpha as for colour. At (20, 20) the opaque green has brought alpha back to 255, which
    // gives the picture factor 0 and leaves the blue.
    const Image after = frame();
    EXPECT_TRUE(near(pixelUp(after, 44, 44), {0, 255, 0, 0}, 1)) << "new stamp, new picture";
    EXPECT_TRUE(near(pixelUp(after, 20, 20), {0, 0, 255, 255}, 1)) << "old hole filled";
}

TEST_F(MaskLayerTest, PaintingOverASmallObjectShowsBlackOutsideIt) {
    Scene* scene = newScene();
    scene->addChild(block(64, 64, {0, 200, 0, 255}, 32, 32));
    MaskLayer* layer = MaskLayer::createMaskForObject1(block(16, 16, {200, 100, 50, 255}, 32, 32),
                                                       block(4, 4, {255, 255, 255, 255}, -50, -50));
    scene->addChild(layer);
    layer->mask();
    // Where the object did not reach, the target is still (0, 0, 0, 0). Alpha 0 gives the target
    // factor 1 and the scene factor 0, so the green behind is replaced by black. The object spans
    // 24 to 40, and the three points lie outside it.
    const Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 32, 32), {0, 200, 0, 255}, 1)) << "opaque capture: scene behind";
    for (const Point p : {Point{2, 2}, Point{60, 10}, Point{20, 45}})
        EXPECT_TRUE(near(pixelUp(f, static_cast<int>(p.x), static_cast<int>(p.y)), {0, 0, 0, 0}, 1))
            << "at " << p.x << "," << p.y;
}

TEST_F(MaskLayerTest, ScreenFollowsTheDisplayBlendOfEachVariant) {
    // Background b everywhere; the object (c, a) over the left half; the
    // stamp (alpha m) over the top half, applied once by mask(). Every pixel
    // must be target colour x F_src + b x F_dst with the variant's factors,
    // the target holding (c a, a') with a' = a (1 - m) where stamped.
    struct Case {
        const char* what;
        bool painting;
        Rgba c;
        int m;
        Rgba b;
    } cases[] = {
        {"erasing, opaque picture, half stamp", false, {200, 100, 50, 255}, 128, {0, 0, 255, 255}},
        {"erasing, light stamp", false, {200, 100, 50, 255}, 64, {30, 220, 90, 255}},
        {"erasing, half-transparent picture", false, {240, 240, 40, 128}, 128, {0, 0, 255, 255}},
        {"painting, opaque picture, half stamp", true, {200, 100, 50, 255}, 128, {0, 0, 255, 255}},
        {"painting, opaque stamp", true, {200, 100, 50, 255}, 255, {30, 220, 90, 255}},
        {"painting, half-transparent picture", true, {240, 240, 40, 128}, 128, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = newScene();
        scene->addChild(block(64, 64, c.b, 32, 32));
        // Object and stamp split the window into four quarters: bare, stamped only, object only,
        // and both. Their edges fall on whole pixels at x = 32 and y = 32, so the loop can tell
        // the quarter from the coordinates alone.
        Sprite* object = block(32, 64, c.c, 16, 32);
        Sprite* stamp = block(64, 32, {255, 255, 255, c.m}, 32, 48);
        MaskLayer* layer = c.painting ? MaskLayer::createMaskForObject1(object, stamp)
                                      : MaskLayer::createMaskForObject(object, stamp);
        scene->addChild(layer);
        layer->mask();
        const Image f = frame();
        int bad = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool onObject = x < 32, stamped = y >= 32;
                const float a = onObject ? static_cast<float>(c.c[3]) / 255.f : 0.f;
                const float a2 = stamped ? a * (1.f - static_cast<float>(c.m) / 255.f) : a;
                // Example, painting the half-transparent picture with a half stamp: a = 0.502 and
                // a2 = 0.502 * 0.498 = 0.25, so fs = 0.75 and fd = 0.25. Red is 240 * 0.502 * 0.75
                // = 90, and blue is 40 * 0.502 * 0.75 + 255 * 0.25 = 79.
                const float fs = c.painting ? 1.f - a2 : a2;
                const float fd = c.painting ? a2 : 1.f - a2;
                Rgba want{0, 0, 0, 0}, got = pixelUp(f, x, y);
                for (int k = 0; k < 3; ++k) {
                    const float target = onObject ? static_cast<float>(c.c[k]) * a : 0.f;
                    want[k] = static_cast<int>(
                        std::lround(target * fs + static_cast<float>(c.b[k]) * fd));
                }
                want[3] = got[3];  // the screen's alpha is not shown
                // Every wrong pixel is counted but only the first three are described, so a wrong
                // blend factor does not print thousands of messages.
                if (!near(got, want, 2) && bad++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << near(got, want, 2).message();
            }
        EXPECT_EQ(bad, 0);
    }
}

TEST_F(MaskLayerTest, MissingObjectOrMaskIsReportedAndYieldsNoLayer) {
    struct Case {
        const char* what;
        bool painting, object, mask;
        std::vector<const char*> messages;
    } cases[] = {
        {"erasing, no object", false, false, true, {"Invalid sprite for OBJECT"}},
        {"erasing, no mask", false, true, false, {"Invalid sprite for mask"}},
        {"painting, no object", true, false, true, {"Invalid sprite for OBJECT"}},
        {"painting, no mask", true, true, false, {"Invalid sprite for mask"}},
        {"painting, neither",
         true,
         false,
         false,
         {"Invalid sprite for OBJECT", "Invalid sprite for mask"}},
    };
    // The reported line must be the check in the named function.
    std::vector<std::string> source;
    {
        // The source is read at run time, so the line numbers in the reports are checked against
        // the present text and need no update here when that file is edited.
        std::ifstream in(std::filesystem::path(LUNETTA_SOURCE_DIR) / "Classes/MaskLayer.cpp");
        for (std::string line; std::getline(in, line);)
            source.push_back(line);
    }
    ASSERT_FALSE(source.empty());
    // The whole message has to match. The first group takes the function name with or without its
    // final 1, which tells the two variants apart, and the second takes the line number.
    const std::regex platformLine(
        R"(jni/\.\./\.\./Classes/MaskLayer function:(initWithObject1?) line:(\d+))");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newScene();
        Sprite* object = c.object ? block(8, 8, {255, 0, 0, 255}, 4, 4) : nullptr;
        Sprite* mask = c.mask ? block(4, 4, {255, 255, 255, 255}, 0, 0) : nullptr;
        // Whichever sprite the case does supply, or null when it has neither. Its reference count
        // must be the same after the call, so a creation that fails halfway may not keep its hold
        // on the valid one.
        Sprite* given = object ? object : mask;
        const unsigned refs = given ? given->refCount() : 0;
        // Emptied just before the call, so the lists compared below hold only what this one
        // attempt reported.
        events.clear();
        MaskLayer* layer = c.painting ? MaskLayer::createMaskForObject1(object, mask)
                                      : MaskLayer::createMaskForObject(object, mask);
        EXPECT_EQ(layer, nullptr);
        if (given) {
            EXPECT_EQ(given->refCount(), refs) << "nothing kept";
        }

        // One debug line is expected per missing sprite, in order. With both missing, the object's
        // comes before the mask's, so the first failure must not end the checking.
        std::vector<std::string> wantDebug;
        for (const char* m : c.messages)
            wantDebug.push_back(std::string("Assert failed: ") + m);
        EXPECT_EQ(events.subjects(EventKind::DebugLog), wantDebug);
        const std::vector<std::string> errors = events.subjects(EventKind::Error);
        ASSERT_EQ(errors.size(), c.messages.size());
        for (const std::string& e : errors) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(e, m, platformLine)) << e;
            EXPECT_EQ(m[1], c.painting ? "initWithObject1" : "initWithObject");
            const std::size_t line = std::stoul(m[2]);
            ASSERT_LE(line, source.size());
            EXPECT_NE(source[line - 1].find("checkSprites"), std::string::npos) << e;
            EXPECT_NE(source[line - 1].find("__func__"), std::string::npos) << e;
        }
        events.clear();  // the error lines were expected
        tick();          // the game goes on
    }
}

TEST_F(MaskLayerTest, KeepsObjectAndMaskAliveAndLetsThemGoWithItself) {
    Scene* scene = newScene();
    Sprite* object = block(64, 64, {200, 100, 50, 255}, 32, 32);
    Sprite* stamp = block(8, 8, {255, 255, 255, 255}, 10, 10);
    // Weak references watch the sprites without keeping them alive, so they turn null as soon as
    // the last real holder lets go.
    WeakRef<Sprite> objectSeen(object), stampSeen(stamp), replacedSeen;
    MaskLayer* layer = MaskLayer::createMaskForObject1(object, stamp);
    scene->addChild(layer);
    tick();  // the pool drains: only the layer holds object and stamp now
    // Drawing works only if the layer took its own hold on both sprites. The cleared alpha at (10,
    // 10) shows that the stamp was still there to be used.
    layer->mask();
    EXPECT_TRUE(near(texel(layer, 10, 10), {200, 100, 50, 0}, 0));

    Sprite* next = block(64, 64, {0, 255, 0, 255}, 32, 32);
    replacedSeen = WeakRef<Sprite>(next);
    layer->setObject(next);
    layer->setObject(next);  // the same again keeps it
    tick();
    EXPECT_FALSE(objectSeen.get()) << "the replaced object is given up";
    // The pool has drained again, so `next` lives by the layer's hold alone. Green at (40, 40),
    // away from the stamp, shows that setting the same object twice did not lose that hold.
    layer->maskWithoutClear();
    EXPECT_TRUE(near(texel(layer, 40, 40), {0, 255, 0, 255}, 0));

    // The scene was the layer's last holder, so taking it out and letting the pool drain must free
    // the layer, and with it the stamp and the second object.
    layer->removeFromParent();
    tick();
    EXPECT_FALSE(stampSeen.get());
    EXPECT_FALSE(replacedSeen.get());
}

TEST_F(MaskLayerTest, DrawingOnlyThePartsThatShowLeavesTheSamePixels) {
    // Six painting layers, each with a short stroke of a soft stamp; one
    // captures a picture that leaves most of the window uncovered (black
    // there), one is stroked across the window's edge with a turned stamp.
    setView(160, 128);
    Scene* scene = newScene();
    scene->addChild(block(160, 128, {40, 90, 160, 255}, 80, 64));
    Node* face = Node::create();
    face->addChild(block(160, 128, {230, 190, 170, 255}, 80, 64));
    face->addChild(block(40, 50, {250, 120, 120, 200}, 80, 70));
    scene->addChild(face, 1);
    std::vector<MaskLayer*> layers;
    for (int i = 0; i < 6; ++i) {
        // Layer 2 captures a half-transparent small picture away from its
        // stroke; layer 3's stamp already touches the picture during set-up,
        // as the spa's does.
        Node* first =
            i == 2 ? static_cast<Node*>(block(48, 48, {255, 255, 0, 128}, 130, 100)) : face;
        Sprite* stamp = softStamp(24, i == 3 ? 100.f : -100.f, i == 3 ? 80.f : -100.f);
        MaskLayer* layer = MaskLayer::createMaskForObject1(first, stamp);
        scene->addChild(layer, 2);
        // The first drawing fills the target from a clear start; the next one puts the paint over
        // it without clearing. Where the capture is opaque alpha stays full, so this variant shows
        // nothing of the paint until a stroke lowers it.
        layer->mask();
        layer->setObject(block(60, 40, {static_cast<int>(40 * i), 200, 100, 220}, 80, 64));
        layer->setMask(stamp);
        layer->maskWithoutClear();
        if (i == 4) {
            stamp->setRotation(30);
            stamp->setScale(1.5f, 0.7f);
        }
        for (int k = 0; k < 6; ++k) {
            // Layer 4 runs from x = -8 to 22 and so crosses the left edge. The others start 15
            // further right per layer, and the y below repeats every three layers, so the strokes
            // lie apart but some of them overlap.
            const float x = i == 4 ? -8.f + 6.f * k : 30.f + 15.f * i + 5.f * k;
            stampAt(layer, x, 40.f + 10.f * static_cast<float>(i % 3) + 2.f * k);
        }
        layers.push_back(layer);
    }
    // This frame has to be taken before the loop below, which switches each layer over to drawing
    // its whole picture.
    const Image partial = frame();

    // Sums the rectangles of all six layers. Six whole windows would be 6 * 20480 = 122880 units,
    // and the limit at the end is 40960, so skipping must save at least two thirds.
    float shownArea = 0;
    for (MaskLayer* layer : layers) {
        Sprite* shown = layer->renderTarget()->sprite();
        ASSERT_FALSE(shown->drawsWholePicture());
        for (const Rect& r : shown->drawRects())
            shownArea += r.size.width * r.size.height;
        // With the shortcut turned off the same targets are drawn in full. The frame must stay
        // identical to the byte, which means the parts left out added nothing.
        shown->drawWholePicture();
    }
    EXPECT_EQ(frame().rgba, partial.rgba);
    // Five strokes and one mostly uncovered capture, not six whole windows.
    EXPECT_LT(shownArea, 2.f * 160 * 128);
}

// The layer finds its opaque tiles from what it drew, not from the target:
// every pixel it then leaves undrawn must really be opaque, and what a
// plainly opaque capture covers must not be drawn.
TEST_F(MaskLayerTest, TilesLeftUndrawnAreOpaqueInTheTarget) {
    setView(160, 128);
    // A picture with a transparent hole in its middle.
    Image ring = solid(64, 64, {200, 60, 90, 255});
    // Only alpha is cleared, in the middle 16 x 16 texels, so the picture looks opaque from its
    // outline and size and its pixels alone show the hole.
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x)
            ring.pixel(x, y)[3] = 0;
    const std::string ringFile = writePicture("ring.png", ring);
    // An opaque frame of 16 x 16 texels beside transparent ones, in one texture.
    Image sheet = solid(32, 16, {20, 200, 60, 0});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sheet.pixel(x, y)[3] = 255;
    const std::string sheetFile = writePicture("sheet.png", sheet);
    auto background = [&] { return block(160, 128, {230, 190, 170, 255}, 80, 64); };
    struct Case {
        const char* what;
        std::function<Node*()> object;
        // Zero demands that the layer recognises its whole capture as opaque and draws nothing.
        // The full 160 * 128 sets no real limit: in those cases only the pixel checks count.
        float drawnAtMost;  // of the window's 160 x 128 pixels
    };
    const std::vector<Case> cases = {
        {"an opaque window", background, 0},
        {"scaled and flipped",
         [&] {
             Sprite* s = block(80, 64, {10, 120, 200, 255}, 80, 64);
             // 80 x 64 scaled by two fills the window exactly. The negative scale and the flip
             // mirror the picture but cover the same area, so the capture still has to count as
             // opaque.
             s->setScale(2.0f, -2.0f);
             s->setFlippedX(true);
             return s;
         },
         0},
        {"a rectangle of colour",
         [&] {
             Sprite* s = Sprite::create();
             // No picture file is involved, only a rectangle filled with a colour, so opacity
             // cannot be looked up from a loaded image here.
             s->setTextureRect({0, 0, 160, 128});
             s->setColor({30, 60, 90});
             s->setPosition(80, 64);
             return s;
         },
         0},
        {"turned",
         [&] {
             Sprite* s = block(150, 100, {10, 120, 200, 255}, 80, 64);
             // Turned by 30 degrees, the sprite no longer covers the window's corners, so its
             // upright bounding box would claim pixels that are in fact empty.
             s->setRotation(30);
             return s;
         },
         160 * 128},
        {"half faded",
         [&] {
             Sprite* s = background();
             s->setOpacity(128);
             return s;
         },
         160 * 128},
        {"a hole",
         [&] {
             Node* n = Node::create();
             Sprite* r = Sprite::create(ringFile);
             r->setScale(2.5f, 2.0f);
             // The fractions put the scaled picture's edges between pixels. The left edge lands at
             // 0.5, so a bound rounded outwards would include pixels the picture only partly
             // covers.
             r->setPosition(80.5f, 64.25f);
             n->addChild(r);
             return n;
         },
         160 * 128},
        {"straight alpha over the window",
         [&] {
             Node* n = Node::create();
             n->addChild(background());
             Sprite* glaze = block(40, 40, {255, 255, 255, 128}, 50, 50);
             // These factors lower the alpha of an opaque target: 0.502 * 0.502 + 1 * 0.498 =
             // 0.75, or about 191. The area under the glaze therefore has to be drawn although an
             // opaque background lies beneath it, while most of the window may still be skipped.
             glaze->setBlendFunc({kBlendSrcAlpha, kBlendOneMinusSrcAlpha});
             n->addChild(glaze, 1);
             return n;
         },
         2 * 64 * 64},
        {"a frame beside transparent texels, stretched",
         [&] {
             Sprite* s = Sprite::createWithTexture(TextureCache::instance().addImage(sheetFile),
                                                   {0, 0, 16, 16});
             // Each texel becomes ten pixels wide. With smooth sampling, the last pixels on the
             // right mix in the transparent neighbour, so a frame whose own texels are all opaque
             // can still give a see-through edge.
             s->setScale(10.0f, 8.0f);
             s->setPosition(80, 64);
             return s;
         },
         160 * 128},
    };
    for (const Case& c : cases) {
        Scene* scene = newScene();
        scene->addChild(block(160, 128, {40, 90, 160, 255}, 80, 64));
        MaskLayer* layer = MaskLayer::createMaskForObject1(
            c.object(), block(8, 8, {255, 255, 255, 255}, -50, -50));
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer, 2);
        layer->mask();
        Sprite* shown = layer->renderTarget()->sprite();
        ASSERT_FALSE(shown->drawsWholePicture()) << c.what;
        const std::vector<std::uint8_t> px = layer->renderTarget()->texture()->readPixels();
        float drawn = 0;
        for (const Rect& r : shown->drawRects())
            drawn += r.size.width * r.size.height;
        // Counts pixels with alpha below 255 that no drawn rectangle covers. An opaque pixel has
        // weight 0 in this variant and may be skipped; any other pixel left out would be missing
        // from the screen.
        int undrawnSeeThrough = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 160; ++x) {
                if (px[(static_cast<std::size_t>(y) * 160 + x) * 4 + 3] == 255) continue;
                // The centre is tested and not the corner, so a rectangle that ends on a pixel
                // boundary clearly contains a pixel or clearly does not.
                const Point centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                bool inside = false;
                for (const Rect& r : shown->drawRects())
                    inside |= r.containsPoint(centre);
                undrawnSeeThrough += inside ? 0 : 1;
            }
        EXPECT_EQ(undrawnSeeThrough, 0) << c.what;
        EXPECT_LE(drawn, c.drawnAtMost) << c.what;
        const Image partial = frame();
        shown->drawWholePicture();
        EXPECT_EQ(frame().rgba, partial.rgba) << c.what;
    }
}

// The erasing variant shows its target where alpha is high, so opaque parts are exactly the ones
// that must be drawn and the painting layers' shortcut does not apply.
TEST_F(MaskLayerTest, ErasingLayersDrawTheirWholeTarget) {
    Scene* scene = newScene();
    MaskLayer* layer = MaskLayer::createMaskForObject(block(64, 64, {200, 100, 50, 255}, 32, 32),
                                                      block(8, 8, {255, 255, 255, 255}, 10, 10));
    scene->addChild(layer);
    layer->mask();
    stampAt(layer, 30, 30);
    EXPECT_TRUE(layer->renderTarget()->sprite()->drawsWholePicture());
}

TEST_F(MaskLayerTest, DemoPaintsAStrokeAndWashesHalfOfIt) {
    // The spa's way: a soap layer over the face, then a rinse layer whose
    // first object is hidden and whose picture is the clean face.
    setView(256, 192);
    Scene* scene = newScene();
    Node* face = Node::create();
    const Rgba skin{240, 200, 180, 255}, soap{120, 200, 255, 255};
    face->addChild(block(256, 192, skin, 128, 96));
    face->addChild(block(60, 24, {200, 60, 80, 255}, 128, 50));  // a mouth to wash round
    scene->addChild(face, 1);

    Sprite* soapStamp = softStamp(40, -100, -100);
    MaskLayer* paint = MaskLayer::createMaskForObject1(face, soapStamp);
    ASSERT_TRUE(paint);
    scene->addChild(paint, 2);
    // The stamp waits at (-100, -100), far outside the window, so neither this drawing nor the one
    // with the soap picture leaves a mark. The soap is in the target but hidden until the stroke
    // begins.
    paint->mask();
    paint->setObject(block(256, 192, soap, 128, 96));
    paint->setMask(soapStamp);
    paint->maskWithoutClear();
    // The 40-wide dot moves 4 units at a time along a sine wave, so the stamps overlap heavily.
    // Each multiplies the remaining alpha, and along the middle of the stroke it falls close to 0,
    // which shows nearly pure soap.
    for (float x = 40; x <= 216; x += 4)
        stampAt(paint, x, 110 + 20 * std::sin(x / 30.f));

    Sprite* hidden = block(8, 8, {255, 0, 0, 255}, 10, 10);
    // An invisible object draws nothing, so after the first mask() the rinse target is only
    // cleared. The face drawn next, without a clear, then makes it opaque, which hides this layer
    // until its own stamps arrive.
    hidden->setVisible(false);
    Sprite* rinseStamp = softStamp(72, -100, -100);
    MaskLayer* rinse = MaskLayer::createMaskForObject1(hidden, rinseStamp);
    ASSERT_TRUE(rinse);
    scene->addChild(rinse, 2);
    rinse->mask();
    rinse->setObject(face);
    rinse->setMask(rinseStamp);
    rinse->maskWithoutClear();
    // The rinse follows the same wave but starts at x = 128. Its dot has a radius of 36 and so
    // reaches left to about 92: the soap at 80 is out of its range, while 180 lies well inside.
    for (float x = 128; x <= 236; x += 4)
        stampAt(rinse, x, 110 + 20 * std::sin(x / 30.f));

    Image shown = frame();
    for (std::size_t i = 3; i < shown.rgba.size(); i += 4)
        shown.rgba[i] = 255;  // as a display shows it: the screen's alpha is not seen
    // Reads the screen on the line both strokes followed, where the overlapping stamps are
    // strongest. Off that line soap and skin blend, and no single colour could be expected.
    const auto at = [&](float x) {
        return pixelUp(shown, static_cast<int>(x), static_cast<int>(110 + 20 * std::sin(x / 30.f)));
    };
    EXPECT_TRUE(near(at(80), soap, 3)) << "painted";
    EXPECT_TRUE(near(at(180), skin, 3)) << "washed";
    EXPECT_TRUE(near(pixelUp(shown, 20, 20), skin, 1)) << "never touched";

    // The picture's place is found from the running program's own path, not the working directory,
    // so it lands in the same spot wherever the test is started from. The /proc link exists on
    // Linux.
    const std::filesystem::path out =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../mask-demo.png";
    // The picture is for looking at. Beyond a successful encoding nothing is asserted about it;
    // the colour checks above decide the test.
    auto png = encodePng(shown);
    ASSERT_TRUE(png);
    std::ofstream(out, std::ios::binary) << *png;
    std::printf("mask demo: %s\n", std::filesystem::weakly_canonical(out).c_str());
}

}  // namespace
