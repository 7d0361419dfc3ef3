// The five levels as the game runs them: how long each takes to load (check, create, scene
// start), and what a headless frame costs while the screen is held, with a save that has
// bought seven more coaches (8 in all, every one built at scene start).
//
// BM_LevelLoad/N: build index N loaded and started, the previous copy of it destroyed first.
// BM_FirstLevelLoad/N: the same in a runtime of its own, as a fresh process loads its first
// level: no template, clip or model read before (the runtime's creation is not timed).
// BM_LevelRun/N: 90 s of frames from the level's start with a finger held from the first frame
// (tutorials already seen) along a route that finishes the level: a swipe to the goods branch in
// level 2, a wait for the other train in levels 4 and 5. Boarding, junctions, pickups, hazards and the
// end of the run are among the frames. Counters: "us/frame" (mean), "worst_us" (slowest frame), "allocs/frame" (mean,
// events included), "delivered" of "total" after the 90 s of the last run (a crash delivers less).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/runtime.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "stations/train_manager.h"

namespace railhop {
namespace {

constexpr int kCoaches = 8;
constexpr double kDt = 1.0 / 60.0;
constexpr int kRunFrames = 5400;

class BenchSave {
public:
    BenchSave() : dir_(std::filesystem::temp_directory_path() / ("railhop-levels-bench-" + std::to_string(getpid()))) {}
    ~BenchSave() { std::filesystem::remove_all(dir_); }
    std::string path() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

// A save with the coaches bought (and the places that go with them) and the tutorials seen.
void writeBenchSave(Scene& scene) {
    PrefStore& prefs = scene.service<PrefStore>();
    prefs.setInt("_coach", kCoaches);
    prefs.setInt("_capacityLevel", kCoaches);
    prefs.setInt("_CapacityForPassenger", 4 * kCoaches);
    prefs.setInt("_CapacityForGoods", 6 * kCoaches);
    prefs.setInt("tut1", 1);
    prefs.setInt("tut2", 1);
}

struct LevelRun {
    BenchSave save;
    Runtime runtime;
    explicit LevelRun() : runtime(options(save.path())) { writeBenchSave(runtime.scene()); }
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

// What the finger does on the way, by time since the level's start.
struct Touch {
    double at;
    enum { Move, Lift, Press } what;
    float x;
};
std::vector<Touch> route(int level) {
    if (level == 2) return {{0.2, Touch::Move, 390}, {0.3, Touch::Move, 240}};
    if (level == 4) return {{29.2, Touch::Lift, 0}, {33.5, Touch::Press, 540}};
    if (level == 5) return {{37.8, Touch::Lift, 0}, {43.6, Touch::Press, 540}};
    return {};
}

void BM_LevelRun(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    LevelRun run;
    Scene& scene = run.runtime.scene();
    double totalUs = 0, worstUs = 0;
    std::uint64_t frames = 0, allocs = 0;
    int delivered = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run.load(level);
        scene.service<Input>().pressFinger(0, Vec2{540, 1300});
        state.ResumeTiming();
        const std::vector<Touch> touches = route(level);
        std::size_t next = 0;
        const std::uint64_t allocsBefore = testing::allocationCount();
        for (int i = 0; i < kRunFrames; ++i) {
            for (; next < touches.size() && touches[next].at <= i * kDt; ++next) {
                Input& input = scene.service<Input>();
                const Touch& t = touches[next];
                if (t.what == Touch::Move) input.moveFinger(0, Vec2{t.x, 1300});
                if (t.what == Touch::Lift) input.releaseFinger(0);
                if (t.what == Touch::Press) input.pressFinger(0, Vec2{t.x, 1300});
            }
            const auto start = std::chrono::steady_clock::now();
            scene.step(kDt);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            totalUs += us;
            worstUs = std::max(worstUs, us);
        }
        allocs += testing::allocationCount() - allocsBefore;
        frames += kRunFrames;
        state.PauseTiming();
        if (TrainManager::instance) {
            delivered = TrainManager::instance->thisLevelThings;
            total = TrainManager::instance->totalThings;
        }
        scene.service<Input>().releaseFinger(0);
        state.ResumeTiming();
    }
    state.counters["us/frame"] = totalUs / static_cast<double>(frames);
    state.counters["worst_us"] = worstUs;
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["delivered"] = delivered;
    state.counters["total"] = total;
    state.SetLabel(scene.sceneName());
}

BENCHMARK(BM_LevelLoad)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FirstLevelLoad)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LevelRun)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace railhop
