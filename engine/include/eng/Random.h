#pragma once
// A seeded uniform source for the game's own draws (the praise picture).
// The same seed gives the same draws on every machine: hosts pass the
// engine-wide seed (ParticleSystem::randomSeed(), the replay runner's
// --seed), so a replay draws what the run it repeats drew.
//
//   eng::Random r(eng::ParticleSystem::randomSeed());
//   double u = r.uniform();  // [0, 1)
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // A 31-bit draw: 0 to 2^31 - 1, every value equally likely.
    std::uint32_t next31() { return static_cast<std::uint32_t>(next64() >> 33); }
    // next31() / 2^31: in [0, 1).
    double uniform() { return next31() / 2147483648.0; }
    // splitmix64: a full-period step and a strong mix of the counter.
    std::uint64_t next64() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

}  // namespace eng
