/*
 * Makes three component types known under their scene names; two of them also get a static check
 * of their scene entries, while splashScreen has none.
 */
#include "flow/register_types.h"

#include "flow/game_manager.h"
#include "flow/splash_screen.h"
#include "flow/upgrade_system.h"
#include "platform/core/types.h"

namespace railhop {

void registerFlowTypes(ComponentTypes& types) {
    types.add<gameManager>("gameManager").checkEntry = &gameManager::checkSceneEntry;
    types.add<UpgradeSystem>("UpgradeSystem").checkEntry = &UpgradeSystem::checkSceneEntry;
    types.add<splashScreen>("splashScreen");
}

}  // namespace railhop
