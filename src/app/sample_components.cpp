/*
 * Sample components that show timers, a routine, saved progress and triggers at work by writing
 * lines to the scene's log. Their start, awake and trigger methods do the work, the describe
 * functions tie field names to members, and registerSampleTypes adds each type under its name.
 */
#include "app/sample_components.h"

#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/prefs/pref_store.h"

namespace railhop {

void SampleTicker::start() {
    // ticks goes up before it is written, so the first line is "tick 1".
    invokeRepeating("tick", delay, period, [this] { scene().log().write("tick " + std::to_string(++ticks)); });
}

void SampleTicker::describe(TypeBuilder<SampleTicker>& t) {
    t.field("delay", &SampleTicker::delay);
    t.field("period", &SampleTicker::period);
}

void SampleSpawner::start() {
    startRoutine(spawnAll());
}

Routine SampleSpawner::spawnAll() {
    for (int i = 0; i < count; ++i) {
        // The wait comes first, so with the defaults copies appear 1, 2 and 3 seconds after the
        // start, standing 2, 4 and 6 units along x from the spawner.
        co_await WaitSeconds{interval};
        // Tested after every wait, because the reference may have become empty while the routine
        // slept.
        if (!spark) co_return;
        const Vec3 at = transform().position() + offset * static_cast<float>(i + 1);
        GameObject& copy = scene().instantiate(*spark, at, Quat(1, 0, 0, 0));
        copy.setName(spark->name() + " " + std::to_string(i + 1));
        scene().log().write("spawned " + copy.name());
        // The delayed destroy does not hold up the loop: with lifetime 1.5 and interval 1,
        // neighbouring copies overlap for half a second.
        scene().destroy(copy, lifetime);
    }
}

void SampleSpawner::describe(TypeBuilder<SampleSpawner>& t) {
    t.field("spark", &SampleSpawner::spark);
    t.field("count", &SampleSpawner::count);
    t.field("interval", &SampleSpawner::interval);
    t.field("lifetime", &SampleSpawner::lifetime);
    t.field("offset", &SampleSpawner::offset);
}

void SampleSpark::start() {
    // The cast drops the fraction toward zero, so 2.9 is logged as 2.
    scene().log().write(label + " up at x=" + std::to_string(static_cast<int>(transform().position().x)));
}

void SampleSpark::onDestroy() {
    scene().log().write(label + " gone");
}

void SampleSpark::describe(TypeBuilder<SampleSpark>& t) {
    t.field("label", &SampleSpark::label);
}

void SampleRunCounter::awake() {
    // The run is counted here and not in the delayed report, so it counts even if the run ends
    // before delay is over. Without a store runs_ stays 0 and the line reads "sample run 0".
    if (auto* prefs = scene().findService<PrefStore>()) {
        runs_ = prefs->getInt(key, 0) + 1;
        prefs->setInt(key, runs_);
    }
    invoke("report", delay, [this] { scene().log().write("sample run " + std::to_string(runs_)); });
}

void SampleRunCounter::describe(TypeBuilder<SampleRunCounter>& t) {
    t.field("key", &SampleRunCounter::key);
    t.field("delay", &SampleRunCounter::delay);
}

void SampleAnnouncer::say(const std::string& text) {
    scene().log().write(text);
}

void SampleAnnouncer::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag(watchTag)) scene().log().write(other.gameObject().name() + " entered " + gameObject().name());
}

void SampleAnnouncer::describe(TypeBuilder<SampleAnnouncer>& t) {
    t.field("watchTag", &SampleAnnouncer::watchTag);
    t.op("say", &SampleAnnouncer::say);
}

void registerSampleTypes(ComponentTypes& types) {
    types.add<SampleAnnouncer>("SampleAnnouncer");
    types.add<SampleTicker>("SampleTicker");
    types.add<SampleSpawner>("SampleSpawner");
    types.add<SampleSpark>("SampleSpark");
    types.add<SampleRunCounter>("SampleRunCounter");
}

}  // namespace railhop
