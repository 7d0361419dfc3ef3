/*
 * Spins a coin until the engine takes it, then pays it out and tosses it away. The flag `trigger`
 * ties this together: it blocks a second payout and also ends the spin routine, which tests it
 * every frame. resetThis clears it and starts the spin again.
 */
#include "hazards/pick_up_money.h"

#include "flow/game_manager.h"
#include "hazards/pickup_effects.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "presentation/game_sounds.h"
#include "presentation/haptic_controller.h"

namespace railhop {

void pickUpMoney::start() {
    body_ = getComponent<Rigidbody>();
    startSpin();
}

void pickUpMoney::startSpin() {
    // One spin at a time, or every restart of an untaken coin would speed it up.
    if (!isRoutineRunning(spinning_)) spinning_ = startRoutine(spin());
}

// Scaling by the frame time keeps the turn independent of frame rate: 90 degrees per second over a
// 0.02 s frame gives 1.8 degrees.
Routine pickUpMoney::spin() {
    while (!trigger) {
        transform().rotateLocal(rotateVector * static_cast<float>(scene().time().deltaTime()));
        co_await WaitFrame{};
    }
}

void pickUpMoney::onTriggerEnter(Collider& other) {
    if (trigger || !isEngine(other)) return;
    trigger = true;
    if (HapticController::instance) HapticController::instance->HapticMedium();
    GameSounds::play(GameSound::Coin);
    spawnPickupEffect(*this, Effect.get(), transform().position(), Quat(1, 0, 0, 0));
    if (body_) {
        // The body has to leave kinematic mode before the push, since a kinematic body does not
        // respond to forces.
        body_->setIsKinematic(false);
        Random& random = scene().random();
        const int x = random.range(-2, 2);
        const int y = random.range(5, 10);
        const int z = random.range(-2, 2);
        body_->addForce(Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), ForceMode::Impulse);
    }
    shrinkAway(*this, 4.0);
    tracePickup(*this, "money");
    if (gameManager::instance) gameManager::instance->addMoney(1, &transform(), true);
}

void pickUpMoney::resetThis() {
    if (body_) body_->setIsKinematic(true);
    // The flag must be cleared before startSpin, or the new routine would find it set and end at
    // once.
    trigger = false;
    startSpin();
}

void pickUpMoney::describe(TypeBuilder<pickUpMoney>& t) {
    t.field("trigger", &pickUpMoney::trigger);
    t.field("Effect", &pickUpMoney::Effect);
    t.field("rotateVector", &pickUpMoney::rotateVector);
    t.op("resetThis", &pickUpMoney::resetThis);
}

}  // namespace railhop
