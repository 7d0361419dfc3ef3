/*
 * Routes game moments into the app-events client of the Analytics service. Waking and resuming
 * both go through activate(), while each level report writes a log line and then sends its event.
 * A report reads the level text once, so its log line and its event carry the same number. With no
 * Analytics service in the scene the log line still appears and nothing is sent.
 */
#include "analytics/facebook_controller.h"

#include <string>

#include "analytics/level_text.h"
#include "analytics/surviving_instance.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/services/analytics.h"

namespace railhop {

FacebookController* FacebookController::Instance = nullptr;

void FacebookController::awake() {
    keepSingleSurvivor(Instance, *this);
    activate();
}

void FacebookController::onApplicationPause(bool paused) {
    if (!paused) activate();
}

void FacebookController::onDestroy() {
    // Only the registered instance clears the pointer; without the comparison a dying duplicate
    // would unregister the survivor.
    if (Instance == this) Instance = nullptr;
}

// Reports at once when the library is initialised; otherwise the activation is handed to init() as
// its callback, so it waits for the library.
void FacebookController::activate() {
    Analytics* analytics = scene().findService<Analytics>();
    if (!analytics) return;
    AppEventsClient& events = analytics->appEvents();
    if (events.isInitialized()) {
        events.activateApp();
        return;
    }
    // The service outlives this component (a duplicate is gone before the library answers).
    events.init([analytics] { analytics->appEvents().activateApp(); });
}

void FacebookController::FbStartLevel() {
    const std::string level = levelText(scene());
    scene().log().write("App events: level start " + level);
    if (auto* analytics = scene().findService<Analytics>())
        analytics->appEvents().logAppEvent("Level Start", std::nullopt, {{"Level", level}});
}

void FacebookController::FbLevelComplete() {
    const std::string level = levelText(scene());
    scene().log().write("App events: level complete " + level);
    if (auto* analytics = scene().findService<Analytics>()) analytics->appEvents().logAppEvent("Level Complete " + level);
}

void FacebookController::FbLevelFail() {
    const std::string level = levelText(scene());
    scene().log().write("App events: level fail " + level);
    if (auto* analytics = scene().findService<Analytics>())
        analytics->appEvents().logAppEvent("Level Fail", std::nullopt, {{"Level", level}});
}

void FacebookController::describe(TypeBuilder<FacebookController>& t) {
    t.op("FbStartLevel", &FacebookController::FbStartLevel);
    t.op("FbLevelComplete", &FacebookController::FbLevelComplete);
    t.op("FbLevelFail", &FacebookController::FbLevelFail);
}

}  // namespace railhop
