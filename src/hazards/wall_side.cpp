#include "hazards/wall_side.h"

#include "hazards/reset_obstacle.h"

namespace railhop {

void wallSide::BreakObs(const Vec3&) {}
void wallSide::baackObs() {}
void wallSide::onTriggerEnter(Collider&) {}

void wallSide::describe(TypeBuilder<wallSide>& t) {
    t.field("BoxLayer", &wallSide::BoxLayer);
    t.field("Blast", &wallSide::Blast);
    t.field("radius", &wallSide::radius);
    t.field("power", &wallSide::power);
    t.field("explosionPos", &wallSide::explosionPos);
    t.field("resetObstacle", &wallSide::resetObstacle);
    t.op("baackObs", &wallSide::baackObs);
}

}  // namespace railhop
