#include "stations/pick_up_point.h"

namespace railhop {

void pickUpPoint::describe(TypeBuilder<pickUpPoint>& /*t*/) {}

}  // namespace railhop
