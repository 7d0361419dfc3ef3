#include "stations/register_types.h"

namespace railhop {

void registerStationsTypes(ComponentTypes& /*types*/) {}

}  // namespace railhop
