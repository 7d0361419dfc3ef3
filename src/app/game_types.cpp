/*
 * Hands one ComponentTypes registry to seven folder-level functions in turn; a new folder of
 * components needs its own include and call here to be registered along with them.
 */
#include "app/game_types.h"

#include "analytics/register_types.h"
#include "autoplay/register_types.h"
#include "flow/register_types.h"
#include "hazards/register_types.h"
#include "presentation/register_types.h"
#include "stations/register_types.h"
#include "train/register_types.h"

namespace railhop {

void registerGameTypes(ComponentTypes& types) {
    registerFlowTypes(types);
    registerTrainTypes(types);
    registerStationsTypes(types);
    registerHazardsTypes(types);
    registerPresentationTypes(types);
    registerAnalyticsTypes(types);
    registerAutoplayTypes(types);
}

}  // namespace railhop
