// lunetta-soak: an hour of game time (or --seconds N) of painting at the
// makeup table and working through the spa (Soak.h), in one session, with a
// frame after every move. Prints a line a game minute and the start (the
// second round's beginning, once every screen of a round has been met),
// peak and end (the last round's beginning) of resident memory, heap in use
// and texture memory; exits 1 when heap or textures end more than
// --slack-mib above their start, or the median resident memory at a
// round's start in the second half of the rounds passes that of the first
// half by more.
//
//   lunetta-soak [--seconds 3600] [--slack-mib 8]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runner.h"
#include "Soak.h"

int main(int argc, char** argv) {
    screens::SoakOptions o;
    double slackMiB = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--seconds") o.seconds = std::atof(argv[i + 1]);
        if (k == "--slack-mib") slackMiB = std::atof(argv[i + 1]);
    }
    replay::Options ro;
    ro.out = "out/soak";
    replay::Runner run(ro, stdout);
    std::string why;
    if (!run.open(&why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    std::vector<screens::SoakSample> samples;
    std::printf("%8s %5s %12s %10s %12s %8s\n", "time s", "round", "resident MiB", "heap MiB",
                "texture MiB", "textures");
    const replay::Outcome r = screens::soak(run, o, [&](const screens::SoakSample& s) {
        samples.push_back(s);
        std::printf("%8.0f %5d %12.1f %10.1f %12.1f %8ld\n", s.time, s.round,
                    s.residentKiB / 1024.0, s.heapKiB / 1024.0,
                    static_cast<double>(s.textureBytes) / (1 << 20), s.textures);
        std::fflush(stdout);
    });
    if (r.status != replay::kOk) {
        std::fprintf(stderr, "soak: line %d: %s\n", r.line, r.message.c_str());
        return 2;
    }
    // Start and end are taken where a round begins (the makeup table just
    // entered, a cheek colour in hand), so they compare: the start at the
    // second round, once the session has met every screen of the round, the
    // end at the last.
    const screens::SoakSample* start = &samples.front();
    const screens::SoakSample* last = &samples.front();
    for (const auto& s : samples) {
        if (s.roundStart && s.round == 2) start = &s;
        if (s.roundStart) last = &s;
    }
    const screens::SoakSample& end = *last;
    screens::SoakSample peak;
    for (const auto& s : samples) {
        peak.residentKiB = std::max(peak.residentKiB, s.residentKiB);
        peak.heapKiB = std::max(peak.heapKiB, s.heapKiB);
        peak.textureBytes = std::max(peak.textureBytes, s.textureBytes);
    }
    auto mib = [](double kib) { return kib / 1024.0; };
    auto texMib = [](std::size_t b) { return static_cast<double>(b) / (1 << 20); };
    std::printf(
        "\n%-14s %10s %10s %10s   (start: round 2 at %.0f s; end: the last round at %.0f s)\n", "",
        "start", "peak", "end", start->time, end.time);
    std::printf("(start and end where a round begins: the makeup table just entered)\n");
    std::printf("%-14s %10.1f %10.1f %10.1f\n", "resident MiB", mib(start->residentKiB),
                mib(peak.residentKiB), mib(end.residentKiB));
    std::printf("%-14s %10.1f %10.1f %10.1f\n", "heap MiB", mib(start->heapKiB), mib(peak.heapKiB),
                mib(end.heapKiB));
    std::printf("%-14s %10.1f %10.1f %10.1f\n", "texture MiB", texMib(start->textureBytes),
                texMib(peak.textureBytes), texMib(end.textureBytes));
    // Resident memory at a round's start bounces by a few dozen MiB as the
    // allocator hands pages back or not, while the heap in use stays put. A
    // leak lifts every reading and a bounce only some, so the median round
    // start of the second half is held against that of the first (one high
    // reading in the second half read as a leak before). Heap and textures
    // compare end with start.
    std::vector<long> roundStarts;
    for (const auto& s : samples)
        if (s.roundStart && s.round >= 2) roundStarts.push_back(s.residentKiB);
    const auto median = [](std::vector<long> v) {
        if (v.empty()) return 0L;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const std::size_t half = (roundStarts.size() + 1) / 2;
    const long firstHalf = median({roundStarts.begin(), roundStarts.begin() + half});
    const long secondHalf = roundStarts.size() < 2
                                ? firstHalf
                                : median({roundStarts.begin() + half, roundStarts.end()});
    const auto [low, high] = std::minmax_element(roundStarts.begin(), roundStarts.end());
    std::printf(
        "resident at round starts: median %.1f MiB in the first half, %.1f in the second "
        "(%.1f to %.1f)\n",
        mib(firstHalf), mib(secondHalf), roundStarts.empty() ? 0.0 : mib(*low),
        roundStarts.empty() ? 0.0 : mib(*high));
    const bool flat = mib(secondHalf - firstHalf) <= slackMiB &&
                      mib(end.heapKiB - start->heapKiB) <= slackMiB &&
                      texMib(end.textureBytes) <= texMib(start->textureBytes) + slackMiB;
    std::printf("%s\n", flat ? "flat" : "NOT FLAT");
    return flat ? 0 : 1;
}
