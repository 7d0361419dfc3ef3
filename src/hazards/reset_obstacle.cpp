/*
 * Puts back a group of boxes by calling Resetting on each getLocation in the list; unset
 * references are skipped.
 */
#include "hazards/reset_obstacle.h"

#include "hazards/get_location.h"
#include "platform/core/types.h"

namespace railhop {

void resetObstacle::ResetObs() {
    for (const Ref<getLocation>& box : allBoxLocation)
        if (box) box->Resetting();
}

void resetObstacle::describe(TypeBuilder<resetObstacle>& t) {
    t.field("allBoxLocation", &resetObstacle::allBoxLocation);
    t.op("ResetObs", &resetObstacle::ResetObs);
}

}  // namespace railhop
