/*
 * Handles the engine running into a static obstacle. A contact sets the latch, schedules the
 * re-arm and turns the box solid before the shield is looked at, so both outcomes share these
 * steps. With the shield the obstacle is swapped for its broken version; without it the train is
 * stopped and the loss reported.
 */
#include "hazards/obstacle.h"

#include "flow/game_manager.h"
#include "hazards/hazard_state.h"
#include "hazards/hit_effects.h"
#include "platform/core/entry_rules.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace railhop {

void obstacle::awake() {
    reportHazard(*this, "obstacles", [this](nlohmann::ordered_json& s) {
        s["kind"] = "obstacle";
        s["latched"] = trigger;
        // There is no separate flag for this: breakApart deactivates the object, so inactive is
        // reported as broken.
        s["broken"] = !gameObject().activeSelf();
    });
}

void obstacle::start() { rb = getComponent<Rigidbody>(); }

void obstacle::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Engine") || trigger) return;
    trigger = true;
    invoke("tTrue", kRearmDelay, [this] { tTrue(); });
    scene().log().write("Close to enemy");
    setBoxTrigger(*this, false);

    gameManager* game = gameManager::instance;
    // Without a game manager the hit counts as unshielded: the train still stops, but no loss is
    // reported.
    const bool shielded = game && game->shieldPower;
    traceHit(*this, "obstacle", shielded);
    if (shielded) {
        scene().log().write("as");
        BreakObs();
        return;
    }
    stopFollowerOn(other.gameObject());
    if (game) game->LossCondition(gameManager::lossCause::obstacle, gameObject().name());
}

// Undoes both halves of a contact together; a cleared latch with a box still solid would get no
// trigger contact to react to.
void obstacle::tTrue() {
    trigger = false;
    setBoxTrigger(*this, true);
}

void obstacle::BreakObs() { breakApart(*this, BreakObj.get()); }

void obstacle::describe(TypeBuilder<obstacle>& t) {
    t.field("BreakObj", &obstacle::BreakObj);
    t.op("tTrue", &obstacle::tTrue);
    t.op("BreakObs", &obstacle::BreakObs);
}

void obstacle::checkSceneEntry(const ComponentEntryCheck& check) {
    requireSibling(check, typeid(BoxCollider), "an obstacle needs a BoxCollider on its object: its trigger volume");
}

}  // namespace railhop
