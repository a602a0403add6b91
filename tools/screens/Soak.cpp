/*
 * Plays rounds between the makeup table and the spa until the tick budget is spent, handing memory
 * samples to the caller's callback. One tick count, advanced by the activity loop and by the
 * scripts that link the screens, decides when to sample and when to stop. Each linking script
 * starts on the screen the stage before it left, so the order within a round is fixed.
 */
#include "Soak.h"

#include "Probe.h"
#include "ScreenTable.h"

namespace screens {
namespace {

// From the makeup table back to the spa, its steps, then back through the
// forest to the map and on to the makeup table with a cheek colour in hand.
// The spa plays its opening again: its arrows show after 9 s.
constexpr const char* kToSpa = "back\ntick\nexpect scene SampleMasking\nwait 4\n";
// The finger lifts at (290, 570), where the makeup row's own strokes end, so that row's opening
// touch at (290, 590) finds the brush in its usual place.
constexpr const char* kBackToMakeup =
    "back\ntick\nexpect scene ForestScene\nwait 0.5\nback\ntick\nexpect scene LevelSelection\n"
    "wait 0.5\ntap-node \"level selection/3.png\"\nwait 2.1\nwait 2.1\n"
    "expect scene MakeupScene\ntap-node makeupscene/buttons/3.png\nwait 0.2\n"
    "tap-node \"makeupscene/cheekshade/grid/2.png\"\nwait 0.6\ndown 200 400\ntick\n"
    "move 290 570\ntick\nup 290 570\ntick\n";

// Adds a command's ticks only once it has succeeded; draws no frame and takes no sample on the
// way.
replay::Outcome playText(replay::Runner& run, const char* text, long& ticks) {
    for (const replay::Command& c : replay::parseScript(text).commands) {
        if (replay::Outcome o = run.run(c); o.status != replay::kOk) return o;
        ticks += ticksOf(c);
    }
    return {};
}

}  // namespace

replay::Outcome soak(replay::Runner& run, const SoakOptions& options,
                     const std::function<void(const SoakSample&)>& sample, int width, int height) {
    replay::Outcome o = reach(run, find("makeup"), width, height);
    if (o.status != replay::kOk) return o;
    const long total = replay::ticksFor(options.seconds);
    // At least one tick, so nextSample always moves on.
    const long every = std::max(1L, replay::ticksFor(options.sampleEverySeconds));
    long ticks = 0, nextSample = 0;
    int round = 0;
    auto take = [&](bool roundStart) {
        SoakSample s;
        s.time = static_cast<double>(ticks) / replay::kTicksPerSecond;
        s.round = round;
        s.roundStart = roundStart;
        s.residentKiB = residentKiB();
        s.heapKiB = static_cast<long>(heapInUseBytes() / 1024);
        s.textureBytes = textureBytes();
        s.textures = liveTextures();
        sample(s);
    };
    // A while of one screen's activity, a frame after each move.
    auto stay = [&](const Screen& screen, double seconds) -> replay::Outcome {
        Activity more(screen);
        // Commands run whole, so the last one may overshoot this limit.
        const long until = std::min(total, ticks + replay::ticksFor(seconds));
        while (ticks < until) {
            const long before = more.ticks();
            if (replay::Outcome r = more.step(run); r.status != replay::kOk) return r;
            ticks += more.ticks() - before;
            if (options.draw) run.draw();
            if (ticks >= nextSample) {
                take(false);
                // Steps from the due time, not from ticks, so late samples don't shift later ones.
                nextSample += every;
            }
        }
        return {};
    };
    while (ticks < total) {
        ++round;
        take(true);
        if (o = stay(find("makeup"), options.makeupSeconds); o.status != replay::kOk) return o;
        // A budget spent at the makeup table ends the soak there; one spent later still plays the
        // way back.
        if (ticks >= total) break;
        if (o = playText(run, kToSpa, ticks); o.status != replay::kOk) return o;
        if (o = stay(find("spa"), options.spaSeconds); o.status != replay::kOk) return o;
        if (o = playText(run, kBackToMakeup, ticks); o.status != replay::kOk) return o;
    }
    take(false);
    return {};
}

}  // namespace screens
