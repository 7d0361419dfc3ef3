/*
 * Handles the engine touching a shield pickup: the first contact starts the pickup's own effects,
 * then informs the game, camera, HUD and haptics in turn and ends with a sound. `trigger` is the
 * only state it changes on itself and blocks further contacts until it is cleared. Each singleton
 * is tested before use, so a scene that lacks one simply skips that step.
 */
#include "hazards/shield_power.h"

#include "flow/game_manager.h"
#include "hazards/pickup_effects.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "presentation/game_sounds.h"
#include "presentation/haptic_controller.h"
#include "presentation/shield_timer.h"

namespace railhop {

void shieldPower::onTriggerEnter(Collider& other) {
    if (trigger || !isEngine(other)) return;
    // Without a spawn point the effect appears at the pickup's own position.
    const Vec3 at = EffectSpawn ? EffectSpawn->position() : transform().position();
    spawnPickupEffect(*this, Effect.get(), at, quatFromEuler(Vec3(0.0f, 90.0f, 0.0f)));
    trigger = true;
    shrinkAway(*this, 0.5);
    tracePickup(*this, "shield");
    if (gameManager::instance) gameManager::instance->activateShield();
    if (cameraManger::instance) cameraManger::instance->GotoVFXCam();
    if (canvasManager::instance && canvasManager::instance->shieldTimer)
        canvasManager::instance->shieldTimer->showShieldTimer();
    if (HapticController::instance) HapticController::instance->HapticMedium();
    GameSounds::play(GameSound::ShieldOn);
}

void shieldPower::resetThis() { trigger = false; }

void shieldPower::describe(TypeBuilder<shieldPower>& t) {
    t.field("trigger", &shieldPower::trigger);
    t.field("Effect", &shieldPower::Effect);
    t.field("EffectSpawn", &shieldPower::EffectSpawn);
    t.op("resetThis", &shieldPower::resetThis);
}

}  // namespace railhop
