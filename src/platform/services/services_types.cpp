/*
 * Makes Outline available to scene files under the type name "Outline".
 */
#include "platform/services/services_types.h"

#include "platform/core/types.h"
#include "platform/services/outline.h"

namespace railhop {

void registerServiceTypes(ComponentTypes& types) { types.add<Outline>("Outline"); }

}  // namespace railhop
