#include "hazards/shield_power.h"

#include "platform/physics/collider.h"

namespace railhop {

void shieldPower::resetThis() {}
void shieldPower::onTriggerEnter(Collider&) {}

void shieldPower::describe(TypeBuilder<shieldPower>& t) {
    t.field("trigger", &shieldPower::trigger);
    t.field("Effect", &shieldPower::Effect);
    t.field("EffectSpawn", &shieldPower::EffectSpawn);
    t.op("resetThis", &shieldPower::resetThis);
}

}  // namespace railhop
