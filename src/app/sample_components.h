#pragma once
// A few components for the sample scene, which shows the engine core at work before
// the game's levels exist: delayed calls, a repeating call, a routine, template copies
// destroyed after a delay, and a counter kept in the saved progress.
#include <string>

#include "platform/core/scene.h"

namespace railhop {

/// Logs "tick N" every `period` seconds, starting after `delay`.
struct SampleTicker : Component {
    double delay = 0.5;
    double period = 1.0;
    int ticks = 0;
    void start() override;
    static void describe(TypeBuilder<SampleTicker>& t);
};

/// A routine that copies `spark` every `interval` seconds, `count` times, at `offset` steps
/// along +X, and destroys each copy `lifetime` seconds later.
struct SampleSpawner : Component {
    Ref<GameObject> spark;
    int count = 3;
    double interval = 1.0;
    double lifetime = 1.5;
    Vec3 offset{2, 0, 0};
    void start() override;
    static void describe(TypeBuilder<SampleSpawner>& t);

private:
    Routine spawnAll();
};

/// The copied object: logs when it starts and when it is destroyed.
struct SampleSpark : Component {
    std::string label = "spark";
    void start() override;
    void onDestroy() override;
    static void describe(TypeBuilder<SampleSpark>& t);
};

/// Counts runs in the saved progress under `key` and says so after `delay` seconds.
struct SampleRunCounter : Component {
    std::string key = "sampleRuns";
    double delay = 2.0;
    void awake() override;
    static void describe(TypeBuilder<SampleRunCounter>& t);

private:
    int runs_ = 0;
};

/// Writes a line to the log when called from a scene event ("say"), and when a collider
/// tagged `watchTag` enters its object's trigger volume.
struct SampleAnnouncer : Component {
    std::string watchTag = "Engine";
    void say(const std::string& text);
    void onTriggerEnter(Collider& other) override;
    static void describe(TypeBuilder<SampleAnnouncer>& t);
};

void registerSampleTypes(ComponentTypes& types);

}  // namespace railhop
