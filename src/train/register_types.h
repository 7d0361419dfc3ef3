#pragma once
// Registers the components of src/train with the run's component types.
#include "platform/core/describe.h"

namespace railhop {

/// Adds every component type of src/train (and its scene rules) to `types`.
void registerTrainTypes(ComponentTypes& types);

}  // namespace railhop
