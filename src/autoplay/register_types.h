#pragma once
// Registers the components of src/autoplay with the run's component types.
#include "platform/core/describe.h"

namespace railhop {

/// Adds RouteHint (and its scene rule) to `types`.
void registerAutoplayTypes(ComponentTypes& types);

}  // namespace railhop
