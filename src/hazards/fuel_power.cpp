#include "hazards/fuel_power.h"

#include "platform/physics/collider.h"

namespace railhop {

void FuelPower::resetThis() {}
void FuelPower::onTriggerEnter(Collider&) {}

void FuelPower::describe(TypeBuilder<FuelPower>& t) {
    t.field("trigger", &FuelPower::trigger);
    t.field("Effect", &FuelPower::Effect);
    t.op("resetThis", &FuelPower::resetThis);
}

}  // namespace railhop
