/*
 * Chooses the level scene to open and keeps the running level number alive while scenes come and
 * go. The registered loader settles the number at start, turns it into a build index and hands
 * that to a routine that waits before loading. Other code reaches the number through the static
 * instance, with the saved value as fallback.
 */
#include "flow/splash_screen.h"

#include "flow/progress_keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/prefs/pref_store.h"

namespace railhop {

splashScreen* splashScreen::instance = nullptr;

void splashScreen::awake() {
    if (!instance) {
        instance = this;
        scene().keepAcrossLoads(gameObject());
    } else if (instance != this) {
        scene().destroy(gameObject());
    }
}

void splashScreen::start() {
    // A duplicate may still be started before its destruction takes effect; it must not load a
    // second scene.
    if (instance != this) return;
    if (levelOfLaunch_ > 0)
        onLevel = levelOfLaunch_;
    else if (auto* prefs = scene().findService<PrefStore>())
        onLevel = readSavedInt(*prefs, keys::onLevel);
    // A saved level below 1 (a store edited by hand) would load this scene again, for ever.
    if (onLevel < 1) {
        scene().log().write("Saved level " + std::to_string(onLevel) + " is below 1: playing level 1");
        onLevel = 1;
    }
    // Chosen once and passed along, since a second call could draw a different random scene.
    const int index = chooseScene();
    scene().log().write("Loading scene " + std::to_string(index) + " for level " + std::to_string(onLevel));
    startRoutine(loadAfterWait(index));
}

int splashScreen::chooseScene() {
    if (forTest) return TestLevel;
    // Level 5 opens scene 5; level 8 falls through to a random scene while onLevel stays 8 for
    // labels and reports.
    if (onLevel <= kLastLevelScene) return onLevel;
    // The upper bound is exclusive, hence the + 1 that lets scene 5 be drawn.
    return scene().random().range(kFirstLevelScene, kLastLevelScene + 1);
}

Routine splashScreen::loadAfterWait(int buildIndex) {
    co_await WaitSeconds{scene().random().range(1.5f, 2.0f)};
    scene().loadScene(buildIndex);
}

void splashScreen::onDestroy() {
    // Only the registered loader clears the pointer; a destroyed duplicate must leave it alone.
    if (instance == this) instance = nullptr;
}

void splashScreen::describe(TypeBuilder<splashScreen>& t) {
    t.field("onLevel", &splashScreen::onLevel);
    t.field("forTest", &splashScreen::forTest);
    t.field("TestLevel", &splashScreen::TestLevel);
}

int runningLevelNumber(Scene& scene) {
    if (splashScreen::instance) return splashScreen::instance->onLevel;
    if (auto* prefs = scene.findService<PrefStore>()) return readSavedInt(*prefs, keys::onLevel);
    return 1;
}

bool startLoaderOnLevel(int level) {
    splashScreen* loader = splashScreen::instance;
    if (!loader) return false;
    // This only stores the number; start() reads it, so a call after start() has no effect on the
    // scene chosen.
    loader->playLevel(level);
    return true;
}

}  // namespace railhop
