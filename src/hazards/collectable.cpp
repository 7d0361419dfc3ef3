/*
 * Records a pickup's local pose and parent in start and restores them in ResetCollectable, so a
 * reset is meaningful only after start has run. `thisCollectable` selects which of the three
 * pickup references is consulted, both when taken() reads the latch and when the reset clears it.
 */
#include "hazards/collectable.h"

#include "hazards/fuel_power.h"
#include "hazards/pick_up_money.h"
#include "hazards/shield_power.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"

namespace railhop {

void collectable::start() {
    pos = transform().localPosition();
    rot = transform().localRotation();
    scale = transform().localScale();
    parent = transform().parent();
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "pickups", [this](nlohmann::ordered_json& s) {
            // Indexed by the enum's number, so the order must follow `coll`: Shield is 2 and reads
            // the third name.
            static constexpr const char* kKinds[] = {"fuelCan", "Money", "Shield"};
            s[scene().pathOf(gameObject())] = {{"kind", kKinds[static_cast<int>(thisCollectable)]}, {"taken", taken()}};
        });
}

// An unset reference counts as not taken.
bool collectable::taken() const {
    switch (thisCollectable) {
        case coll::Shield: return shieldPower && shieldPower->trigger;
        case coll::Money: return pickUpMoney && pickUpMoney->trigger;
        case coll::fuelCan: return fuelPower && fuelPower->trigger;
    }
    // Reached only when the stored value is none of the three enumerators.
    return false;
}

void collectable::ResetCollectable() {
    Transform& t = transform();
    // The saved pose is relative to the captured parent, so the parent goes back too: under an
    // unrotated, unscaled parent at x = 10, a saved local x of 2 lands at world x = 12.
    t.setParent(parent.get(), false);
    t.setLocalPosition(pos);
    t.setLocalRotation(rot);
    t.setLocalScale(scale);
    gameObject().setActive(true);
    switch (thisCollectable) {
        case coll::Shield:
            if (shieldPower) shieldPower->trigger = false;
            break;
        case coll::Money:
            if (pickUpMoney) pickUpMoney->resetThis();
            break;
        case coll::fuelCan:
            if (fuelPower) fuelPower->resetThis();
            break;
    }
}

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
