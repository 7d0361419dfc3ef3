/*
 * Ties each train component class to a string name, and three of them also to a check of their
 * scene entries.
 */
#include "train/register_types.h"

#include "platform/core/types.h"
#include "train/check_junction.h"
#include "train/junction_switch.h"
#include "train/my_input.h"
#include "train/path_manager.h"
#include "train/speed_manager.h"
#include "train/tilt.h"
#include "train/train_engine.h"
#include "train/wagon.h"

namespace railhop {

void registerTrainTypes(ComponentTypes& types) {
    // The check is set on what add returns, so it belongs to the type just named; a plain add sets
    // none.
    types.add<TrainEngine>("TrainEngine").checkEntry = &TrainEngine::checkSceneEntry;
    types.add<Wagon>("Wagon");
    types.add<SpeedManager>("SpeedManager").checkEntry = &SpeedManager::checkSceneEntry;
    types.add<myInput>("myInput");
    types.add<Tilt>("Tilt");
    types.add<JunctionSwitch>("JunctionSwitch").checkEntry = &JunctionSwitch::checkSceneEntry;
    types.add<checkJunction>("checkJunction");
    types.add<pathManager>("pathManager");
}

}  // namespace railhop
