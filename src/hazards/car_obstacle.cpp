/*
 * Handles the engine touching a car, from contact latch to crash. onTriggerEnter latches the
 * contact, schedules tTrue and turns the box solid; with the shield up it ends there, otherwise it
 * reports the loss, releases the car from its spline and calls addExplosiveForce. tTrue later
 * undoes the latch, the solid box and `accident`, but leaves the follower and the rigid body as
 * the crash left them.
 */
#include "hazards/car_obstacle.h"

#include <vector>

#include "flow/game_manager.h"
#include "hazards/hazard_state.h"
#include "hazards/hit_effects.h"
#include "platform/core/entry_rules.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/spline/spline_follower.h"
#include "train/speed_manager.h"

namespace railhop {

namespace {
constexpr float kBlastRadius = 1.0f;
constexpr float kBlastForce = 250.0f;
constexpr float kBlastUpwards = 1.0f;
constexpr Vec3 kBlastSpin{1250.0f, 1250.0f, 1250.0f};
constexpr float kHitEffectScale = 3.0f;
constexpr double kHitEffectTime = 3.0;
}  // namespace

void carObstacle::awake() {
    reportHazard(*this, "obstacles", [this](nlohmann::ordered_json& s) {
        s["kind"] = "car";
        s["latched"] = trigger;
        s["accident"] = accident;
        const SplineFollower* road = spline.get();
        // A car without a follower is reported as not driving, at speed 0.
        s["driving"] = road && road->enabled();
        s["speed"] = road ? road->followSpeed() : 0.0f;
    });
}

void carObstacle::start() {
    rb = getComponent<Rigidbody>();
    if (SplineFollower* road = spline.get()) road->setFollowSpeed(kRoadSpeed);
}

void carObstacle::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Engine") || trigger) return;
    gameManager* game = gameManager::instance;
    // Once the run is over the cars let the engine be.
    if (!game || game->gameState != gameManager::gstate::Game) return;

    trigger = true;
    // Scheduled before the shield check, so shielded and unshielded contacts both re-arm after
    // kRearmDelay.
    invoke("tTrue", kRearmDelay, [this] { tTrue(); });
    scene().log().write("Close to enemy");
    setBoxTrigger(*this, false);
    accident = true;
    traceHit(*this, "car", game->shieldPower);
    if (game->shieldPower) return;

    stopFollowerOn(other.gameObject());
    game->LossCondition(gameManager::lossCause::car, gameObject().name());
    // The follower goes off before the body turns dynamic, so the spline no longer drives the car
    // once physics moves it.
    if (SplineFollower* road = spline.get()) road->setEnabled(false);
    if (Rigidbody* body = rb.get()) body->setIsKinematic(false);
    // The blast centre is the point on the engine's collider nearest the car's origin, not the
    // car's own position.
    addExplosiveForce(other.closestPoint(transform().position()));
}

// Shows the hit effect even where the scene has no PhysicsWorld; only the throwing needs that
// service. Bodies are found by overlap with no layer filter, so whatever has a rigid body within
// kBlastRadius of `p` is thrown, not just this car.
void carObstacle::addExplosiveForce(const Vec3& p) {
    Scene& s = scene();
    showEffect(s, SpeedManager::instance ? SpeedManager::instance->carHitEffect.get() : nullptr, p, kHitEffectScale,
               kHitEffectTime);
    auto* physics = s.findService<PhysicsWorld>();
    if (!physics) return;
    std::vector<Collider*> near;  // once per crash
    physics->overlapSphere(p, kBlastRadius, kAllLayers, near);
    for (Collider* collider : near) {
        Rigidbody* body = collider->attachedRigidbody();
        if (!body) continue;
        s.log().write(body->gameObject().name());
        // Forces do not move a kinematic body, so it must turn dynamic before the push and the
        // spin.
        body->setIsKinematic(false);
        body->addExplosionForce(kBlastForce, p, kBlastRadius, kBlastUpwards, ForceMode::Force);
        body->addTorque(kBlastSpin, ForceMode::Impulse);
    }
}

void carObstacle::tTrue() {
    trigger = false;
    setBoxTrigger(*this, true);
    accident = false;
}

void carObstacle::BreakObs() { breakApart(*this, BreakObj.get()); }

void carObstacle::switchSmoke(bool b) {
    if (GameObject* puff = smoke.get()) puff->setActive(b);
}

void carObstacle::describe(TypeBuilder<carObstacle>& t) {
    t.field("BreakObj", &carObstacle::BreakObj);
    t.field("spline", &carObstacle::spline);
    t.field("accident", &carObstacle::accident);
    t.field("smoke", &carObstacle::smoke);
    t.op("tTrue", &carObstacle::tTrue);
    t.op("BreakObs", &carObstacle::BreakObs);
    t.op("switchSmoke", &carObstacle::switchSmoke);
}

// `BreakObj` and `smoke` may stay unset, since their users handle null. The follower and the box
// are demanded here because the methods above skip a missing one silently.
void carObstacle::checkSceneEntry(const ComponentEntryCheck& check) {
    requireField(check, "spline", "a car needs the follower that drives it along its road");
    requireSibling(check, typeid(BoxCollider), "a car needs a BoxCollider on its object: its trigger volume");
}

}  // namespace railhop
