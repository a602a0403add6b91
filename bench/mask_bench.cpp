// The mask layer on Mesa (llvmpipe), window 768 x 1024:
//  - a finger move (reDrawMask with a 64 x 64 stamp) against drawing a
//    full-window picture into the target (maskWithoutClear), in one run.
//    GL work is finished once per batch of moves, never per move; the
//    picture is timed on a painting layer (which also works out which
//    tiles are opaque) and on an erasing one (the drawing alone);
//  - a tool pickup as the spa and the makeup table make one: a new
//    painting layer over the full-window face layer, its first capture
//    (mask) and the picture drawn over it (maskWithoutClear), GL finished;
//  - a frame of the spa's kind (a full-window face layer) with 0 or 6
//    painting layers, each painted with one short stroke, drawing only the
//    parts that can show or, for comparison, whole targets.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "MaskLayer.h"
#include "eng/Director.h"
#include "eng/HeadlessGL.h"
#include "eng/Log.h"
#include "eng/RenderTexture.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

namespace {

constexpr int kW = 768, kH = 1024;
constexpr int kMovesPerBatch = 64;
constexpr int kPicturesPerBatch = 4;

// A picture whose texels all differ a little (no shortcut for flat colour).
eng::Sprite* picture(int w, int h, std::uint8_t alpha, float x, float y) {
    eng::Image img(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            std::uint8_t* p = img.pixel(i, j);
            p[0] = static_cast<std::uint8_t>(180 + (i * 7 + j) % 60);
            p[1] = static_cast<std::uint8_t>(140 + (j * 3) % 80);
            p[2] = static_cast<std::uint8_t>(120 + (i + j * 5) % 90);
            p[3] = alpha;
        }
    eng::Sprite* s = eng::Sprite::createWithTexture(eng::Texture2D::createWithImage(img, ""));
    s->setPosition(x, y);
    return s;
}

eng::Sprite* dot(int n) {
    const eng::Image img = bench_support::softDot(n, 255, 255, 255);
    eng::Sprite* s = eng::Sprite::createWithTexture(eng::Texture2D::createWithImage(img, ""));
    s->setPosition(-100, -100);
    return s;
}

// The spa's face layer: a full-window opaque background and a face.
eng::Node* faceLayer() {
    eng::Node* face = eng::Node::create();
    face->addChild(picture(kW, kH, 255, kW * 0.5f, kH * 0.5f));
    face->addChild(picture(420, 520, 230, kW * 0.5f, kH * 0.58f));
    return face;
}

eng::Scene* freshScene() {
    eng::setLogQuiet(true);
    eng::Director::reset();
    auto& d = eng::Director::instance();
    d.setFrameSize({kW, kH});
    d.setDesignResolutionSize({kW, kH}, eng::ResolutionPolicy::ExactFit);
    eng::Scene* scene = eng::Scene::create();
    d.runWithScene(scene);
    return scene;
}

// A layer set up as the spa and the makeup table do it.
MaskLayer* paintLayer(eng::Scene* scene, eng::Node* face, bool painting) {
    eng::Sprite* stamp = dot(64);
    MaskLayer* layer = painting ? MaskLayer::createMaskForObject1(face, stamp)
                                : MaskLayer::createMaskForObject(face, stamp);
    scene->addChild(layer, 2);
    layer->mask();
    layer->setObject(picture(360, 300, 200, kW * 0.5f, kH * 0.55f));
    layer->setMask(stamp);
    layer->maskWithoutClear();
    return layer;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StampVersusPicture(benchmark::State& state) {
    eng::HeadlessGL* gl = bench_support::useHeadlessView(state);
    if (!gl) return;
    eng::Scene* scene = freshScene();
    eng::Node* face = faceLayer();
    scene->addChild(face, 1);
    // Both layers keep the full-window face layer as their object.
    MaskLayer* painting = MaskLayer::createMaskForObject1(face, dot(64));
    MaskLayer* erasing = MaskLayer::createMaskForObject(face, dot(64));
    scene->addChild(painting, 2);
    scene->addChild(erasing, 2);
    painting->mask();
    erasing->mask();
    glFinish();
    double stamp = 0, picture = 0, drawOnly = 0;
    int step = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kMovesPerBatch; ++i, ++step) {
            const float x = 200.f + static_cast<float>(step % 300);
            painting->maskSprite()->setPosition(x, 500.f + 40.f * std::sin(x / 40.f));
            painting->reDrawMask();
        }
        glFinish();
        const double s = secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPicturesPerBatch; ++i)
            painting->maskWithoutClear();
        glFinish();
        const double p = secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPicturesPerBatch; ++i)
            erasing->maskWithoutClear();
        glFinish();
        const double d = secondsSince(t0);
        stamp += s / kMovesPerBatch;
        picture += p / kPicturesPerBatch;
        drawOnly += d / kPicturesPerBatch;
        state.SetIterationTime(s + p + d);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["stamp_us"] = stamp / n * 1e6;
    state.counters["picture_us"] = picture / n * 1e6;
    state.counters["picture_draw_us"] = drawOnly / n * 1e6;
    state.counters["ratio"] = picture / stamp;
    state.counters["ratio_draw"] = drawOnly / stamp;
    eng::Director::reset();
}
BENCHMARK(BM_StampVersusPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Pickup(benchmark::State& state) {
    eng::HeadlessGL* gl = bench_support::useHeadlessView(state);
    if (!gl) return;
    eng::Scene* scene = freshScene();
    eng::Node* face = faceLayer();
    scene->addChild(face, 1);
    auto& director = eng::Director::instance();
    director.tick();
    glFinish();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        MaskLayer* layer = paintLayer(scene, face, true);
        glFinish();
        state.SetIterationTime(secondsSince(t0));
        // Put down again (untimed): the layer and its target are freed at the tick.
        layer->removeFromParent(true);
        director.tick();
    }
    eng::Director::reset();
}
BENCHMARK(BM_Pickup)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arguments: painting layers; 1 = draw only the parts that can show, 0 = whole targets.
void BM_FrameWithPaintLayers(benchmark::State& state) {
    eng::HeadlessGL* gl = bench_support::useHeadlessView(state);
    if (!gl) return;
    eng::Scene* scene = freshScene();
    eng::Node* face = faceLayer();
    scene->addChild(face, 1);
    std::vector<MaskLayer*> layers;
    for (int i = 0; i < state.range(0); ++i) {
        MaskLayer* layer = paintLayer(scene, face, true);
        // One short stroke: a dozen moves over some 130 units.
        for (int k = 0; k < 12; ++k) {
            layer->maskSprite()->setPosition(180.f + 60.f * static_cast<float>(i) + 11.f * k,
                                             420.f + 50.f * static_cast<float>(i % 3) + 3.f * k);
            layer->reDrawMask();
        }
        if (state.range(1) == 0) layer->renderTarget()->sprite()->drawWholePicture();
        layers.push_back(layer);
    }
    auto& director = eng::Director::instance();
    director.tick();  // the scene runs
    auto frame = [&] {
        gl->bindViewFramebuffer();
        director.drawScene();
        glFinish();
    };
    for (int i = 0; i < 5; ++i)
        frame();
    for (auto _ : state)
        frame();
    float shown = 0;
    for (MaskLayer* layer : layers)
        for (const eng::Rect& r : layer->renderTarget()->sprite()->drawRects())
            shown += r.size.width * r.size.height;
    state.counters["shown_px"] = shown;
    state.counters["draw_calls"] = eng::Renderer::instance().stats().drawCalls;
    eng::Director::reset();
}
BENCHMARK(BM_FrameWithPaintLayers)
    ->ArgNames({"layers", "partial"})
    ->Args({0, 1})
    ->Args({6, 1})
    ->Args({6, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
