/*
 * Converts between seconds and integer time units, with kForever standing for an endless time that
 * survives conversion and addition.
 */
#include "eng/GameTime.h"

#include <cmath>

namespace eng {

TimeUnits secondsToUnits(double seconds) {
    // Written as a negation so that NaN gives 0 too, along with zero and negative times.
    if (!(seconds > 0)) return 0;
    const double u = seconds * static_cast<double>(kUnitsPerSecond);
    if (u >= static_cast<double>(kForever / 2)) return kForever;
    return std::llround(u);
}

double unitsToSeconds(TimeUnits units) {
    if (units == kForever) return std::numeric_limits<double>::infinity();
    return static_cast<double>(units) / static_cast<double>(kUnitsPerSecond);
}

bool reachedTime(TimeUnits elapsed, TimeUnits target) {
    if (target == kForever) return false;
    // A float carries 24 bits: allow 2^-23 of the target.
    return elapsed >= target - (target >> 23);
}

TimeUnits addTime(TimeUnits a, TimeUnits b) {
    // Comparing with kForever - b avoids computing a sum that could overflow; too large a sum
    // becomes kForever.
    if (a == kForever || b == kForever || a > kForever - b) return kForever;
    return a + b;
}

}  // namespace eng
