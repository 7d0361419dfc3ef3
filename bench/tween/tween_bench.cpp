// Per-frame cost of the tween pass, and heap allocations counted by replacing the global
// operator new in this executable.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"

#include <memory>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"


namespace railhop {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kForever = 1e9;  // long enough that nothing ends while we measure

struct World {
    ComponentTypes types;
    Scene scene{types};
    TweenSystem& tweens = scene.addService(std::make_unique<TweenSystem>());
    std::vector<GameObject*> objects;
    std::vector<float> values;
};

// A mix like a busy level: moves, scales, Euler turns, punches, shakes, jumps and floats.
void startMix(World& w, int count) {
    w.values.assign(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        GameObject& o = w.scene.createObject("o");
        w.objects.push_back(&o);
        Transform& t = o.transform();
        switch (i % 7) {
            case 0: w.tweens.move(t, {1, 2, 3}, kForever); break;
            case 1: w.tweens.scale(t, {2, 2, 2}, kForever); break;
            case 2: w.tweens.localRotateEuler(t, {0, 250, 0}, kForever); break;
            case 3: w.tweens.punchScale(t, Vec3(0.3f), kForever, 10, 1); break;
            case 4: w.tweens.shakeRotation(t, kForever, Vec3(5.0f), 10, 90, true); break;
            case 5: w.tweens.jump(t, {4, 0, 4}, 2, 1, kForever); break;
            default: {
                float* v = &w.values[static_cast<std::size_t>(i)];
                w.tweens.floatTo(o.addComponent<Component>(), [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, kForever);
            }
        }
    }
}

void BM_AdvanceRunningTweens(benchmark::State& state) {
    World w;
    startMix(w, static_cast<int>(state.range(0)));
    w.tweens.advance(kFrame);  // warm
    const std::size_t before = railhop::testing::allocationCount();
    for (auto _ : state) w.tweens.advance(kFrame);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(railhop::testing::allocationCount() - before) / static_cast<double>(state.iterations()));
    state.counters["running"] = static_cast<double>(w.tweens.runningCount());
}
BENCHMARK(BM_AdvanceRunningTweens)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same through whole scene frames (clock, empty update loop, the tween pass).
void BM_SceneFrameWithTweens(benchmark::State& state) {
    World w;
    startMix(w, static_cast<int>(state.range(0)));
    w.scene.step(kFrame);
    const std::size_t before = railhop::testing::allocationCount();
    for (auto _ : state) w.scene.step(kFrame);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(railhop::testing::allocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SceneFrameWithTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Endless chains whose legs end every frame: each frame every chain finishes a leg and starts
// the next from the completion callback. Once warm this must not touch the heap.
struct Chain {
    TweenSystem* tweens;
    Transform* transform;
    int legs = 0;
    void next() {
        const float to = legs % 2 == 0 ? -1.0f : 0.0f;
        tweens->localMoveY(*transform, to, kFrame).onComplete([this] {
            ++legs;
            next();
        });
    }
};

// `count` running chains; the vector must outlive them (their callbacks point into it).
std::vector<Chain> startChains(World& w, std::size_t count) {
    std::vector<Chain> chains;
    chains.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        chains.push_back({&w.tweens, &w.scene.createObject("pin").transform()});
        chains.back().next();
    }
    return chains;
}

void BM_ChainLegs(benchmark::State& state) {
    World w;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<Chain> chains = startChains(w, count);
    for (int i = 0; i < 3; ++i) w.tweens.advance(kFrame);  // warm the pool
    const std::size_t before = railhop::testing::allocationCount();
    for (auto _ : state) w.tweens.advance(kFrame);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(railhop::testing::allocationCount() - before) / static_cast<double>(state.iterations()));
    state.counters["legs/frame"] = static_cast<double>(count);
}
BENCHMARK(BM_ChainLegs)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Complete-all on running chains: one leg each per call, no heap once warm.
void BM_CompleteAllChains(benchmark::State& state) {
    World w;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<Chain> chains = startChains(w, count);
    for (int i = 0; i < 3; ++i) {
        w.tweens.completeAll();
        w.tweens.advance(0);  // releases the finished legs
    }
    const std::size_t before = railhop::testing::allocationCount();
    for (auto _ : state) {
        w.tweens.completeAll();
        w.tweens.advance(0);
    }
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(railhop::testing::allocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CompleteAllChains)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace railhop
