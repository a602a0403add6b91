#pragma once
// Turns real time into the game's fixed ticks.
//
// Real time is accumulated exactly (whole nanoseconds, no rounding drift):
// after any run of advances totalling T seconds, floor(T x 60) ticks have
// been handed out, until a single advance would owe more than the cap. Then
// only the cap is run and the rest of the backlog is dropped (a stall, a
// debugger stop, a suspended laptop), so the game slows down instead of
// running hundreds of ticks at once; the part of a tick already waited for
// is kept.
//
//   TickClock clock;                       // 60 ticks a second, at most 5 per advance
//   for (;;) {
//       int n = clock.advance(nanosSinceLastLoop);
//       for (int i = 0; i < n; ++i) director.tick();
//       draw();
//   }
#include <cstdint>

namespace lunetta::host {

class TickClock {
public:
    static constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
    static constexpr int kDefaultMaxTicks = 5;

    explicit TickClock(int ticksPerSecond = 60, int maxTicksPerAdvance = kDefaultMaxTicks);

    // Adds elapsed real time; returns how many ticks to run now. Negative
    // elapsed time (a clock that stepped back) counts as none.
    int advance(std::int64_t elapsedNanos);
    // Forgets everything owed (returning from the background).
    void reset() { owed_ = 0; }
    // Real time until the next tick is due.
    std::int64_t nanosUntilNextTick() const;

private:
    int ticksPerSecond_;
    int maxTicks_;
    // Owed time in units of 1/ticksPerSecond ns: one tick is kNanosPerSecond of them.
    std::int64_t owed_ = 0;
};

}  // namespace lunetta::host
