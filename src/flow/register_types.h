#pragma once
// Registers the components of src/flow with the run's component types.
#include "platform/core/describe.h"

namespace railhop {

/// Adds every component type of src/flow (and its scene rules) to `types`.
void registerFlowTypes(ComponentTypes& types);

}  // namespace railhop
