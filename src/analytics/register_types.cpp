/*
 * Adds the analytics controllers to the given type table. The names are string literals, so
 * renaming a class leaves its registered name unchanged.
 */
#include "analytics/register_types.h"

#include "analytics/apps_flyer_controller.h"
#include "analytics/facebook_controller.h"
#include "analytics/game_analytics_controller.h"
#include "platform/core/types.h"

namespace railhop {

void registerAnalyticsTypes(ComponentTypes& types) {
    types.add<AppsFlyerController>("AppsFlyerController");
    types.add<GameAnalyticsController>("GameAnalyticsController");
    types.add<FacebookController>("FacebookController");
}

}  // namespace railhop
