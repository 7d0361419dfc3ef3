/*
 * Ends the run when the player's engine enters the other train's trigger volume, and puts that
 * train back for the next run. The latch `detect` joins the two halves: onTriggerEnter sets it on
 * an unshielded crash and ignores further contacts, and restartNPC clears it. The collider follows
 * the latch, solid after a crash and a trigger again after the restart.
 */
#include "hazards/npc_train.h"

#include "flow/game_manager.h"
#include "hazards/hazard_state.h"
#include "hazards/hit_effects.h"
#include "platform/core/entry_rules.h"
#include "hazards/triggers.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/spline/spline_follower.h"

namespace railhop {

namespace {
constexpr float kExplosionScale = 3.0f;
constexpr double kExplosionTime = 4.0;
}  // namespace

NPCTrain* NPCTrain::instance = nullptr;

void NPCTrain::awake() {
    instance = this;
    reportHazard(*this, "obstacles", [this](nlohmann::ordered_json& s) {
        s["kind"] = "npcTrain";
        s["latched"] = detect;
    });
}

void NPCTrain::onDestroy() {
    // Clears the pointer only if it is still this train's, so destroying an older instance does
    // not wipe out a newer one.
    if (instance == this) instance = nullptr;
}

void NPCTrain::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Engine") || detect) return;
    gameManager* game = gameManager::instance;
    // The shield case returns before the latch is set, so a later contact without the shield still
    // ends the run.
    if (game && game->shieldPower) {
        traceHit(*this, "npcTrain", true);
        return;
    }
    scene().log().write("Close to enemy");
    detect = true;
    traceHit(*this, "npcTrain", false);
    stopFollowerOn(other.gameObject());
    if (auto* own = getComponent<SplineFollower>()) own->setFollowSpeed(0.0f);
    if (game) game->LossCondition(gameManager::lossCause::otherTrain, gameObject().name());
    showEffect(scene(), explosionEffect.get(), other.closestPoint(transform().position()), kExplosionScale,
               kExplosionTime);
    if (auto* body = getComponent<Collider>()) body->isTrigger = false;
}

void NPCTrain::restartNPC() {
    if (auto* own = getComponent<SplineFollower>()) {
        // Percent 1.0 is the far end of the spline. The follower is enabled but stands at speed 0,
        // so a start event has only to write a speed.
        own->setPercent(1.0);
        own->setFollowSpeed(0.0f);
        own->setEnabled(true);
    }
    if (auto* body = getComponent<Collider>()) body->isTrigger = true;
    detect = false;
    // Without its start the level's main hazard would be gone for the rest of the scene.
    for (const Ref<Triggers>& start : startTriggers)
        if (Triggers* t = start.get()) t->Trigger = false;
}

void NPCTrain::describe(TypeBuilder<NPCTrain>& t) {
    t.field("explosionEffect", &NPCTrain::explosionEffect);
    t.field("startTriggers", &NPCTrain::startTriggers);
    t.op("restartNPC", &NPCTrain::restartNPC);
}

void NPCTrain::checkSceneEntry(const ComponentEntryCheck& check) {
    requireSibling(check, typeid(SplineFollower), "the other train needs a SplineFollower on its object");
    requireSibling(check, typeid(Collider), "the other train needs a Collider on its object: its trigger volume");
}

}  // namespace railhop
