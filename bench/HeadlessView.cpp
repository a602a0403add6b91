/*
 * Creates one GL view on first request and lends it to every caller, and computes the dot's texels
 * on the CPU.
 */
#include "HeadlessView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "eng/HeadlessGL.h"

eng::HeadlessGL* bench_support::headlessView() {
    // The initialiser runs once, so a failed creation stays null and is neither retried nor
    // reported again.
    static std::unique_ptr<eng::HeadlessGL> gl = [] {
        std::string why;
        auto g = eng::HeadlessGL::create(768, 1024, &why);
        if (!g) std::fprintf(stderr, "no headless GL: %s\n", why.c_str());
        return g;
    }();
    return gl.get();
}

eng::HeadlessGL* bench_support::useHeadlessView(benchmark::State& state) {
    eng::HeadlessGL* gl = headlessView();
    if (!gl) {
        state.SkipWithError("no headless GL");
        return nullptr;
    }
    gl->makeCurrent();
    return gl;
}

eng::Image bench_support::softDot(int n, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    eng::Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(n) * 0.5f;
            const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(n) * 0.5f;
            // Distance over the radius n / 2; corners lie beyond it, so fmax stops them going
            // negative. For n = 4, texel (1, 1) is 0.707 away: a = 0.646, stored as 164.
            const float a =
                std::fmax(0.f, 1.f - std::sqrt(dx * dx + dy * dy) * 2.f / static_cast<float>(n));
            std::uint8_t* p = img.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b;
            p[3] = static_cast<std::uint8_t>(a * 255.f);
        }
    return img;
}
