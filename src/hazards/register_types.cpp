#include "hazards/register_types.h"

namespace railhop {

void registerHazardsTypes(ComponentTypes& /*types*/) {}

}  // namespace railhop
