#pragma once
// The soak: one session of painting at the makeup table and working through
// the spa's steps, round and round, for as long as asked, measuring memory
// as it goes. A round paints for a while at the makeup table, goes back to
// the spa and works its steps (the spa's own painting and rinsing join when
// its tools do), back again through the forest to the map and on to the
// makeup table, where a cheek colour is taken up again.
//
//   screens::SoakOptions o;
//   o.seconds = 3600;
//   screens::soak(run, o, [](const screens::SoakSample& s) { ... });
#include <cstddef>
#include <functional>
#include <string>

#include "Runner.h"

namespace screens {

struct SoakOptions {
    double seconds = 3600;           // game time
    double makeupSeconds = 120;      // of each round
    double spaSeconds = 120;         // of each round
    double sampleEverySeconds = 60;  // and at the end of every round
    bool draw = true;                // a frame after every move
};

struct SoakSample {
    double time = 0;          // game seconds since the soak began
    int round = 0;            // 1 for the first
    bool roundStart = false;  // taken as a round begins (the makeup table entered, brush in hand)
    long residentKiB = 0;
    long heapKiB = 0;
    std::size_t textureBytes = 0;
    long textures = 0;
};

// Reaches the makeup table (the table's "makeup" row) at width x height and
// soaks. Fails with the first command that fails.
replay::Outcome soak(replay::Runner& run, const SoakOptions& options,
                     const std::function<void(const SoakSample&)>& sample, int width = 384,
                     int height = 512);

}  // namespace screens
