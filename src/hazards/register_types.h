#pragma once
// Registers the components of src/hazards with the run's component types.
#include "platform/core/types.h"

namespace railhop {

/// Adds every component type of src/hazards (and its scene rules) to `types`.
void registerHazardsTypes(ComponentTypes& types);

}  // namespace railhop
