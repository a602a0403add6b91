#pragma once
// What the timed commands do, as touches handed over and ticks run, so that
// every host plays them alike (the headless runner, the window's --replay).
//
//   for (const replay::Step& s : replay::timedSteps(command)) {
//       if (s.kind == replay::Step::Kind::Ticks) runTicks(s.ticks);
//       else handTouch(s.phase, s.x, s.y);   // design units, y up
//   }
//
//   wait S       round(S x 60) ticks;  tick N  N ticks
//   down/move/up/cancel  one touch
//   tap X Y      down, 1 tick, up, 1 tick
//   drag ...     down, then STEPS moves evenly spaced to the end point with the
//                ticks of S seconds spread over them (after move i the clock
//                stands at round(i x S x 60 / STEPS) ticks from the start), then up
// Any other command has no steps. Zero-tick steps are left out.
#include <vector>

#include "Script.h"

namespace replay {

// Touch phases, numbered as eng::TouchPhase numbers them.
enum class Phase { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

struct Step {
    enum class Kind { Touch, Ticks };
    Kind kind = Kind::Ticks;
    Phase phase = Phase::Began;
    double x = 0, y = 0;  // design units
    long ticks = 0;
};

inline constexpr double kTicksPerSecond = 60;

long ticksFor(double seconds);
std::vector<Step> timedSteps(const Command& command);
// A tap at one point (tap, tap-node).
std::vector<Step> tapSteps(double x, double y);

}  // namespace replay
