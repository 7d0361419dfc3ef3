#pragma once
// Registers the components of src/analytics with the run's component types.
#include "platform/core/describe.h"

namespace railhop {

/// Adds every component type of src/analytics (and its scene rules) to `types`.
void registerAnalyticsTypes(ComponentTypes& types);

}  // namespace railhop
