// The spa's mask layers on Mesa (llvmpipe), window 768 x 1024, the real
// screen with its generated pictures:
//  - BM_SpaTakes: 500 takes in one step (soap and shower in step 2, brush
//    and shower in step 4), each a press, a short stroke and a release; the
//    live mask layers, the window-sized targets and the GL texture memory
//    at the start, at the most and at the end. With the bound lifted
//    (argument 0) the same takes, fewer of them, show what they cost kept.
//  - BM_SpaFrameAtStep5: the frame at step 5 with pink cream and rinses
//    painted until the stack is at its bound and folded, against the same
//    frame with the stack hidden, alternating; `ratio` is with / without.
//    Run pinned to two cores: taskset -c 0,1 lunetta_bench --benchmark_filter=Spa
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "MaskLayer.h"
#include "PaintLayers.h"
#include "SampleMasking.h"
#include "SelectionScene.h"
#include "eng/Audio.h"
#include "eng/AudioBackend.h"
#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/HeadlessGL.h"
#include "eng/Log.h"
#include "eng/RenderTexture.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"
#include "eng/Touch.h"

namespace {

constexpr int kW = 768, kH = 1024;
const std::string kTool = "spa/other/table tool/";

void ticks(int n) {
    for (int i = 0; i < n; ++i)
        eng::Director::instance().tick();
}

void touch(eng::TouchPhase phase, eng::Point design) {
    auto& d = eng::Director::instance();
    const eng::Point v = d.convertToView(design);
    const eng::TouchPoint p{0, v.x, v.y};
    d.handleTouches(phase, &p, 1);
    ticks(1);
}

void stroke(eng::Point from, const std::vector<eng::Point>& path) {
    touch(eng::TouchPhase::Began, from);
    for (const eng::Point p : path)
        touch(eng::TouchPhase::Moved, p);
    touch(eng::TouchPhase::Ended, path.back());
}

// The n-th shown sprite with `image`.
eng::Sprite* shown(eng::Node* n, const std::string& image) {
    if (!n->isVisible()) return nullptr;
    if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->source() == image) return s;
    for (eng::Node* c : n->children())
        if (eng::Sprite* s = shown(c, image)) return s;
    return nullptr;
}
eng::Sprite* shown(const std::string& image) {
    return shown(eng::Director::instance().runningScene(), image);
}

PaintLayers* stack() {
    for (eng::Node* n : eng::Director::instance().runningScene()->children().front()->children())
        if (auto* p = dynamic_cast<PaintLayers*>(n)) return p;
    return nullptr;
}

// The spa of princess 2 at `step`, its opening and hint hand over.
void spaAt(int step) {
    eng::setLogQuiet(true);
    eng::Director::reset();
    eng::TextureCache::instance().removeAllTextures();
    eng::files::setAssetRoot(LUNETTA_ASSET_DIR);
    eng::Audio::useBackend(nullptr);
    auto& d = eng::Director::instance();
    d.setFrameSize({kW, kH});
    d.setDesignResolutionSize({kW, kH}, eng::ResolutionPolicy::ExactFit);
    SelectionScene::charSelected = 2;
    d.runWithScene(SampleMasking::scene());
    ticks(600);
    for (int i = 0; i < step; ++i) {
        touch(eng::TouchPhase::Began, {kW * 0.959635f, kH * 0.244141f});
        touch(eng::TouchPhase::Ended, {kW * 0.959635f, kH * 0.244141f});
    }
    ticks(380);
}

// A stroke over the face, different for every take.
std::vector<eng::Point> strokeFor(int take) {
    std::vector<eng::Point> path;
    for (int k = 0; k < 8; ++k)
        path.push_back({230.f + static_cast<float>((take * 37 + k * 23) % 300),
                        400.f + static_cast<float>((take * 53 + k * 17) % 330)});
    return path;
}

// One take of the step's paint tool (the soap, or the brush where it waits).
void paintTake(int take) {
    eng::Sprite* tool = shown(kTool + "soap.png");
    for (const char* brush : {"spa/other/1.png", "spa/other/2.png", "spa/other/3.png"})
        if (!tool) tool = shown(brush);
    if (tool) stroke(tool->position(), strokeFor(take));
}

void rinseTake(int take) {
    if (eng::Sprite* shower = shown(kTool + "shower.png"))
        stroke(shower->position(), strokeFor(take));
    ticks(32);  // glided back to the table
}

struct Memory {
    int layers = 0, targets = 0;
    double targetMiB = 0, textureMiB = 0;
};
Memory memory() {
    Memory m;
    if (PaintLayers* p = stack()) {
        m.layers = static_cast<int>(p->layers().size());
        m.targets = p->targets();
    }
    for (const eng::Texture2D* t : eng::Texture2D::all()) {
        const double mib = 4.0 * t->width() * t->height() / (1024.0 * 1024.0);
        m.textureMiB += mib;
        if (t->kind() == eng::Texture2D::Kind::Target) m.targetMiB += mib;
    }
    return m;
}

// Arguments: the step (2: soap and shower, 4: brush and shower); takes; 1 =
// bounded, 0 = the bound lifted.
void BM_SpaTakes(benchmark::State& state) {
    eng::HeadlessGL* gl = bench_support::useHeadlessView(state);
    if (!gl) return;
    for (auto _ : state) {
        spaAt(static_cast<int>(state.range(0)));
        if (state.range(2) == 0) stack()->setMaxTargets(1 << 20);
        const Memory start = memory();
        Memory most;
        const auto t0 = std::chrono::steady_clock::now();
        for (int take = 0; take < state.range(1); ++take) {
            take % 2 ? rinseTake(take) : paintTake(take);
            ticks(1);  // what was folded away is freed
            const Memory now = memory();
            most.layers = std::max(most.layers, now.layers);
            most.targets = std::max(most.targets, now.targets);
            most.targetMiB = std::max(most.targetMiB, now.targetMiB);
            most.textureMiB = std::max(most.textureMiB, now.textureMiB);
        }
        glFinish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        const Memory end = memory();
        state.counters["layers_start"] = start.layers;
        state.counters["layers_most"] = most.layers;
        state.counters["layers_end"] = end.layers;
        state.counters["targets_most"] = most.targets;
        state.counters["target_MiB_start"] = start.targetMiB;
        state.counters["target_MiB_most"] = most.targetMiB;
        state.counters["target_MiB_end"] = end.targetMiB;
        state.counters["texture_MiB_start"] = start.textureMiB;
        state.counters["texture_MiB_most"] = most.textureMiB;
        state.counters["texture_MiB_end"] = end.textureMiB;
    }
    eng::Director::reset();
}
BENCHMARK(BM_SpaTakes)
    ->ArgNames({"step", "takes", "bounded"})
    ->Args({2, 500, 1})
    ->Args({4, 500, 1})
    ->Args({4, 40, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_SpaFrameAtStep5(benchmark::State& state) {
    eng::HeadlessGL* gl = bench_support::useHeadlessView(state);
    if (!gl) return;
    spaAt(5);
    for (int take = 0; take < 20; ++take)
        take % 2 ? rinseTake(take) : paintTake(take);
    ticks(30);
    PaintLayers* paint = stack();
    auto& director = eng::Director::instance();
    const auto frame = [&] {
        gl->bindViewFramebuffer();
        director.drawScene();
        glFinish();
    };
    using Clock = std::chrono::steady_clock;
    double with = 0, without = 0;
    for (int i = 0; i < 5; ++i)
        frame();
    for (auto _ : state) {
        paint->setVisible(true);
        auto t0 = Clock::now();
        frame();
        const double w = std::chrono::duration<double>(Clock::now() - t0).count();
        paint->setVisible(false);
        t0 = Clock::now();
        frame();
        const double wo = std::chrono::duration<double>(Clock::now() - t0).count();
        with += w;
        without += wo;
        state.SetIterationTime(w);
    }
    paint->setVisible(true);
    const double n = static_cast<double>(state.iterations());
    state.counters["with_ms"] = with / n * 1e3;
    state.counters["without_ms"] = without / n * 1e3;
    state.counters["ratio"] = with / without;
    state.counters["targets"] = paint->targets();
    float shownPx = 0;
    for (MaskLayer* layer : paint->layers())
        for (const eng::Rect& r : layer->renderTarget()->sprite()->drawRects())
            shownPx += r.size.width * r.size.height;
    state.counters["layer_px_shown"] = shownPx;
    eng::Director::reset();
}
BENCHMARK(BM_SpaFrameAtStep5)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
