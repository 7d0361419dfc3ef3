// A shorter S1 (600 frames per iteration), so the benchmark suite covers the stress scene.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "app/bench_s1.h"

namespace railhop {
namespace {

void S1Frames(benchmark::State& state) {
    S1Options options;
    options.layoutPath = RAILHOP_S1_LAYOUT;
    options.wagons = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        S1World world(options);
        state.ResumeTiming();
        for (int i = 0; i < 600; ++i) world.step();
        benchmark::DoNotOptimize(world.checks().triggersEntered);
    }
    state.SetItemsProcessed(state.iterations() * 600);
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 600,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(S1Frames)->Arg(8)->Arg(50)->Unit(benchmark::kMillisecond);

// Steady frames, once the boxes have settled: heap allocations per frame, malloc included
// (should be 0).
void S1SteadyFrame(benchmark::State& state) {
    S1Options options;
    options.layoutPath = RAILHOP_S1_LAYOUT;
    S1World world(options);
    for (int i = 0; i < 600; ++i) world.step();
    const auto before = testing::heapAllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        world.step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(testing::heapAllocationCount() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(S1SteadyFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
}  // namespace railhop
