// Frame overhead of the engine core: 1,000 objects with 3 components each, half of them
// with a pending delayed call or a routine waiting on game time.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

struct Spinner : Component {
    float angle = 0;
    void update() override { angle += static_cast<float>(scene().time().deltaTime()); }
};
struct Idle : Component {};
struct Waiter : Component {
    int woke = 0;
    bool useRoutine = false;
    Routine wait() {
        for (;;) {
            co_await WaitSeconds{3600};
            ++woke;
        }
    }
    void start() override {
        if (useRoutine)
            startRoutine(wait());
        else
            invoke("later", 3600, [this] { ++woke; });
    }
};

void buildScene(Scene& scene) {
    for (int i = 0; i < 1000; ++i) {
        auto& o = scene.createObject("object");
        o.addComponent<Spinner>();
        o.addComponent<Idle>();
        auto& w = o.addComponent<Waiter>();
        if (i % 2 == 0) w.setEnabled(false);  // half wait on nothing
        w.useRoutine = i % 4 == 1;
    }
    scene.runPendingStarts();
}

void CoreFrame(benchmark::State& state) {
    ComponentTypes types;
    Scene scene(types);
    buildScene(scene);
    for (int i = 0; i < 10; ++i) scene.step(1.0 / 60.0);
    const auto before = testing::allocationCount();
    long long frames = 0;
    for (auto _ : state) {
        scene.step(1.0 / 60.0);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(testing::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
    state.counters["pending_calls"] = static_cast<double>(scene.timers().pendingCount());
    state.counters["routines"] = static_cast<double>(scene.routines().runningCount());
}
BENCHMARK(CoreFrame)->Unit(benchmark::kMicrosecond);

// What the renderer and the window runner do every frame: list the components of one type
// (100 of them) among 3,000 registered components.
struct Drawn : Component {};
struct Other : Component {};

void FindComponentsOfOneType(benchmark::State& state) {
    ComponentTypes types;
    types.add<Spinner>("Spinner");
    types.add<Drawn>("Drawn");
    types.add<Other>("Other");
    Scene scene(types);
    for (int i = 0; i < 1000; ++i) {
        auto& o = scene.createObject("object");
        o.addComponent<Spinner>();
        o.addComponent<Other>();
        if (i % 10 == 0)
            o.addComponent<Drawn>();
        else
            o.addComponent<Other>();
    }
    std::vector<Drawn*> found;
    found.reserve(100);
    for (auto _ : state) {
        found.clear();
        scene.findComponents(found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(FindComponentsOfOneType)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace railhop
