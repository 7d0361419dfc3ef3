/*
 * Sends the running level to the attribution client under an event whose single parameter repeats
 * the event's own name, so failing level 7 gives LevelFail with LevelFail = 7. The Analytics
 * service is looked up on each send, and in a scene without one the event is dropped.
 */
#include "analytics/apps_flyer_controller.h"

#include <string>

#include "analytics/level_text.h"
#include "analytics/surviving_instance.h"
#include "platform/core/scene.h"
#include "platform/services/analytics.h"

namespace railhop {

AppsFlyerController* AppsFlyerController::Instance = nullptr;

namespace {
// Sends `event` with the one value `event` = the running level.
void sendLevelEvent(Scene& scene, const std::string& event) {
    if (auto* analytics = scene.findService<Analytics>())
        analytics->attribution().sendEvent(event, {{event, levelText(scene)}});
}
}  // namespace

void AppsFlyerController::awake() {
    keepSingleSurvivor(Instance, *this);
}

void AppsFlyerController::onDestroy() {
    // A duplicate's destruction passes through here too, so without this test it would clear the
    // survivor's pointer.
    if (Instance == this) Instance = nullptr;
}

void AppsFlyerController::OnLevelStart() {
    scene().log().write("Attribution: level start " + levelText(scene()));
    sendLevelEvent(scene(), "LevelStart");
}

void AppsFlyerController::OnLevelComplete() { sendLevelEvent(scene(), "LevelComplete"); }

void AppsFlyerController::OnLevelFail() { sendLevelEvent(scene(), "LevelFail"); }


}  // namespace railhop
