#include "hazards/obstacle.h"

#include "platform/physics/rigidbody.h"

namespace railhop {

void obstacle::tTrue() {}
void obstacle::BreakObs() {}
void obstacle::start() {}
void obstacle::onTriggerEnter(Collider&) {}

void obstacle::describe(TypeBuilder<obstacle>& t) {
    t.field("BreakObj", &obstacle::BreakObj);
    t.op("tTrue", &obstacle::tTrue);
    t.op("BreakObs", &obstacle::BreakObs);
}

}  // namespace railhop
