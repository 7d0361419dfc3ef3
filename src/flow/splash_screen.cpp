#include "flow/splash_screen.h"

#include "flow/progress_keys.h"
#include "platform/core/scene.h"
#include "platform/prefs/pref_store.h"

namespace railhop {

splashScreen* splashScreen::instance = nullptr;

void splashScreen::awake() {
    if (!instance) instance = this;
}

void splashScreen::onDestroy() {
    if (instance == this) instance = nullptr;
}

void splashScreen::describe(TypeBuilder<splashScreen>& t) { t.field("onLevel", &splashScreen::onLevel); }

int runningLevelNumber(Scene& scene) {
    if (splashScreen::instance) return splashScreen::instance->onLevel;
    if (auto* prefs = scene.findService<PrefStore>()) return readSavedInt(*prefs, keys::onLevel);
    return 1;
}

}  // namespace railhop
