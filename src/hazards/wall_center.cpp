/*
 * Runs a wall across the track around one flag, `trigger`. A contact sets it, then either bursts
 * the wall when the shield is up or reports a loss to the game. Each path has its own delayed way
 * back to the armed state: `triggerFalse` after a crash, `baackObs` after a burst, the latter
 * scheduled only when there is a burst centre.
 */
#include "hazards/wall_center.h"

#include "flow/game_manager.h"
#include "hazards/hazard_state.h"
#include "hazards/hit_effects.h"
#include "hazards/reset_obstacle.h"
#include "platform/core/entry_rules.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"
#include "presentation/camera_manger.h"
#include "presentation/haptic_controller.h"
#include "presentation/text_effects.h"
#include "train/speed_manager.h"

namespace railhop {

namespace {
constexpr float kBlastScale = 3.0f;
constexpr double kBlastTime = 5.0;
constexpr float kBoxUpwards = 1.0f;
constexpr float kCrashEffectScale = 3.0f;
constexpr double kCrashEffectTime = 3.0;
}  // namespace

void wallCenter::awake() {
    // The callback captures the component, so it reads `trigger` at the time of each report, not
    // the value at awake.
    reportHazard(*this, "walls", [this](nlohmann::ordered_json& s) {
        s["kind"] = "centre";
        s["hit"] = trigger;
    });
}

void wallCenter::start() { rb = getComponent<Rigidbody>(); }

void wallCenter::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Engine") || trigger) return;
    trigger = true;
    scene().log().write("Close to enemy");
    setBoxTrigger(*this, false);

    gameManager* game = gameManager::instance;
    // A missing game manager counts as no shield: the contact takes the crash path, only without a
    // loss being reported.
    const bool shielded = game && game->shieldPower;
    traceHit(*this, "wallCenter", shielded);
    if (shielded) {
        scene().log().write("as");
        BreakObs();
        if (cameraManger::instance) cameraManger::instance->GotoVFXCam();
        if (TextEffects::instance) TextEffects::instance->showTextEffect(TextEffects::texts::Boom);
        if (HapticController::instance) HapticController::instance->HapticHeavy();
        // Leaving here keeps a shielded hit from stopping the follower, reporting a loss or
        // scheduling the crash re-arm.
        return;
    }
    stopFollowerOn(other.gameObject());
    if (game) game->LossCondition(gameManager::lossCause::wall, gameObject().name());
    showEffect(scene(), SpeedManager::instance ? SpeedManager::instance->hitExplosion.get() : nullptr,
               other.closestPoint(transform().position()), kCrashEffectScale, kCrashEffectTime);
    invoke("triggerFalse", kRearmAfterCrash, [this] { triggerFalse(); });
}

// Leaves `trigger` alone: the contact handler has set it already, and a call through the binding
// bursts the wall without marking it as hit.
void wallCenter::BreakObs() {
    Scene& s = scene();
    s.service<TweenSystem>().slowMotionRamp(s.time(), kHitSlowMotion);
    if (Transform* at = BlastPoint.get()) showEffect(s, Blast.get(), at->position(), kBlastScale, kBlastTime);
    if (Transform* centre = explosionPos.get()) {
        throwBoxes(*this, centre->position(), radius, power, BoxLayer, kBoxUpwards);
        invoke("baackObs", kRebuildDelay, [this] { baackObs(); });
    }
}

// Undoes the two steps the contact handler takes first. No boxes are rebuilt, since the crash path
// throws none.
void wallCenter::triggerFalse() {
    setBoxTrigger(*this, true);
    trigger = false;
}

void wallCenter::baackObs() {
    if (rebuildWall(*this, resetObstacle.get())) trigger = false;  // without a box list it stays spent
}

void wallCenter::describe(TypeBuilder<wallCenter>& t) {
    t.field("Blast", &wallCenter::Blast);
    t.field("BlastPoint", &wallCenter::BlastPoint);
    t.field("radius", &wallCenter::radius);
    t.field("power", &wallCenter::power);
    t.field("explosionPos", &wallCenter::explosionPos);
    t.field("BoxLayer", &wallCenter::BoxLayer);
    t.field("resetObstacle", &wallCenter::resetObstacle);
    t.op("BreakObs", &wallCenter::BreakObs);
    t.op("triggerFalse", &wallCenter::triggerFalse);
    t.op("baackObs", &wallCenter::baackObs);
}

void wallCenter::checkSceneEntry(const ComponentEntryCheck& check) {
    // `explosionPos` and `resetObstacle` are not demanded here, because a wall may do without
    // being thrown or rebuilt.
    requireField(check, "Blast", "a wall needs its burst effect template");
    requireField(check, "BlastPoint", "a centre wall needs the place of its burst effect");
    requireSibling(check, typeid(BoxCollider), "a wall needs a BoxCollider on its object: its trigger volume");
}

}  // namespace railhop
