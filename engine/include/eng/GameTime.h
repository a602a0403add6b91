#pragma once
// Game time in whole units of 1/60,000,000 s. Ticks of 1/60 s (and 1/30,
// 1/50, 1/120 s) and whole microseconds are exact multiples, so sums of ticks
// never drift and "after 240 ticks" is exactly 4.0 s.
//
// Durations arrive in seconds, often as floats (0.3f is 0.30000001 s); an
// elapsed time counts as having reached a duration when it is within float
// precision of it, so a 0.3f delay ends on tick 18, not 19.
#include <cstdint>
#include <limits>

namespace eng {

using TimeUnits = std::int64_t;

inline constexpr TimeUnits kUnitsPerSecond = 60'000'000;
inline constexpr TimeUnits kForever = std::numeric_limits<TimeUnits>::max();

// Negative and NaN durations are 0; absurdly long ones are "forever".
TimeUnits secondsToUnits(double seconds);
double unitsToSeconds(TimeUnits units);
// True when `elapsed` has reached `target` (within float precision of it).
bool reachedTime(TimeUnits elapsed, TimeUnits target);
TimeUnits addTime(TimeUnits a, TimeUnits b);  // saturates at kForever

}  // namespace eng
