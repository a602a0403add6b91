// Ten emitters of 500 live particles each, from the cheapest share of a
// frame to all of it:
//   BM_ParticlesTick                    a tick (ageing, moving, emitting);
//   BM_ParticlesTickPlusQuadsIntoBatch  the emitters' update and draw: a tick
//                                       plus building their quads into the
//                                       renderer's batch;
//   BM_ParticlesTickPlusHandOverToGL    that, plus the frame begun and the
//                                       batch handed to GL (glBufferData and
//                                       glDrawElements returning, no glFinish);
//   BM_ParticlesTickAndDraw             a tick plus a frame drawn headless on
//                                       Mesa (llvmpipe) and finished.
// On llvmpipe the hand-over already holds Mesa's vertex work on this thread,
// so only the first two are the engine's own. Heap allocations of each
// steady-state tick or frame are counted.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "HeadlessView.h"
#include "eng/Director.h"
#include "eng/HeadlessGL.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/Texture.h"

namespace {

constexpr int kW = 768, kH = 1024;
constexpr int kEmitters = 10;
constexpr int kLive = 500;

std::vector<eng::ParticleSystem*> buildScene() {
    eng::setLogQuiet(true);
    eng::Director::reset();
    eng::ParticleSystem::setRandomSeed(1);
    auto& d = eng::Director::instance();
    d.setFrameSize({kW, kH});
    d.setDesignResolutionSize({kW, kH}, eng::ResolutionPolicy::ExactFit);
    eng::Texture2D* texture =
        eng::Texture2D::createWithImage(bench_support::softDot(32, 255, 230, 160), "");
    // The star burst's kind of definition: every variance on, spinning quads.
    eng::ParticleDefinition def;
    def.maxParticles = kLive;
    def.life = 1;
    def.emissionRate = kLive / def.life;
    def.angle = 90;
    def.angleVariance = 180;
    def.speed = 120;
    def.speedVariance = 60;
    def.positionVariance = {20, 20};
    def.gravity = {0, -150};
    def.radialAccel = -20;
    def.tangentialAccel = 15;
    def.tangentialAccelVariance = 10;
    def.startSize = 16;
    def.startSizeVariance = 8;
    def.endSize = 6;
    def.startSpin = 0;
    def.endSpin = 270;
    def.endSpinVariance = 90;
    def.startColor = {1, 0.9f, 0.4f, 1};
    def.startColorVariance = {0, 0.1f, 0.2f, 0};
    def.endColor = {1, 1, 1, 0};
    def.blend = {eng::kBlendOne, eng::kBlendOne};
    eng::Scene* scene = eng::Scene::create();
    std::vector<eng::ParticleSystem*> out;
    for (int i = 0; i < kEmitters; ++i) {
        eng::ParticleSystem* ps = eng::ParticleSystem::createWithDefinition(def, texture);
        ps->setPosition(static_cast<float>(100 + (i % 5) * 140),
                        static_cast<float>(300 + (i / 5) * 400));
        scene->addChild(ps);
        out.push_back(ps);
    }
    d.runWithScene(scene);
    for (int i = 0; i < 120; ++i)
        d.tick();  // two lives: every emitter is full
    return out;
}

double liveParticles(const std::vector<eng::ParticleSystem*>& all) {
    std::size_t n = 0;
    for (auto* ps : all)
        n += ps->particleCount();
    return static_cast<double>(n);
}

void BM_ParticlesTick(benchmark::State& state) {
    auto emitters = buildScene();
    auto& director = eng::Director::instance();
    const auto allocsBefore = bench_support::allocations();
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        director.tick();
        ++ticks;
    }
    const auto allocs = bench_support::allocations() - allocsBefore;
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(ticks));
    state.counters["live"] = liveParticles(emitters);
    eng::Director::reset();
}
BENCHMARK(BM_ParticlesTick)->Unit(benchmark::kMicrosecond);

// What each frame benchmark times of a tick plus a frame; the rest runs
// untimed, and every frame is finished so llvmpipe never falls behind.
enum class Timed {
    QuadsIntoBatch,  // the tick and the emitters building their quads
    HandOver,        // ... plus the frame begun and the batch handed to GL
    Finished,        // ... plus glFinish
};

void runFrames(benchmark::State& state, Timed timed) {
    eng::HeadlessGL* gl = bench_support::useHeadlessView(state);
    if (!gl) return;
    auto emitters = buildScene();
    auto& director = eng::Director::instance();
    auto& renderer = eng::Renderer::instance();
    auto frame = [&](benchmark::State* s) {
        const bool quadsOnly = s && timed == Timed::QuadsIntoBatch;
        director.tick();
        gl->bindViewFramebuffer();
        if (quadsOnly) s->PauseTiming();
        renderer.beginFrame(kW, kH, {kW, kH}, {0, 0, 0, 1});
        if (quadsOnly) s->ResumeTiming();
        director.runningScene()->visit(renderer, eng::AffineTransform::identity());
        if (quadsOnly) s->PauseTiming();
        renderer.endFrame();
        if (s && timed == Timed::HandOver) s->PauseTiming();
        glFinish();  // llvmpipe draws in the background: this waits for the pixels
        if (s && timed != Timed::Finished) s->ResumeTiming();
    };
    for (int i = 0; i < 10; ++i)
        frame(nullptr);  // buffers and the texture are made
    const auto allocsBefore = bench_support::allocations();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        frame(&state);
        ++frames;
    }
    const auto allocs = bench_support::allocations() - allocsBefore;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
    state.counters["live"] = liveParticles(emitters);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["quads"] = renderer.stats().quads;
    eng::Director::reset();
}

void BM_ParticlesTickPlusQuadsIntoBatch(benchmark::State& state) {
    runFrames(state, Timed::QuadsIntoBatch);
}
BENCHMARK(BM_ParticlesTickPlusQuadsIntoBatch)->Unit(benchmark::kMicrosecond);

void BM_ParticlesTickPlusHandOverToGL(benchmark::State& state) {
    runFrames(state, Timed::HandOver);
}
BENCHMARK(BM_ParticlesTickPlusHandOverToGL)->Unit(benchmark::kMicrosecond);

void BM_ParticlesTickAndDraw(benchmark::State& state) {
    runFrames(state, Timed::Finished);
}
BENCHMARK(BM_ParticlesTickAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
