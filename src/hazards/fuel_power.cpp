/*
 * Takes a fuel can on engine contact: the puff, shrink and trace come first, then the fuel, input,
 * camera, word and haptic managers are called, each skipped if it has no instance. With a maxFuel
 * of 50 the can adds 10. resetThis clears just the latch, and collectable::ResetCollectable calls
 * it after restoring the can's pose.
 */
#include "hazards/fuel_power.h"

#include "flow/game_manager.h"
#include "hazards/pickup_effects.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "presentation/camera_manger.h"
#include "presentation/haptic_controller.h"
#include "presentation/text_effects.h"
#include "train/my_input.h"

namespace railhop {

void FuelPower::onTriggerEnter(Collider& other) {
    if (trigger || !isEngine(other)) return;
    // Latched before the effects start, so a second contact during the 0.5 s shrink adds no more
    // fuel.
    trigger = true;
    spawnPickupEffect(*this, Effect.get(), transform().position(), quatFromEuler(Vec3(0.0f, 90.0f, 0.0f)));
    shrinkAway(*this, 0.5);
    tracePickup(*this, "fuel");
    // A fifth of the tank, even past its capacity.
    if (gameManager::instance) gameManager::instance->addFuel(gameManager::instance->maxFuel * 20.0f / 100.0f);
    if (myInput::instance) myInput::instance->callUpDown(false);
    if (cameraManger::instance) cameraManger::instance->GotoVFXCam();
    if (TextEffects::instance) TextEffects::instance->showTextEffect(TextEffects::texts::refuel);
    if (HapticController::instance) HapticController::instance->HapticMedium();
}

void FuelPower::resetThis() { trigger = false; }

void FuelPower::describe(TypeBuilder<FuelPower>& t) {
    t.field("trigger", &FuelPower::trigger);
    t.field("Effect", &FuelPower::Effect);
    t.op("resetThis", &FuelPower::resetThis);
}

}  // namespace railhop
