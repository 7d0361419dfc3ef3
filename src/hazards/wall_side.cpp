/*
 * Bursts a wall beside the track on engine contact, shield or not, and leaves the consequences for
 * the train to `sideHitAftermath`, which is told whether the shield was up. `trigger` blocks
 * further contacts from the hit until `baackObs` succeeds in rebuilding, the one place that clears
 * it.
 */
#include "hazards/wall_side.h"

#include "flow/game_manager.h"
#include "hazards/hazard_state.h"
#include "hazards/hit_effects.h"
#include "hazards/reset_obstacle.h"
#include "platform/core/entry_rules.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"

namespace railhop {

namespace {
constexpr float kBlastScale = 7.0f;
constexpr double kBlastTime = 5.0;
constexpr float kBoxUpwards = 3.0f;
}  // namespace

void wallSide::awake() {
    reportHazard(*this, "walls", [this](nlohmann::ordered_json& s) {
        s["kind"] = "side";
        s["hit"] = trigger;
    });
}

void wallSide::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Engine") || trigger) return;
    trigger = true;
    setBoxTrigger(*this, false);
    // A missing game manager counts as no shield.
    const bool shielded = gameManager::instance && gameManager::instance->shieldPower;
    // The contact is the point of the engine's collider nearest to this wall's origin, so the
    // effect shows where they met.
    BreakObs(other.closestPoint(transform().position()));
    sideHitAftermath(*this, "wallSide", shielded);
}

void wallSide::BreakObs(const Vec3& contact) {
    showEffect(scene(), Blast.get(), contact, kBlastScale, kBlastTime);
    // The throw is centred on `explosionPos`, not on the contact; without it `trigger` stays set
    // for good.
    if (Transform* centre = explosionPos.get()) {
        throwBoxes(*this, centre->position(), radius, power, BoxLayer, kBoxUpwards);
        invoke("baackObs", kRebuildDelay, [this] { baackObs(); });
    }
}

void wallSide::baackObs() {
    if (rebuildWall(*this, resetObstacle.get())) trigger = false;  // without a box list it stays spent
}

void wallSide::describe(TypeBuilder<wallSide>& t) {
    t.field("BoxLayer", &wallSide::BoxLayer);
    t.field("Blast", &wallSide::Blast);
    t.field("radius", &wallSide::radius);
    t.field("power", &wallSide::power);
    t.field("explosionPos", &wallSide::explosionPos);
    t.field("resetObstacle", &wallSide::resetObstacle);
    t.op("baackObs", &wallSide::baackObs);
}

void wallSide::checkSceneEntry(const ComponentEntryCheck& check) {
    requireField(check, "Blast", "a wall needs its burst effect template");
    requireSibling(check, typeid(BoxCollider), "a wall needs a BoxCollider on its object: its trigger volume");
}

}  // namespace railhop
