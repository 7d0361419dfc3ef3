/*
 * Ties each hazard class to the name that scene data uses for it, and gives some of them a check
 * of their scene entry. The two parts are independent: a type without a check is registered just
 * the same.
 */
#include "hazards/register_types.h"

#include "hazards/arrow.h"
#include "hazards/break_jarst.h"
#include "hazards/break_obs.h"
#include "hazards/car_obstacle.h"
#include "hazards/collectable.h"
#include "hazards/fuel_power.h"
#include "hazards/get_location.h"
#include "hazards/health_system.h"
#include "hazards/jarst_slagboun.h"
#include "hazards/new_obstacle_detection.h"
#include "hazards/npc_detect.h"
#include "hazards/npc_train.h"
#include "hazards/obstacle.h"
#include "hazards/obstacle_detection.h"
#include "hazards/pick_up_money.h"
#include "hazards/reset_obstacle.h"
#include "hazards/shield_power.h"
#include "hazards/switch_smoke.h"
#include "hazards/triggers.h"
#include "hazards/wall_center.h"
#include "hazards/wall_side.h"
#include "platform/core/types.h"

namespace railhop {

// The strings are what scene data refers to, so they must match it exactly, capitals included:
// "FuelPower" but "shieldPower". Renaming a class leaves its string as it is.
void registerHazardsTypes(ComponentTypes& types) {
    // Obstacles and crashes.
    types.add<obstacleDetection>("obstacleDetection");
    // add returns the type's entry, and checkEntry is set on it in the same statement. For this
    // type the check demands the carObstacle reference.
    types.add<npcDetect>("npcDetect").checkEntry = &npcDetect::checkSceneEntry;
    types.add<carObstacle>("carObstacle").checkEntry = &carObstacle::checkSceneEntry;
    types.add<obstacle>("obstacle").checkEntry = &obstacle::checkSceneEntry;
    types.add<NPCTrain>("NPCTrain").checkEntry = &NPCTrain::checkSceneEntry;
    types.add<healthSystem>("healthSystem");
    // Registered although it does nothing, so that level data carrying this name still finds a
    // type.
    types.add<newObstacleDetection>("newObstacleDetection");
    // Breakable walls and crossings.
    types.add<wallCenter>("wallCenter").checkEntry = &wallCenter::checkSceneEntry;
    types.add<wallSide>("wallSide").checkEntry = &wallSide::checkSceneEntry;
    types.add<BreakJarst>("BreakJarst").checkEntry = &BreakJarst::checkSceneEntry;
    types.add<jarst_slagboun>("jarst_slagboun").checkEntry = &jarst_slagboun::checkSceneEntry;
    types.add<getLocation>("getLocation");
    types.add<resetObstacle>("resetObstacle");
    types.add<breakObs>("breakObs");
    // Pickups and track triggers.
    types.add<collectable>("collectable");
    types.add<FuelPower>("FuelPower");
    types.add<shieldPower>("shieldPower");
    types.add<pickUpMoney>("pickUpMoney");
    types.add<arrow>("arrow");
    types.add<switchSmoke>("switchSmoke");
    types.add<Triggers>("Triggers").checkEntry = &Triggers::checkSceneEntry;
}

}  // namespace railhop
