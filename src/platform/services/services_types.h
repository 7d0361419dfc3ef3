#pragma once
// Registers the device-service components with the scene files' type names.
#include "platform/core/describe.h"

namespace railhop {

/// Adds Outline.
void registerServiceTypes(ComponentTypes& types);

}  // namespace railhop
