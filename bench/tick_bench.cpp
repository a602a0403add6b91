// A tick of 1,000 nodes, each repeating a sequence of four eased moves and
// scales with a call-back: the time per tick and the heap allocations per
// steady-state tick.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "eng/Director.h"
#include "eng/Easing.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/Scene.h"

namespace {

// Measures the cost of one director tick while a grid of nodes runs endless action sequences. The
// scene is built, warmed up, then ticked once per benchmark iteration, with heap allocations
// averaged over those ticks. The sequences share one counter node, whose call-back ends each pass.
struct Counter : eng::Node {
    void bump() { ++passes; }
    long passes = 0;
};

void buildScene(int nodes, Counter* counter) {
    using namespace eng;
    Scene* scene = Scene::create();
    scene->addChild(counter);
    for (int i = 0; i < nodes; ++i) {
        Node* n = Node::create();
        // Forty columns, 19 apart: node 41 lands at x = 19, y = 40.
        const float x = static_cast<float>(i % 40) * 19.0f;
        const float y = static_cast<float>(i / 40) * 40.0f;
        n->setPosition(x, y);
        // One pass lasts 0.35 + 0.2 + 0.3 + 0.25 = 1.1 s, or 66 ticks. Targets are absolute, so
        // repeats don't drift.
        n->runAction(RepeatForever::create(Sequence::create({
            EaseSineInOut::create(MoveTo::create(0.35, {x + 30, y})),
            EaseBackOut::create(ScaleTo::create(0.2, 1.4f)),
            EaseBackIn::create(MoveTo::create(0.3, {x, y + 10})),
            EaseBounceOut::create(ScaleTo::create(0.25, 1.0f, 0.8f)),
            CallFunc::create(counter, &Counter::bump),
        })));
        scene->addChild(n);
    }
    Director::instance().runWithScene(scene);
}

void BM_TickThousandNodes(benchmark::State& state) {
    eng::setLogQuiet(true);
    eng::Director::reset();
    auto* counter = new Counter;
    buildScene(static_cast<int>(state.range(0)), counter);
    counter->release();
    auto& director = eng::Director::instance();
    // 120 ticks exceed the 66 of a pass, so first-pass allocations stay out of the count.
    for (int i = 0; i < 120; ++i)
        director.tick();  // warm up: every pass has run

    const auto allocsBefore = bench_support::allocations();
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        director.tick();
        ++ticks;
    }
    // Read before the counters are filled in, since adding those may allocate too.
    const auto allocs = bench_support::allocations() - allocsBefore;
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(ticks));
    state.counters["nodes"] = static_cast<double>(state.range(0));
    eng::Director::reset();
}
BENCHMARK(BM_TickThousandNodes)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
