/*
 * Registers RouteHint by name, together with the check its scene entries must pass.
 */
#include "autoplay/register_types.h"

#include "autoplay/route_hint.h"
#include "platform/core/types.h"

namespace railhop {

void registerAutoplayTypes(ComponentTypes& types) {
    types.add<RouteHint>("RouteHint").checkEntry = &RouteHint::checkSceneEntry;
}

}  // namespace railhop
