/*
 * Reports level start, completion and failure as progression events, all sent through one helper
 * that names the level. The service is looked up for each event, and nothing is sent when the
 * scene has none.
 */
#include "analytics/game_analytics_controller.h"

#include <string>

#include "analytics/level_text.h"
#include "analytics/surviving_instance.h"
#include "platform/core/scene.h"
#include "platform/services/analytics.h"

namespace railhop {

GameAnalyticsController* GameAnalyticsController::Instance = nullptr;

namespace {
// The number is joined to the word without a space, so level 7 is reported as Level7 for all three
// statuses.
void sendProgression(Scene& scene, ProgressionStatus status) {
    if (auto* analytics = scene.findService<Analytics>())
        analytics->progression().addProgressionEvent(status, "Level" + levelText(scene));
}
}  // namespace

void GameAnalyticsController::awake() {
    keepSingleSurvivor(Instance, *this);
    // Every creation initialises the library, a destroyed duplicate's included.
    if (auto* analytics = scene().findService<Analytics>()) analytics->progression().initialize();
}

void GameAnalyticsController::onDestroy() {
    // The comparison keeps a duplicate's destruction from unregistering the survivor, which would
    // let the next copy take its place.
    if (Instance == this) Instance = nullptr;
}

void GameAnalyticsController::OnLevelStart() {
    scene().log().write("Progression: level start " + levelText(scene()));
    sendProgression(scene(), ProgressionStatus::Start);
}

void GameAnalyticsController::OnLevelComplete() { sendProgression(scene(), ProgressionStatus::Complete); }

void GameAnalyticsController::OnLevelFail() { sendProgression(scene(), ProgressionStatus::Fail); }


}  // namespace railhop
