/*
 * Shared building blocks for the hazards: stopping followers, switching box triggers, showing
 * effects, throwing bodies and answering hits. The functions keep no state of their own and work
 * through the caller's scene, its services and the manager singletons, skipping those that are
 * absent. A side hit goes through sideHitAftermath, which both plays the response and records the
 * trace, while traceHit covers hazards that run their own response.
 */
#include "hazards/hit_effects.h"

#include <span>

#include "flow/game_manager.h"
#include "hazards/car_obstacle.h"
#include "hazards/npc_train.h"
#include "hazards/obstacle.h"
#include "hazards/reset_obstacle.h"
#include "hazards/wall_center.h"
#include "platform/core/scene.h"
#include "platform/particles/particle_effects.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/spline/spline_follower.h"
#include "platform/tween/tween.h"
#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "presentation/game_sounds.h"
#include "presentation/haptic_controller.h"
#include "presentation/text_effects.h"
#include "stations/train_manager.h"
#include "train/my_input.h"

namespace railhop {

// Disables the follower without removing it, so it can be enabled again later.
void stopFollowerOn(GameObject& object) {
    if (auto* follower = object.getComponent<SplineFollower>()) follower->setEnabled(false);
}

void setBoxTrigger(Component& owner, bool isTrigger) {
    if (auto* box = owner.getComponent<BoxCollider>()) box->isTrigger = isTrigger;
}

GameObject* showForAWhile(Scene& scene, GameObject* effect, const Vec3& position, double lifetime) {
    if (!effect) return nullptr;
    return playEffect(scene, *effect, position, Quat{1, 0, 0, 0}, 1.0f, lifetime);
}

void showEffect(Scene& scene, GameObject* effect, const Vec3& position, float scale, double lifetime) {
    if (effect) playEffect(scene, *effect, position, Quat{1, 0, 0, 0}, scale, lifetime);
}

// The owner is hidden, not destroyed, so its position can still be read for the broken copy.
void breakApart(Component& owner, GameObject* broken) {
    owner.gameObject().setActive(false);
    showForAWhile(owner.scene(), broken, owner.transform().position(), 5.0);
}

// Pushes the bodies found around `center` away and shrinks them to nothing over `shrinkTime`.
// Colliders without a rigid body are passed over, and without a PhysicsWorld nothing happens.
void throwBoxes(Component& owner, const Vec3& center, float radius, float power, LayerMask mask,
                float upwardsModifier, double shrinkTime) {
    Scene& scene = owner.scene();
    auto* physics = scene.findService<PhysicsWorld>();
    if (!physics) return;
    const std::span<Collider* const> hits = physics->overlapSphere(center, radius, mask);
    auto* tweens = scene.findService<TweenSystem>();
    for (Collider* collider : hits) {
        Rigidbody* body = collider->attachedRigidbody();
        if (!body) continue;
        scene.log().write(body->gameObject().name());
        // A kinematic body would ignore the explosion force.
        body->setIsKinematic(false);
        body->addExplosionForce(power, center, radius, upwardsModifier, ForceMode::Force);
        // Brings the scale to zero but leaves the object in existence, so a later reset can
        // restore it. Without a TweenSystem the bodies still fly, at full size.
        if (tweens) tweens->scale(body->transform(), Vec3{0.0f}, shrinkTime);
    }
}

// Returns false, with the wall's trigger untouched, when there are no boxes to reset.
bool rebuildWall(Component& wall, resetObstacle* boxes) {
    if (!boxes) return false;
    setBoxTrigger(wall, true);
    boxes->ResetObs();
    return true;
}

// Splits a toss at 0.5: 0.49 gives Ouch, while 0.5 itself gives carefull.
TextEffects::texts sideHitWord(float toss) { return toss < 0.5f ? TextEffects::texts::Ouch : TextEffects::texts::carefull; }

void sideHitAftermath(Component& hazard, std::string_view what, bool shielded) {
    Scene& scene = hazard.scene();
    // Stays null for a shielded hit, which the trace then records as JSON null.
    const char* word = nullptr;
    if (auto* tweens = scene.findService<TweenSystem>()) tweens->slowMotionRamp(scene.time(), kHitSlowMotion);
    if (myInput::instance) myInput::instance->wobble();
    if (HapticController::instance) HapticController::instance->HapticMedium();
    GameSounds::play(GameSound::WallHit);
    if (!shielded) {
        if (TrainManager::instance) TrainManager::instance->mythrowOne();
        if (canvasManager::instance) canvasManager::instance->ShowPainEffect();
        // Drawn on every unshielded hit, even without a TextEffects instance, so the traced word
        // and the random sequence do not depend on the display.
        const TextEffects::texts shown = sideHitWord(scene.random().value());
        word = shown == TextEffects::texts::Ouch ? "Ouch" : "carefull";
        if (TextEffects::instance) TextEffects::instance->showTextEffect(shown);
    }
    if (cameraManger::instance) cameraManger::instance->GotoVFXCam();
    Trace& trace = scene.trace();
    if (trace.enabled())
        trace.record("hit", {{"what", what},
                             {"object", hazard.gameObject().name()},
                             {"shielded", shielded},
                             {"word", word ? Json(word) : Json(nullptr)}});
}

// Searches the struck object and its parents, so hitting a child part still finds the hazard above
// it. The order of the tests decides when several match: an object under both a carObstacle and an
// obstacle counts as a car.
gameManager::lossCause crashCauseOf(const GameObject& struck) {
    using cause = gameManager::lossCause;
    if (struck.getComponentInParent<carObstacle>()) return cause::car;
    if (struck.getComponentInParent<NPCTrain>()) return cause::otherTrain;
    if (struck.getComponentInParent<wallCenter>()) return cause::wall;
    if (struck.getComponentInParent<obstacle>()) return cause::obstacle;
    return cause::unknown;
}

// Writes the same "hit" record as sideHitAftermath but without a "word" field. carObstacle calls
// it before its shield check, so shielded contacts are traced too.
void traceHit(const Component& hazard, std::string_view what, bool shielded) {
    Trace& trace = hazard.scene().trace();
    if (!trace.enabled()) return;
    trace.record("hit", {{"what", what}, {"object", hazard.gameObject().name()}, {"shielded", shielded}});
}

}  // namespace railhop
