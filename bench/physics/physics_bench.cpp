// Cost of one fixed physics step in a level-sized world, and heap allocations per step
// once the level is running (counted by a replacement of the global operator new).
//
// The world: 150 static colliders (a ground and scenery beside the track), 40 trigger
// volumes on the track, 60 kinematic bodies driven along the track every step (the first
// as a swept move, as the engine is), and 50 dynamic crates that have settled beside it.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "platform/core/types.h"

#include <optional>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"


namespace railhop {
namespace {

constexpr float kTrackLength = 300.0f;

struct EventCounter : Component {
    long* events = nullptr;
    void onTriggerEnter(Collider&) override { ++*events; }
    void onTriggerStay(Collider&) override { ++*events; }
    void onCollisionEnter(const Collision&) override { ++*events; }
};

struct Level {
    ComponentTypes types;
    Scene scene{types};
    PhysicsWorld* physics = nullptr;
    std::vector<GameObject*> movers;
    long events = 0;

    Level() {
        registerPhysicsTypes(types);
        physics = &scene.addService(std::make_unique<PhysicsWorld>());
        GameObject& ground = scene.createObject("ground");
        ground.transform().setPosition({0, -0.5f, kTrackLength / 2});
        ground.addComponent<BoxCollider>().size = {40, 1, kTrackLength + 20};
        for (int i = 0; i < 149; ++i) {  // scenery beside the track
            GameObject& o = scene.createObject("scenery");
            const float side = i % 2 ? 1.0f : -1.0f;
            o.transform().setPosition({side * (8.0f + static_cast<float>(i % 5)), 1.0f, 2.0f * static_cast<float>(i)});
            o.addComponent<BoxCollider>().size = {2, 2, 1.5f};
        }
        for (int i = 0; i < 40; ++i) {  // pickups, gates, station stops on the track
            GameObject& o = scene.createObject("trigger");
            o.transform().setPosition({0, 1, 7.5f * static_cast<float>(i) + 3.0f});
            auto& box = o.addComponent<BoxCollider>();
            box.size = {2, 2, 1};
            box.isTrigger = true;
            o.addComponent<EventCounter>().events = &events;
        }
        for (int i = 0; i < 60; ++i) {  // trains and cars, driven along the track
            GameObject& o = scene.createObject(i == 0 ? "engine" : "wagon");
            o.setTag(i == 0 ? "Engine" : "Untagged");
            o.transform().setPosition({0, 1, 5.0f * static_cast<float>(i)});
            o.addComponent<BoxCollider>().size = {1.6f, 1.6f, 3.0f};
            o.addComponent<Rigidbody>().isKinematic = true;
            movers.push_back(&o);
        }
        for (int i = 0; i < 50; ++i) {  // crates that settle beside the track
            GameObject& o = scene.createObject("crate");
            const float side = i % 2 ? 1.0f : -1.0f;
            o.transform().setPosition({side * 4.0f, 0.5f, 6.0f * static_cast<float>(i)});
            o.addComponent<BoxCollider>();
            o.addComponent<Rigidbody>();
            o.addComponent<EventCounter>().events = &events;
        }
        scene.runPendingStarts();
    }

    void drive() {
        bool wrapped = false;
        for (GameObject* o : movers) {
            Vec3 p = o->transform().position();
            p.z += 0.3f;  // 15 units per second
            if (p.z > kTrackLength) {
                p.z -= kTrackLength;
                wrapped = o == movers.front();
            }
            o->transform().setPosition(p);
        }
        // The engine's moves are swept, except the jump back to the start of the track.
        if (!wrapped) physics->markSweptMove(*movers.front());
    }

    void step() {
        drive();
        physics->step();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 400; ++i) level.step();  // crates settle, buffers reach their size
    const long eventsBefore = level.events;
    const auto allocationsBefore = railhop::testing::allocationCount();
    for (auto _ : state) level.step();
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(railhop::testing::allocationCount() - allocationsBefore) / steps;
    state.counters["events_per_step"] = static_cast<double>(level.events - eventsBefore) / steps;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The same world in its first second, while the crates are still falling and settling.
void BM_PhysicsStepWhileCratesFall(benchmark::State& state) {
    std::optional<Level> level;
    int steps = 0;
    for (auto _ : state) {
        if (steps % 50 == 0) {
            state.PauseTiming();
            level.emplace();
            state.ResumeTiming();
        }
        level->step();
        ++steps;
    }
}
BENCHMARK(BM_PhysicsStepWhileCratesFall)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace railhop
