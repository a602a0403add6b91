/*
 * Expands a timed command into a flat list of touches and tick runs for a host to play in order.
 * Time is counted in whole ticks and a touch takes none by itself, so the order of the entries
 * carries the timing.
 */
#include "Steps.h"

#include <cmath>

namespace replay {
namespace {

void touch(std::vector<Step>& out, Phase phase, double x, double y) {
    out.push_back({Step::Kind::Touch, phase, x, y, 0});
}

// Drops empty runs, so callers may pass a difference that came out as zero.
void ticks(std::vector<Step>& out, long n) {
    if (n > 0) out.push_back({Step::Kind::Ticks, Phase::Began, 0, 0, n});
}

}  // namespace

long ticksFor(double seconds) {
    return std::lround(seconds * kTicksPerSecond);
}

// The tick after the down keeps it apart from the up; the last one lets the up be delivered.
std::vector<Step> tapSteps(double x, double y) {
    std::vector<Step> out;
    touch(out, Phase::Began, x, y);
    ticks(out, 1);
    touch(out, Phase::Ended, x, y);
    ticks(out, 1);
    return out;
}

std::vector<Step> timedSteps(const Command& c) {
    std::vector<Step> out;
    const auto& n = c.numbers;
    switch (c.op) {
        case Op::Wait:
            ticks(out, ticksFor(n[0]));
            break;
        case Op::Tick:
            ticks(out, c.count);
            break;
        case Op::Down:
            touch(out, Phase::Began, n[0], n[1]);
            break;
        case Op::Move:
            touch(out, Phase::Moved, n[0], n[1]);
            break;
        case Op::Up:
            touch(out, Phase::Ended, n[0], n[1]);
            break;
        case Op::Cancel:
            touch(out, Phase::Cancelled, n[0], n[1]);
            break;
        case Op::Tap:
            out = tapSteps(n[0], n[1]);
            break;
        case Op::Drag: {
            const long steps = c.count;
            const double seconds = n.size() >= 6 ? n[5] : 0;
            touch(out, Phase::Began, n[0], n[1]);
            long done = 0;
            for (long i = 1; i <= steps; ++i) {
                const double f = static_cast<double>(i) / static_cast<double>(steps);
                touch(out, Phase::Moved, n[0] + (n[2] - n[0]) * f, n[1] + (n[3] - n[1]) * f);
                // Rounding the time so far, not each share, keeps errors from adding up: 0.2 s in
                // 5 steps gives targets 2, 5, 7, 10, 12, so runs of 2, 3, 2, 3, 2 ticks.
                const long target = ticksFor(seconds * f);
                ticks(out, target - done);
                done = target;
            }
            touch(out, Phase::Ended, n[2], n[3]);
            break;
        }
        default:
            break;
    }
    return out;
}

}  // namespace replay
