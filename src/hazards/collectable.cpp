#include "hazards/collectable.h"

#include "hazards/fuel_power.h"
#include "hazards/pick_up_money.h"
#include "hazards/shield_power.h"
#include "platform/physics/collider.h"

namespace railhop {

void collectable::ResetCollectable() {}
void collectable::start() {}

void collectable::describe(TypeBuilder<collectable>& t) {
    t.field("thisCollectable", &collectable::thisCollectable);
    t.field("fuelPower", &collectable::fuelPower);
    t.field("shieldPower", &collectable::shieldPower);
    t.field("pickUpMoney", &collectable::pickUpMoney);
    t.field("pos", &collectable::pos);
    t.field("rot", &collectable::rot);
    t.field("scale", &collectable::scale);
    t.field("parent", &collectable::parent);
    t.op("ResetCollectable", &collectable::ResetCollectable);
}

}  // namespace railhop
