/*
 * Swaps the barrier for its broken copy on the first engine contact, then hands over to
 * sideHitAftermath for the shared hit response. The contact latch has no reset here, so a barrier
 * breaks once per scene, and the report entry registered in awake reads that same latch.
 */
#include "hazards/break_jarst.h"

#include "flow/game_manager.h"
#include "hazards/hazard_state.h"
#include "hazards/hit_effects.h"
#include "platform/core/entry_rules.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"

namespace railhop {

void BreakJarst::awake() {
    reportHazard(*this, "walls", [this](nlohmann::ordered_json& s) {
        s["kind"] = "barrier";
        s["hit"] = trigger;
    });
}

void BreakJarst::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Engine") || trigger) return;
    trigger = true;
    // Taken once and passed on, so the aftermath goes by the shield state at the moment of
    // contact. A missing game manager counts as unshielded.
    const bool shielded = gameManager::instance && gameManager::instance->shieldPower;
    // The broken barrier stays for the rest of the scene.
    if (GameObject* broken = BreakJarstprefab.get())
        if (Transform* at = pos.get()) scene().instantiate(*broken, at->position(), at->rotation());
    gameObject().setActive(false);
    sideHitAftermath(*this, "barrier", shielded);
}

void BreakJarst::describe(TypeBuilder<BreakJarst>& t) {
    t.field("BreakJarstprefab", &BreakJarst::BreakJarstprefab);
    t.field("pos", &BreakJarst::pos);
}

void BreakJarst::checkSceneEntry(const ComponentEntryCheck& check) {
    requireField(check, "BreakJarstprefab", "a breakable barrier needs the template of its broken version");
    requireField(check, "pos", "a breakable barrier needs the place of its broken version");
}

}  // namespace railhop
