#include "hazards/car_obstacle.h"

#include "platform/physics/rigidbody.h"
#include "platform/spline/spline_follower.h"

namespace railhop {

void carObstacle::tTrue() {}
void carObstacle::BreakObs() {}
void carObstacle::switchSmoke(bool) {}
void carObstacle::start() {}
void carObstacle::onTriggerEnter(Collider&) {}
void carObstacle::addExplosiveForce(const Vec3&) {}

void carObstacle::describe(TypeBuilder<carObstacle>& t) {
    t.field("BreakObj", &carObstacle::BreakObj);
    t.field("spline", &carObstacle::spline);
    t.field("accident", &carObstacle::accident);
    t.field("smoke", &carObstacle::smoke);
    t.op("tTrue", &carObstacle::tTrue);
    t.op("BreakObs", &carObstacle::BreakObs);
    t.op("switchSmoke", &carObstacle::switchSmoke);
}

}  // namespace railhop
