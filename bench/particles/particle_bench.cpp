// The cost of 10,000 live particles a frame: moving them (gravity, drag, ends of life, a looping
// emission topping the pool up) and working out how each looks, which the renderer does before
// it sorts and draws them. Allocations per frame are counted too (there should be none).
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "platform/particles/particle_system.h"

namespace railhop {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLive = 10000;

/// A system holding about kLive particles: 20 bursts of long-lived ones and a looping emission
/// that makes as many a second as die.
void fill(ParticleSystem& system) {
    ParticleSettings lasting;
    lasting.burst = kLive / 20 - 50;
    lasting.lifetime = {1e6f, 1e6f};
    lasting.spread = 180.0f;
    lasting.gravity = 2.0f;
    lasting.drag = 0.5f;
    lasting.spin = 90.0f;
    for (int i = 0; i < 20; ++i) system.play(lasting, Vec3{static_cast<float>(i), 0, 0}, Quat{1, 0, 0, 0});
    ParticleSettings churn;
    churn.burst = 0;
    churn.loop = true;
    churn.rate = 500.0f;
    churn.lifetime = {2.0f, 2.0f};
    system.play(churn, Vec3{0.0f}, Quat{1, 0, 0, 0});
    for (int i = 0; i < 180; ++i) system.advance(kFrame);
}

void BM_ParticlesAdvance(benchmark::State& state) {
    ParticleSystem system(1);
    fill(system);
    const auto before = testing::allocationCount();
    for (auto _ : state) {
        system.advance(kFrame);
        benchmark::DoNotOptimize(system.particles().data());
    }
    state.counters["live"] = static_cast<double>(system.liveCount());
    state.counters["allocs/frame"] =
        static_cast<double>(testing::allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParticlesAdvance)->Unit(benchmark::kMicrosecond);

void BM_ParticleLooks(benchmark::State& state) {
    ParticleSystem system(1);
    fill(system);
    for (auto _ : state) {
        float total = 0.0f;
        for (const Particle& p : system.particles()) total += system.lookOf(p).size;
        benchmark::DoNotOptimize(total);
    }
    state.counters["live"] = static_cast<double>(system.liveCount());
}
BENCHMARK(BM_ParticleLooks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace railhop
