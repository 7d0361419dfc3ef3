#include "hazards/pick_up_money.h"

#include "platform/physics/collider.h"

namespace railhop {

void pickUpMoney::resetThis() {}
void pickUpMoney::start() {}
void pickUpMoney::onTriggerEnter(Collider&) {}
Routine pickUpMoney::spin() { co_return; }
void pickUpMoney::startSpin() {}

void pickUpMoney::describe(TypeBuilder<pickUpMoney>& t) {
    t.field("trigger", &pickUpMoney::trigger);
    t.field("Effect", &pickUpMoney::Effect);
    t.field("rotateVector", &pickUpMoney::rotateVector);
    t.op("resetThis", &pickUpMoney::resetThis);
}

}  // namespace railhop
