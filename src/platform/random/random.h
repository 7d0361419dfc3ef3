#pragma once
// The run's seeded random source. Same seed, same draws, on every platform:
// the generator (xoshiro256**, seeded through splitmix64) and the range mappings
// are our own, not the standard library's implementation-defined distributions.
#include <cstdint>

namespace railhop {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    /// A whole number in [min, max); min when max <= min.
    int range(int min, int max);
    /// A real number in [min, max], both bounds included; min when max <= min.
    float range(float min, float max);
    /// A real number in [0, 1], both bounds included.
    float value() { return range(0.0f, 1.0f); }
    /// The next raw 64 bits.
    std::uint64_t next();

private:
    std::uint64_t state_[4] = {};
};

}  // namespace railhop
