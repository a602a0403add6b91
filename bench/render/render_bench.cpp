// Our renderer beside SDL2's own 2D renderer (SDL_Renderer, OpenGL ES 2 back
// end, `offscreen` video driver, SDL_HINT_RENDER_BATCHING=1), both drawing
// the same textured, rotated, alpha-modulated sprites into a 768 x 1024
// target and reading it back, in one process on Mesa's llvmpipe. The
// figures end with the ratios the renderer is held to:
//   small sprites (20,000 of 8 x 8): our throughput / SDL's,
//   large sprites (5,000 of 64 x 64): our time / SDL's,
// both from frames of the two drawn in turn in one loop,
//   a frame through a render target: its extra cost in full-screen layers.
// Run with --benchmark_repetitions=5 (the default here) for medians.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../HeadlessView.h"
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

struct SpriteSpec {
    float x, y, degrees;
    std::uint8_t alpha;
};

std::vector<SpriteSpec> specs(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, kW), y(0, kH), r(0, 360);
    std::uniform_int_distribution<int> a(96, 255);
    std::vector<SpriteSpec> out(static_cast<std::size_t>(n));
    for (auto& s : out)
        s = {x(rng), y(rng), r(rng), static_cast<std::uint8_t>(a(rng))};
    return out;
}

// A soft disc with some colour: alpha-blended everywhere.
eng::Image picture(int n) {
    eng::Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = x + 0.5f - n * 0.5f, dy = y + 0.5f - n * 0.5f;
            const float a = std::fmin(1.f, std::fmax(0.f, n * 0.5f - std::sqrt(dx * dx + dy * dy)));
            std::uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(255 * x / n);
            p[1] = 180;
            p[2] = static_cast<std::uint8_t>(255 * y / n);
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    return img;
}

// --- ours ---------------------------------------------------------------------------

eng::HeadlessGL& ourGL() {
    return *bench_support::headlessView();  // kW x kH
}

void buildOurScene(int n, int size, bool extraLayer) {
    eng::setLogQuiet(true);
    eng::Director::reset();
    auto& d = eng::Director::instance();
    d.setFrameSize({kW, kH});
    d.setDesignResolutionSize({kW, kH}, eng::ResolutionPolicy::ExactFit);
    eng::Scene* scene = eng::Scene::create();
    eng::Texture2D* tex = eng::Texture2D::createWithImage(picture(size), "");
    for (const SpriteSpec& s : specs(n)) {
        eng::Sprite* sp = eng::Sprite::createWithTexture(tex);
        sp->setPosition(s.x, s.y);
        sp->setRotation(s.degrees);
        sp->setOpacity(s.alpha);
        scene->addChild(sp);
    }
    if (extraLayer) {
        // A full-screen picture at 1:1, as a screen's background is.
        eng::Image full(kW, kH);
        for (std::size_t i = 0; i < full.rgba.size(); ++i)
            full.rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 200 : i * 7);
        eng::Sprite* layer =
            eng::Sprite::createWithTexture(eng::Texture2D::createWithImage(std::move(full), ""));
        layer->setPosition(kW / 2.f, kH / 2.f);
        scene->addChild(layer);
    }
    d.runWithScene(scene);
    d.tick();
}

void runOurs(benchmark::State& state, bool throughTarget, bool extraLayer) {
    const int n = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    ourGL().makeCurrent();
    buildOurScene(n, size, extraLayer);
    auto& d = eng::Director::instance();
    eng::RefPtr<eng::RenderTexture> target;
    eng::RefPtr<eng::Scene> shown;
    if (throughTarget) {
        // The scene goes into a target; the screen shows the target.
        target = eng::RenderTexture::create(kW, kH);
        target->setPosition(kW / 2.f, kH / 2.f);
        // The whole frame: it replaces the screen, nothing to blend with.
        target->sprite()->setBlendFunc({eng::kBlendOne, eng::kBlendZero});
        shown = eng::Scene::create();
        shown->addChild(target.get());
    }
    eng::Image frame;
    unsigned drawCalls = 0;
    for (auto _ : state) {
        ourGL().bindViewFramebuffer();
        if (throughTarget) {
            target->beginWithClear(0, 0, 0, 1);
            target->drawNode(d.runningScene());
            target->end();
            auto& r = eng::Renderer::instance();
            r.beginFrame(kW, kH, {kW, kH}, {0, 0, 0, 1});
            shown->visit(r, eng::AffineTransform::identity());
            r.endFrame();
        } else {
            d.drawScene();
        }
        drawCalls = eng::Renderer::instance().stats().drawCalls;
        ourGL().readFrame(frame);
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["draw_calls"] = drawCalls;
    state.SetItemsProcessed(state.iterations() * n);
    shown.reset();
    target.reset();
    eng::Director::reset();
}

// The frames of the render-target question drawn in turn within every
// iteration, so that a busy machine slows each of them alike: the plain
// frame, the same with one extra full-screen layer, the plain scene drawn
// through a target that the screen then shows, and the plain frame after a
// pass into a 4 x 4 target. Reports the overhead of the target in extra
// full-screen layers, and how much of it is the cost of a second pass as such
// (on llvmpipe, waking and joining its threads once more, whatever the size).
// The rest is the copy to the screen and the wait before it: llvmpipe
// finishes every pass in flight before a texture drawn by one is sampled.
void BM_TargetCostInterleaved(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    ourGL().makeCurrent();
    buildOurScene(n, size, true);
    auto& d = eng::Director::instance();
    eng::Node* layer = d.runningScene()->children().back();  // the full-screen picture
    eng::RefPtr<eng::RenderTexture> target(eng::RenderTexture::create(kW, kH));
    target->setPosition(kW / 2.f, kH / 2.f);
    target->sprite()->setBlendFunc({eng::kBlendOne, eng::kBlendZero});
    eng::RefPtr<eng::RenderTexture> tiny(eng::RenderTexture::create(4, 4));
    eng::RefPtr<eng::Scene> shown(eng::Scene::create());
    shown->addChild(target.get());
    eng::Image frame;
    using Clock = std::chrono::steady_clock;
    double sums[4] = {0, 0, 0, 0};
    const auto timed = [&](int which, const auto& draw) {
        const auto t0 = Clock::now();
        ourGL().bindViewFramebuffer();
        draw();
        ourGL().readFrame(frame);
        benchmark::DoNotOptimize(frame.rgba.data());
        const std::chrono::duration<double> dt = Clock::now() - t0;
        sums[which] += dt.count();
        return dt.count();
    };
    for (auto _ : state) {
        double total = 0;
        layer->setVisible(false);
        total += timed(0, [&] { d.drawScene(); });
        layer->setVisible(true);
        total += timed(1, [&] { d.drawScene(); });
        layer->setVisible(false);
        total += timed(2, [&] {
            target->beginWithClear(0, 0, 0, 1);
            target->drawNode(d.runningScene());
            target->end();
            auto& r = eng::Renderer::instance();
            r.beginFrame(kW, kH, {kW, kH}, {0, 0, 0, 1});
            shown->visit(r, eng::AffineTransform::identity());
            r.endFrame();
        });
        total += timed(3, [&] {
            tiny->beginWithClear(0, 0, 0, 1);
            tiny->end();
            d.drawScene();
        });
        state.SetIterationTime(total);
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1e3 * sums[0] / it;
    state.counters["layer_ms"] = 1e3 * (sums[1] - sums[0]) / it;
    state.counters["target_ms"] = 1e3 * (sums[2] - sums[0]) / it;
    state.counters["pass_ms"] = 1e3 * (sums[3] - sums[0]) / it;
    state.counters["target_in_layers"] =
        sums[1] > sums[0] ? (sums[2] - sums[0]) / (sums[1] - sums[0]) : 0;
    state.counters["target_fill_in_layers"] =
        sums[1] > sums[0] ? (sums[2] - sums[3]) / (sums[1] - sums[0]) : 0;
    tiny.reset();
    shown.reset();
    target.reset();
    eng::Director::reset();
}

void BM_Ours(benchmark::State& s) {
    runOurs(s, false, false);
}
void BM_OursExtraLayer(benchmark::State& s) {
    runOurs(s, false, true);
}
void BM_OursThroughTarget(benchmark::State& s) {
    runOurs(s, true, false);
}

// --- SDL_Renderer -------------------------------------------------------------------

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Texture* target = nullptr;
};

Sdl& sdl() {
    static Sdl s = [] {
        Sdl o;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        // Naming a driver turns batching off unless it is asked for.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
            return o;
        }
        o.window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        o.renderer =
            SDL_CreateRenderer(o.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!o.renderer) {
            std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
            return o;
        }
        o.context = SDL_GL_GetCurrentContext();
        o.target = SDL_CreateTexture(o.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                     kW, kH);
        return o;
    }();
    return s;
}

void makeSdlCurrent() {
    Sdl& s = sdl();
    // SDL skips a make-current it believes done; our context may be current instead.
    SDL_GL_MakeCurrent(s.window, nullptr);
    SDL_GL_MakeCurrent(s.window, s.context);
}

void BM_Sdl(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    Sdl& s = sdl();
    if (!s.renderer) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    makeSdlCurrent();
    eng::Image img = picture(size);
    SDL_Texture* tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ABGR8888,
                                         SDL_TEXTUREACCESS_STATIC, size, size);
    SDL_UpdateTexture(tex, nullptr, img.rgba.data(), size * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const std::vector<SpriteSpec> all = specs(n);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kW) * kH * 4);
    const float half = size * 0.5f;
    for (auto _ : state) {
        SDL_SetRenderTarget(s.renderer, s.target);
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s.renderer);
        for (const SpriteSpec& sp : all) {
            SDL_SetTextureAlphaMod(tex, sp.alpha);
            const SDL_FRect dst{sp.x - half, (kH - sp.y) - half, static_cast<float>(size),
                                static_cast<float>(size)};
            SDL_RenderCopyExF(s.renderer, tex, nullptr, &dst, sp.degrees, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), kW * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    SDL_DestroyTexture(tex);
}

// Our frame and SDL_Renderer's drawn in turn within every iteration (who goes
// first alternates), each timed from its context being current to its pixels
// read back, so that a busy machine slows both alike and the ratio holds.
// Reports the median of each side's frames and their ratio.
void BM_VersusSdlInterleaved(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    Sdl& s = sdl();
    if (!s.renderer) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    ourGL().makeCurrent();
    buildOurScene(n, size, false);
    auto& d = eng::Director::instance();
    makeSdlCurrent();
    eng::Image img = picture(size);
    SDL_Texture* tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ABGR8888,
                                         SDL_TEXTUREACCESS_STATIC, size, size);
    SDL_UpdateTexture(tex, nullptr, img.rgba.data(), size * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const std::vector<SpriteSpec> all = specs(n);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kW) * kH * 4);
    const float half = size * 0.5f;
    eng::Image frame;
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, theirs;
    const auto ourFrame = [&] {
        ourGL().makeCurrent();
        const auto t0 = Clock::now();
        ourGL().bindViewFramebuffer();
        d.drawScene();
        ourGL().readFrame(frame);
        benchmark::DoNotOptimize(frame.rgba.data());
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        ours.push_back(dt);
        return dt;
    };
    const auto sdlFrame = [&] {
        makeSdlCurrent();
        const auto t0 = Clock::now();
        SDL_SetRenderTarget(s.renderer, s.target);
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s.renderer);
        for (const SpriteSpec& sp : all) {
            SDL_SetTextureAlphaMod(tex, sp.alpha);
            const SDL_FRect dst{sp.x - half, (kH - sp.y) - half, static_cast<float>(size),
                                static_cast<float>(size)};
            SDL_RenderCopyExF(s.renderer, tex, nullptr, &dst, sp.degrees, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), kW * 4);
        benchmark::DoNotOptimize(pixels.data());
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        theirs.push_back(dt);
        return dt;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        const double total = oursFirst ? ourFrame() + sdlFrame() : sdlFrame() + ourFrame();
        oursFirst = !oursFirst;
        state.SetIterationTime(total);
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double o = median(ours), t = median(theirs);
    state.counters["ours_ms"] = 1e3 * o;
    state.counters["sdl_ms"] = 1e3 * t;
    state.counters["ours_over_sdl"] = t > 0 ? o / t : 0;
    SDL_DestroyTexture(tex);
    ourGL().makeCurrent();
    eng::Director::reset();
}

BENCHMARK(BM_VersusSdlInterleaved)
    ->Args({20000, 8})
    ->Args({5000, 64})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseManualTime();

BENCHMARK(BM_Ours)
    ->Args({0, 8})
    ->Args({20000, 8})
    ->Args({5000, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Sdl)
    ->Args({0, 8})
    ->Args({20000, 8})
    ->Args({5000, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Ours)->Args({2000, 32})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OursExtraLayer)->Args({2000, 32})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OursThroughTarget)->Args({2000, 32})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TargetCostInterleaved)
    ->Args({2000, 32})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseManualTime();

// Collects the medians and prints the ratios after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (median || single) {
                medians_[r.run_name.str()] = r.GetAdjustedRealTime();
                if (auto c = r.counters.find("ours_over_sdl"); c != r.counters.end())
                    versus_[r.run_name.args] = c->second.value;
                if (auto c = r.counters.find("target_in_layers"); c != r.counters.end())
                    interleaved_ = c->second.value;
                if (auto c = r.counters.find("target_fill_in_layers"); c != r.counters.end())
                    fillOnly_ = c->second.value;
                if (auto c = r.counters.find("pass_ms"); c != r.counters.end())
                    passMs_ = c->second.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto t = [this](const char* name) {
            auto it = medians_.find(name);
            return it == medians_.end() ? 0.0 : it->second;
        };
        const double oursSmall = t("BM_Ours/20000/8/real_time"),
                     sdlSmall = t("BM_Sdl/20000/8/real_time");
        const double oursLarge = t("BM_Ours/5000/64/real_time"),
                     sdlLarge = t("BM_Sdl/5000/64/real_time");
        const double direct = t("BM_Ours/2000/32/real_time");
        const double layer = t("BM_OursExtraLayer/2000/32/real_time");
        const double through = t("BM_OursThroughTarget/2000/32/real_time");
        std::printf(
            "\nmedians in separate runs (ms): ours 20000x8 %.3f, SDL %.3f | ours 5000x64 "
            "%.3f, SDL %.3f\n",
            oursSmall, sdlSmall, oursLarge, sdlLarge);
        // The ratios come from the interleaved runs: separate runs drift apart
        // when the machine's load changes between them.
        const double small = versus_["20000/8"], large = versus_["5000/64"];
        if (small > 0)
            std::printf(
                "20,000 sprites of 8 x 8: our throughput / SDL_Renderer's = %.2f (goal >= 1.5; "
                ">= 1.1 on two cores; interleaved)\n",
                1 / small);
        if (large > 0)
            std::printf(
                "5,000 sprites of 64 x 64: our time / SDL_Renderer's = %.2f (goal <= 1.1; "
                "interleaved)\n",
                large);
        if (layer > direct)
            std::printf(
                "through a render target: +%.3f ms; one extra full-screen layer: +%.3f ms; "
                "ratio %.2f (goal <= 1)\n",
                through - direct, layer - direct, (through - direct) / (layer - direct));
        if (interleaved_ > 0)
            std::printf(
                "through a render target, measured interleaved with its reference frames: "
                "%.2f extra full-screen layers (goal <= 1); of it, a second pass as such "
                "costs %.3f ms, and the rest (the copy and the wait for the target) %.2f "
                "layers\n",
                interleaved_, passMs_, fillOnly_);
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> versus_;  // ours / SDL frame time, by "N/SIZE"
    double interleaved_ = 0, fillOnly_ = 0, passMs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    bool hasReps = false;
    for (int i = 1; i < argc; ++i)
        hasReps |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!hasReps) args.push_back(reps.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
