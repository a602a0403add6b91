#pragma once
// What the drawing benchmarks share: one headless GL view of the design
// size (768 x 1024), null with a line on stderr when none can be made, and a
// soft round dot picture (a stamp, a spark).
#include <cstdint>

#include "eng/Image.h"

namespace benchmark {
class State;
}
namespace eng {
class HeadlessGL;
}

namespace bench_support {
eng::HeadlessGL* headlessView();
// The view made current for a benchmark; null after marking `state` skipped
// when there is none.
eng::HeadlessGL* useHeadlessView(benchmark::State& state);
// n x n, straight alpha fading from 1 at the centre to 0 at the rim.
eng::Image softDot(int n, std::uint8_t r, std::uint8_t g, std::uint8_t b);
}  // namespace bench_support
