#pragma once
// Registers the components of src/presentation with the run's component types.
#include "platform/core/describe.h"

namespace railhop {

/// Adds every component type of src/presentation (and its scene rules) to `types`.
void registerPresentationTypes(ComponentTypes& types);

}  // namespace railhop
