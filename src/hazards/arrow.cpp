/*
 * Hides the arrow on the first engine contact and latches `trigger`, so later contacts do nothing
 * until REsetThis clears the latch and activates the object again.
 */
#include "hazards/arrow.h"

#include "hazards/pickup_effects.h"
#include "platform/core/game_object.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"

namespace railhop {

void arrow::onTriggerEnter(Collider& other) {
    if (trigger || !isEngine(other)) return;
    trigger = true;
    gameObject().setActive(false);
}

void arrow::REsetThis() {
    trigger = false;
    gameObject().setActive(true);
}

void arrow::describe(TypeBuilder<arrow>& t) {
    t.field("trigger", &arrow::trigger);
    t.op("REsetThis", &arrow::REsetThis);
}

}  // namespace railhop
