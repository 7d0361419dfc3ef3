#include "hazards/npc_detect.h"

#include "hazards/car_obstacle.h"

namespace railhop {

void npcDetect::update() {}

void npcDetect::describe(TypeBuilder<npcDetect>& t) {
    t.field("carObstacle", &npcDetect::carObstacle);
    t.field("objectMask", &npcDetect::objectMask);
    t.field("detectionRange", &npcDetect::detectionRange);
}

}  // namespace railhop
