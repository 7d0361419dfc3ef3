// The five levels as the game runs them: how long each takes to load (check, create, scene
// start), and what a headless frame costs while the screen is held, with a save that has
// bought seven more coaches (8 in all, every one built at scene start).
//
// BM_LevelLoad/N: build index N loaded and started, the previous copy of it destroyed first.
// BM_FirstLevelLoad/N: the same in a runtime of its own, as a fresh process loads its first
// level: no template, clip or model read before (the runtime's creation is not timed).
// BM_LevelRun/N: 90 s of frames from the level's start along the route of level_route.h, which
// finishes the level: boarding, junctions, pickups, hazards and the end of the run are among the
// frames. Counters: "us/frame" (mean), "worst_us" (slowest frame), "allocs/frame" (operator new,
// mean over the frames after the first 30, events included), "heap/frame" (the same with malloc:
// Bullet and SQLite allocate with it),
// "delivered" of "total" after the 90 s of the last run (a crash delivers less).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "level_route.h"
#include "app/runtime.h"
#include "stations/train_manager.h"

namespace railhop {
namespace {

// The level's first frames start its components and fill its pools; allocations count after.
constexpr int kWarmUpFrames = 30;

class BenchSave {
public:
    BenchSave() : dir_(std::filesystem::temp_directory_path() / ("railhop-levels-bench-" + std::to_string(getpid()))) {}
    ~BenchSave() { std::filesystem::remove_all(dir_); }
    std::string path() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

struct LevelRun {
    BenchSave save;
    Runtime runtime;
    explicit LevelRun() : runtime(options(save.path())) { LevelRoute::writeSave(runtime.scene()); }
    static RunOptions options(const std::string& dir) {
        RunOptions o;
        o.saveDir = dir;
        return o;
    }
    void load(int level) {
        runtime.loadBuildIndex(level);
        runtime.scene().runPendingStarts();
    }
};

void BM_LevelLoad(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    LevelRun run;
    run.load(level);
    for (auto _ : state) run.load(level);
    state.SetLabel(run.runtime.scene().sceneName());
}

void BM_FirstLevelLoad(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<LevelRun>();
        state.ResumeTiming();
        run->load(level);
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}

void BM_LevelRun(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    LevelRun run;
    Scene& scene = run.runtime.scene();
    double totalUs = 0, worstUs = 0;
    std::uint64_t frames = 0, counted = 0, allocs = 0, heap = 0;
    int delivered = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run.load(level);
        LevelRoute route(level);
        route.begin(scene);
        state.ResumeTiming();
        std::uint64_t allocsBefore = 0, heapBefore = 0;
        for (int i = 0; i < LevelRoute::kFrames; ++i) {
            if (i == kWarmUpFrames) {
                allocsBefore = testing::allocationCount();
                heapBefore = testing::heapAllocationCount();
            }
            route.beforeFrame(scene, i);
            const auto start = std::chrono::steady_clock::now();
            scene.step(LevelRoute::kDt);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            totalUs += us;
            worstUs = std::max(worstUs, us);
        }
        allocs += testing::allocationCount() - allocsBefore;
        heap += testing::heapAllocationCount() - heapBefore;
        frames += LevelRoute::kFrames;
        counted += LevelRoute::kFrames - kWarmUpFrames;
        state.PauseTiming();
        if (TrainManager::instance) {
            delivered = TrainManager::instance->thisLevelThings;
            total = TrainManager::instance->totalThings;
        }
        route.end(scene);
        state.ResumeTiming();
    }
    state.counters["us/frame"] = totalUs / static_cast<double>(frames);
    state.counters["worst_us"] = worstUs;
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(counted);
    state.counters["heap/frame"] = static_cast<double>(heap) / static_cast<double>(counted);
    state.counters["delivered"] = delivered;
    state.counters["total"] = total;
    state.SetLabel(scene.sceneName());
}

BENCHMARK(BM_LevelLoad)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FirstLevelLoad)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LevelRun)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace railhop
