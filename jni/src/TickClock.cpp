#include "lunetta/TickClock.h"

#include <algorithm>

namespace lunetta::host {

TickClock::TickClock(int ticksPerSecond, int maxTicksPerAdvance)
    : ticksPerSecond_(std::max(1, ticksPerSecond)), maxTicks_(std::max(1, maxTicksPerAdvance)) {}

int TickClock::advance(std::int64_t elapsedNanos) {
    if (elapsedNanos <= 0) return 0;
    // Anything past the cap is dropped anyway; bounding it first keeps the
    // multiplication far from overflow.
    const std::int64_t bound = (static_cast<std::int64_t>(maxTicks_) + 1) * kNanosPerSecond;
    owed_ += std::min(elapsedNanos, bound) * ticksPerSecond_;
    const std::int64_t due = owed_ / kNanosPerSecond;
    owed_ %= kNanosPerSecond;
    return static_cast<int>(std::min<std::int64_t>(due, maxTicks_));
}

std::int64_t TickClock::nanosUntilNextTick() const {
    // Round up: waiting that long always makes the tick due.
    return (kNanosPerSecond - owed_ + ticksPerSecond_ - 1) / ticksPerSecond_;
}

}  // namespace lunetta::host
