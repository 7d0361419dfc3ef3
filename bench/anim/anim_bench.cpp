// Per-frame cost of animation controllers: a full train of passengers leaning with
// their wagons (one float write each) and advancing, some of them mid-fade.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/scene.h"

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

}  // namespace
}  // namespace railhop
