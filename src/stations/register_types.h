#pragma once
// Registers the components of src/stations with the run's component types.
#include "platform/core/describe.h"

namespace railhop {

/// Adds every component type of src/stations (and its scene rules) to `types`.
void registerStationsTypes(ComponentTypes& types);

}  // namespace railhop
