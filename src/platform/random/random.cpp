/*
 * Stretches one 64-bit seed into four words of state and turns them into a repeatable stream of
 * draws. Both range overloads map raw words from next onto their bounds, so they share one stream
 * and an extra call changes the results after it. An empty range returns min without drawing.
 */
#include "platform/random/random.h"

namespace railhop {
namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
    std::uint64_t x = seed;
    // The four outputs differ from one another, so even seed 0 cannot leave the state all zero,
    // from which next would return nothing but 0.
    for (auto& s : state_) s = splitmix64(x);
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    // Widening first keeps the subtraction from overflowing, as INT_MAX - INT_MIN would in int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r = next();
    while (r >= limit) r = next();
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::range(float min, float max) {
    if (!(max > min)) return min;
    // 24 random bits over 2^24 steps, so 0 and 1 are both reachable.
    const double unit = static_cast<double>(next() >> 40) / static_cast<double>((1u << 24) - 1);
    const double v = static_cast<double>(min) + unit * (static_cast<double>(max) - static_cast<double>(min));
    const float f = static_cast<float>(v);
    return f < min ? min : (f > max ? max : f);
}

}  // namespace railhop
