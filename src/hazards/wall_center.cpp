#include "hazards/wall_center.h"

#include "hazards/reset_obstacle.h"
#include "platform/physics/rigidbody.h"

namespace railhop {

void wallCenter::BreakObs() {}
void wallCenter::triggerFalse() {}
void wallCenter::baackObs() {}
void wallCenter::start() {}
void wallCenter::onTriggerEnter(Collider&) {}

void wallCenter::describe(TypeBuilder<wallCenter>& t) {
    t.field("Blast", &wallCenter::Blast);
    t.field("BlastPoint", &wallCenter::BlastPoint);
    t.field("radius", &wallCenter::radius);
    t.field("power", &wallCenter::power);
    t.field("explosionPos", &wallCenter::explosionPos);
    t.field("BoxLayer", &wallCenter::BoxLayer);
    t.field("resetObstacle", &wallCenter::resetObstacle);
    t.op("BreakObs", &wallCenter::BreakObs);
    t.op("triggerFalse", &wallCenter::triggerFalse);
    t.op("baackObs", &wallCenter::baackObs);
}

}  // namespace railhop
