#pragma once
// One headless GL view of the design size (768 x 1024) for every benchmark
// in the binary that draws; null, with a line on stderr, when none can be made.
namespace eng {
class HeadlessGL;
}

namespace bench_support {
eng::HeadlessGL* headlessView();
}
