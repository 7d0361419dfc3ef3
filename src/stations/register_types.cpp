/*
 * Enters the station components in the type registry under the names scene data use, and attaches
 * the checks that judge their scene entries. A component left out here cannot be found by its
 * name.
 */
#include "stations/register_types.h"

#include "platform/core/types.h"
#include "stations/boarding_collider.h"
#include "stations/drop_point.h"
#include "stations/end_positions.h"
#include "stations/goods.h"
#include "stations/level_rules.h"
#include "stations/my_passengers.h"
#include "stations/my_wagon.h"
#include "stations/pick_up_point.h"
#include "stations/pin_anim.h"
#include "stations/platform_manager.h"
#include "stations/sit_manager.h"
#include "stations/train_manager.h"

namespace railhop {

void registerStationsTypes(ComponentTypes& types) {
    // Boarding and the train's load.
    types.add<platformManager>("platformManager").checkEntry = [](const ComponentEntryCheck& check) {
        // The hook holds one function, so the lambda chains three checks. They run one after
        // another whatever the earlier ones report, so one pass can show several errors.
        platformManager::checkSceneEntry(check);
        checkPlatformStops(check);
        checkPlaceRegistry(check);
    };
    types.add<TrainManager>("TrainManager").checkEntry = &checkLevelLoad;
    // Seats and wagons.
    types.add<SitManager>("SitManager").checkEntry = &checkCoachList;
    // Registered without a check of its own, as are the other types added with no checkEntry.
    types.add<myWagon>("myWagon");
    types.add<BoardingCollider>("BoardingCollider").checkEntry = &BoardingCollider::checkSceneEntry;
    // Passengers and goods.
    types.add<myPassengers>("myPassengers");
    types.add<Goods>("Goods");
    // Markers and the end platform.
    types.add<pinAnim>("pinAnim");
    types.add<dropPoint>("dropPoint");
    types.add<EndPositions>("EndPositions").checkEntry = &checkEndPlaces;
    // Has no fields to describe; the name alone makes it usable in scenes.
    types.add<pickUpPoint>("pickUpPoint");
}

}  // namespace railhop
