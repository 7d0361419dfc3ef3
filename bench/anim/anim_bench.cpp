// Per-frame cost of animation controllers: a full train of passengers leaning with
// their wagons (one float write each) and advancing, some of them mid-fade; then the same
// with the passengers' clips posing their limbs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "passenger_rig.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip.h"
#include "platform/anim/clip_library.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

void BM_PassengerControllersFrame(benchmark::State& state) {
    ComponentTypes types;
    registerAnimTypes(types);
    Scene scene(types);
    const int count = static_cast<int>(state.range(0));
    std::vector<Animator*> passengers;
    for (int i = 0; i < count; ++i) {
        auto& a = scene.createObject("passenger").addComponent<Animator>();
        for (const char* name : {"walk", "Floating", "Sitting Idle", "Idle", "sitToJump", "Win", "Angry", "Wave"})
            a.addState(name, 1.0f);
        a.floats = {"bendSit", "SitFloat", "angryFloat"};
        passengers.push_back(&a);
    }
    scene.runPendingStarts();
    int frame = 0;
    for (auto _ : state) {
        const float lean = static_cast<float>(frame % 30) * 0.01f;
        for (std::size_t i = 0; i < passengers.size(); ++i) {
            passengers[i]->setFloat("bendSit", i < 2 ? -lean : lean);
            if ((frame + static_cast<int>(i)) % 90 == 0) passengers[i]->crossFade("Sitting Idle", 0.1f);
        }
        scene.step(1.0 / 60.0);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PassengerControllersFrame)->Arg(40)->Arg(200);

// Seated passengers (two variants, the lean added) posing eight objects each from
// assets/animations/passenger.json, a few of them fading to another state every frame.
void BM_PassengersPosedFromClips(benchmark::State& state) {
    ComponentTypes types;
    registerAnimTypes(types);
    Scene scene(types);
    scene.addService(std::make_unique<ClipLibrary>(std::string(RAILHOP_SOURCE_DIR) + "/assets/animations"));
    const int count = static_cast<int>(state.range(0));
    std::vector<Animator*> passengers;
    for (int i = 0; i < count; ++i) {
        Animator& a = addPassengerRig(scene);
        a.setFloat("SitFloat", static_cast<float>(i % 2));
        a.defaultState = "Sitting Idle";
        passengers.push_back(&a);
    }
    scene.runPendingStarts();
    int frame = 0;
    for (auto _ : state) {
        const float lean = static_cast<float>(frame % 30) * 0.3f;
        for (std::size_t i = 0; i < passengers.size(); ++i) {
            passengers[i]->setFloat("bendSit", i < 2 ? -lean : lean);
            if ((frame + static_cast<int>(i)) % 90 == 0)
                passengers[i]->crossFade(frame % 180 < 90 ? "Win" : "Sitting Idle", 0.1f);
        }
        scene.step(1.0 / 60.0);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PassengersPosedFromClips)->Arg(40)->Arg(200);

// Reading a clip set of N clips of two tracks each: linear in N (about 3 us a clip from
// 10,000 to 40,000 clips, release build; repeats are found by name sets, not by searching).
void BM_ReadClipSet(benchmark::State& state) {
    Json root = {{"clips", Json::array()}};
    for (int i = 0; i < state.range(0); ++i) {
        Json tracks = Json::array();
        for (const char* path : {"Hips", "Hips/Arm"})
            tracks.push_back({{"path", path}, {"rotation", {{0, 0, 0, 0}, {1, 0, 90, 0}}}});
        root["clips"].push_back({{"name", "clip" + std::to_string(i)}, {"length", 1}, {"tracks", tracks}});
    }
    for (auto _ : state) {
        std::vector<std::string> errors;
        benchmark::DoNotOptimize(parseClipSet(root, "bench.json", errors).clips.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadClipSet)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace railhop
