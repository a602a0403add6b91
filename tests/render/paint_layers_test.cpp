// The bound on paint layers, on real pixels: a stack that folds its oldest
// layers shows what the same layers show unfolded, while the newest go on
// being painted; and the stack keeps its count, its order and the screen's
// pointers right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "MaskLayer.h"
#include "PaintLayers.h"
#include "RenderTest.h"
#include "eng/RenderTexture.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

using namespace eng;
using namespace render_testing;

namespace {

// A round stamp whose alpha falls off from the centre, as a brush's does.
Image softDot(int n) {
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(n) * 0.5f;
            const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(n) * 0.5f;
            const float a =
                std::fmax(0.f, 1.f - std::sqrt(dx * dx + dy * dy) * 2.f / static_cast<float>(n));
            std::uint8_t* p = img.pixel(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * 255.f);
        }
    return img;
}

// One press of a tool: the capture's colour, a half-transparent picture over
// it, and where the finger then stamps.
struct Press {
    Rgba capture;
    Rgba picture;
    std::vector<Point> strokes;
};

class PaintLayersTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        setView(64, 64);
        dot_ = writePicture("dot.png", softDot(14));
    }
    Sprite* block(int w, int h, Rgba c, float x, float y) {
        Sprite* s =
            Sprite::create(writePicture("p" + std::to_string(files_++) + ".png", solid(w, h, c)));
        s->setPosition(x, y);
        return s;
    }
    Sprite* stamp() { return Sprite::create(dot_); }
    Scene* newScene() {
        Scene* s = runScene();
        tick();
        s->addChild(block(64, 64, {30, 60, 200, 255}, 32, 32));
        return s;
    }
    // A layer set up as the makeup table does it, then painted.
    void paint(MaskLayer* layer, const Press& p) {
        Sprite* s = layer->maskSprite();
        s->setPosition(-20, -20);
        layer->mask();
        layer->setObject(block(40, 40, p.picture, 32, 32));
        layer->setMask(s);
        layer->maskWithoutClear();
        stroke(layer, p.strokes);
    }
    static void stroke(MaskLayer* layer, const std::vector<Point>& at) {
        for (const Point q : at) {
            layer->maskSprite()->setPosition(q);
            layer->reDrawMask();
        }
    }
    // Largest difference of any colour channel of two frames.
    static int maxDifference(const Image& a, const Image& b) {
        int worst = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        return worst;
    }

private:
    std::string dot_;
    int files_ = 0;
};

// Twelve presses in different colours over one another, some strokes crossing
// older paint, so most of the window shows a mix of several layers.
std::vector<Press> presses() {
    std::vector<Press> out;
    for (int i = 0; i < 12; ++i) {
        const int r = 40 + 17 * i, g = 230 - 15 * i, b = (90 * i) % 256;
        Press p{{r, g, b, 255}, {g, b, r, 140}, {}};
        for (int k = 0; k < 6; ++k)
            p.strokes.push_back({static_cast<float>(8 + (5 * i + 9 * k) % 48),
                                 static_cast<float>(10 + (7 * i + 4 * k) % 44)});
        p.strokes.push_back(p.strokes.front());  // once more: alpha goes on falling
        out.push_back(p);
    }
    return out;
}

// Render targets alive (each press also loads pictures of its own).
long targetCount() {
    return std::count_if(Texture2D::all().begin(), Texture2D::all().end(),
                         [](const Texture2D* t) { return t->kind() == Texture2D::Kind::Target; });
}

}  // namespace

TEST_F(PaintLayersTest, FoldedLayersShowWhatTheyShowedUnfolded) {
    const std::vector<Press> all = presses();
    // Painted again after every press is open: the stack's oldest live layer,
    // which sits above the fold.
    const std::vector<Point> late = {{20, 20}, {40, 44}, {33, 12}};

    Scene* plain = newScene();
    std::vector<MaskLayer*> unbounded;
    for (const Press& p : all) {
        MaskLayer* layer =
            MaskLayer::createMaskForObject1(block(64, 64, p.capture, 32, 32), stamp());
        plain->addChild(layer, 2);
        paint(layer, p);
        unbounded.push_back(layer);
    }
    stroke(unbounded[all.size() - PaintLayers::kMaxTargets + 1], late);
    const Image want = frame();

    // The whole window, and only the part the strokes reach (every stamp
    // lies within it; the first one, at (-20, -20), lands nowhere).
    for (const Rect area : {Rect{}, Rect{1, 3, 62, 58}}) {
        SCOPED_TRACE(area.size.width);
        Scene* scene = newScene();
        PaintLayers* stack = PaintLayers::create();
        if (area.size.width > 0) stack->setArea(area);
        scene->addChild(stack, 2);
        long textures = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            MaskLayer* layer = stack->open(block(64, 64, all[i].capture, 32, 32), stamp());
            ASSERT_TRUE(layer);
            const RenderTexture* t = layer->renderTarget();
            EXPECT_EQ(t->pixelWidth(), area.size.width > 0 ? 62 : 64);
            EXPECT_EQ(t->pixelHeight(), area.size.width > 0 ? 58 : 64);
            paint(layer, all[i]);
            EXPECT_LE(stack->targets(), PaintLayers::kMaxTargets);
            // Once a stack over an area is full, a press takes over a folded
            // layer's target.
            if (i == PaintLayers::kMaxTargets) textures = targetCount();
            if (area.size.width > 0 && i > PaintLayers::kMaxTargets) {
                EXPECT_EQ(targetCount(), textures) << "press " << i;
            }
        }
        ASSERT_TRUE(stack->folded());
        EXPECT_EQ(stack->targets(), PaintLayers::kMaxTargets);
        stroke(stack->layers().front(), late);
        const Image got = frame();
        EXPECT_LE(maxDifference(got, want), 2);
    }
    // And the paint did show: the frame is far from the bare background.
    newScene();  // the background alone
    EXPECT_GT(maxDifference(frame(), want), 40);
}

// A layer on a target an older one let go shows none of the older picture,
// and draws as a layer on a new target does, whichever operation comes first.
TEST_F(PaintLayersTest, ATargetTakenOverShowsNothingOfItsLastLayer) {
    const auto firstStamp = [](MaskLayer* layer) {
        layer->maskSprite()->setPosition(10, 54);
        layer->reDrawMask();
    };
    const Rect area{2, 4, 60, 56};
    {
        Scene* scene = newScene();
        PaintLayers* stack = PaintLayers::create();
        stack->setArea(area);
        scene->addChild(stack, 2);
        firstStamp(stack->open(block(64, 64, {30, 60, 200, 255}, 32, 32), stamp()));
    }
    const Image want = frame();

    Scene* scene = newScene();
    const Image bare = frame();
    PaintLayers* stack = PaintLayers::create();
    stack->setArea(area);
    scene->addChild(stack, 2);
    MaskLayer* old = stack->open(block(64, 64, {250, 20, 20, 255}, 32, 32), stamp());
    paint(old, {{250, 20, 20, 255}, {20, 250, 20, 255}, {{30, 30}, {30, 30}}});
    RenderTexture* target = old->renderTarget();
    ASSERT_GT(maxDifference(frame(), bare), 40) << "the old layer shows";
    stack->remove(old);

    MaskLayer* next = stack->open(block(64, 64, {30, 60, 200, 255}, 32, 32), stamp());
    ASSERT_EQ(next->renderTarget(), target) << "taken over";
    EXPECT_LE(maxDifference(frame(), bare), 1) << "nothing shows before it draws";
    firstStamp(next);
    EXPECT_LE(maxDifference(frame(), want), 1);
}

TEST_F(PaintLayersTest, KeepsOrderAndClearsTheScreensPointersToFoldedLayers) {
    Scene* scene = newScene();
    PaintLayers* stack = PaintLayers::create();
    scene->addChild(stack, 2);
    MaskLayer* first = nullptr;
    MaskLayer* newest = nullptr;
    stack->track(&first);
    stack->track(&newest);
    std::vector<MaskLayer*> opened;
    for (int i = 0; i < PaintLayers::kMaxTargets; ++i) {
        opened.push_back(newest = stack->open(block(64, 64, {9, 9, 9, 255}, 32, 32), stamp()));
        if (i == 0) first = newest;
    }
    EXPECT_EQ(stack->folded(), nullptr) << "the bound is not passed yet";
    EXPECT_EQ(stack->layers(), opened);

    newest = stack->open(block(64, 64, {9, 9, 9, 255}, 32, 32), stamp());
    EXPECT_EQ(first, nullptr) << "folded away";
    EXPECT_NE(newest, nullptr);
    ASSERT_EQ(stack->layers().size(), PaintLayers::kMaxTargets - 1u);
    EXPECT_EQ(stack->layers().front(), opened[2]) << "the two oldest went into the fold";
    EXPECT_EQ(stack->layers().back(), newest);
    // Drawing order in the stack: the fold, then the layers oldest first.
    ASSERT_EQ(stack->childCount(), static_cast<std::size_t>(PaintLayers::kMaxTargets));
    EXPECT_EQ(stack->children().front(), stack->folded());
    EXPECT_EQ(stack->children().back(), newest);

    stack->remove(newest);
    EXPECT_EQ(newest, nullptr);
    stack->clear();
    EXPECT_EQ(stack->childCount(), 0u);
    EXPECT_EQ(stack->folded(), nullptr);
}
