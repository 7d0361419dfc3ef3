/*
 * Passes the zone's `switchIn` state to the smoke object of a tagged road car; the car component
 * is searched from the collider's object up through its parents.
 */
#include "hazards/switch_smoke.h"

#include "hazards/car_obstacle.h"
#include "platform/core/game_object.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"

namespace railhop {

void switchSmoke::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("NPCCar")) return;
    carObstacle* car = other.gameObject().getComponentInParent<carObstacle>();
    if (car && car->smoke) car->smoke->setActive(switchIn);
}

void switchSmoke::describe(TypeBuilder<switchSmoke>& t) { t.field("switchIn", &switchSmoke::switchIn); }

}  // namespace railhop
