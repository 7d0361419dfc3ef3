#include "hazards/obstacle_detection.h"

#include "flow/game_manager.h"
#include "hazards/hazard_state.h"
#include "hazards/hit_effects.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"

namespace railhop {

void obstacleDetection::setDetect(bool b) { detect = b; }

void obstacleDetection::awake() {
    reportHazard(*this, "obstacles", [this](nlohmann::ordered_json& s) {
        s["kind"] = "ray";
        s["latched"] = detect;
    });
}

void obstacleDetection::start() { manager = gameManager::instance; }

void obstacleDetection::update() {
    auto* physics = scene().findService<PhysicsWorld>();
    if (!physics) return;
    const Transform& t = transform();
    // The engine's own collider sits where the ray starts; it is not an obstacle.
    const auto hit = physics->raycast(t.position(), t.forward(), detectionRange, objectMask, getComponent<Collider>());
    if (!hit) return;
    objectHit = *hit;
    // Only the latch and the shield hold the ray back; the game state does not.
    gameManager* game = manager.get();
    if (detect || !game || game->shieldPower) return;

    scene().log().write("Close to enemy");
    detect = true;
    GameObject& struck = objectHit.collider->gameObject();
    stopFollowerOn(struck);
    traceHit(*this, "ray", false);
    game->LossCondition(crashCauseOf(struck), struck.name());
}

void obstacleDetection::describe(TypeBuilder<obstacleDetection>& t) {
    t.field("objectMask", &obstacleDetection::objectMask);
    t.field("detectionRange", &obstacleDetection::detectionRange);
    t.field("detect", &obstacleDetection::detect);
    t.op("setDetect", &obstacleDetection::setDetect);
}

}  // namespace railhop
