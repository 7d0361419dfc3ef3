/*
 * Turns a held-or-released flag into a speed and hands it to the spline follower once a frame.
 * Outside recording mode the press and release handlers set the flag and start or cancel the
 * repeating income call; update does the driving and braking. Clearing canMove alone therefore
 * brakes gradually, while the stops that must hold at once also disable the follower. restartThing
 * resets the flags and the speed but leaves the follower as it is; trainRestart of the engine
 * enables it just before.
 */
#include "train/speed_manager.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/entry_rules.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/spline/spline_follower.h"
#include "presentation/canvas_manager.h"

namespace railhop {

SpeedManager* SpeedManager::instance = nullptr;

namespace {
// Shows the HUD load counter of the level's mode.
void showModeCounter() {
    if (const canvasManager* hud = canvasManager::instance)
        if (GameObject* counter = hud->modeCounter()) counter->setActive(true);
}
}  // namespace

void SpeedManager::awake() { instance = this; }

void SpeedManager::onDestroy() {
    // A newer component may have registered itself already; its pointer must survive the
    // destruction of this one.
    if (instance == this) instance = nullptr;
}

void SpeedManager::start() {
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "speed", [this](nlohmann::ordered_json& s) {
            SplineFollower* follower = Engine.get();
            s["speed"] = a;
            s["followSpeed"] = follower ? follower->followSpeed() : 0.0f;
            s["followerEnabled"] = follower ? follower->enabled() : false;
            s["Touch"] = Touch;
            s["canMove"] = canMove;
            s["end"] = end;
        });
}

void SpeedManager::update() {
    SplineFollower* follower = Engine.get();
    if (!end) {
        const float dt = static_cast<float>(scene().time().deltaTime());
        gameManager* game = gameManager::instance;
        // Fuel of exactly 0 still drives, a negative value does not; without a game manager fuel
        // never runs out.
        const bool fuelLeft = !game || game->Fuel >= 0.0f;
        if (Touch && fuelLeft && canMove) {
            if (game) game->DecreaseFull();
            a += accelerationRate * dt;
        } else {
            a -= accelerationRate * dt;
        }
        // At rate 1 and dt 0.02 a frame adds or takes 0.02, so 0 to 10 needs 10 s; a released
        // train at 0 would reach -0.02 and is held at 0.
        a = std::min(std::max(a, 0.0f), maxSpeed);
        if (follower) follower->setFollowSpeed(a);
    }
    // Read from the follower, not from `a`, and outside the `end` test: in the end sequence `a`
    // stands still while the train runs on.
    if (Animator* anim = trainAnim.get()) anim->setBool("Run", follower && follower->followSpeed() > 0.0f);
}

void SpeedManager::Accelerate() {
    Touch = true;
    if (forVideo) {
        if (SplineFollower* follower = Engine.get()) follower->setDirection(TravelDirection::Forward);
        return;
    }
    // The first payment comes after a full second, so a shorter tap earns nothing: the release
    // cancels it.
    invokeRepeating("getmoney", 1.0, 1.0, [this] { getmoney(); });
}

void SpeedManager::Deaccelerate() {
    Touch = false;
    if (forVideo) {
        if (SplineFollower* follower = Engine.get()) follower->setDirection(TravelDirection::Backward);
        // With Touch now false, update takes the speed down from 7 to 0, in about 7 s at rate 1.
        a = 7.0f;
        return;
    }
    cancelInvoke();
}

void SpeedManager::getmoney() {
    if (gameManager::instance) gameManager::instance->moveTrainMoney();
}

void SpeedManager::stopTheTrain() { canMove = false; }

void SpeedManager::setSpeed() {
    showModeCounter();
    // Touch may still be true here; canMove is what keeps update from raising the speed again
    // under a held screen.
    canMove = false;
    a = 0.0f;
    if (SplineFollower* follower = Engine.get()) follower->setEnabled(false);
    cancelInvoke();
    if (forVideo)
        if (SplineFollower* coach = coachSpline.get()) coach->setFollowSpeed(0.0f);
}

void SpeedManager::endSeq() {
    // With `end` set, update no longer writes the follow speed, so the 10 given once below stays.
    end = true;
    showModeCounter();
    cancelInvoke();
    if (SplineFollower* follower = Engine.get()) follower->setFollowSpeed(10.0f);
}

void SpeedManager::restartThing() {
    canMove = true;
    end = false;
    a = 0.0f;
}

void SpeedManager::StopImmediately() {
    a = 0.0f;
    if (SplineFollower* follower = Engine.get()) follower->setEnabled(false);
}

void SpeedManager::setShieldEffect() {
    if (GameObject* effect = shieldEffect.get()) effect->setActive(true);
    invoke("offShieldEffect", 5.0, [this] { offShieldEffect(); });
}

void SpeedManager::offShieldEffect() {
    if (GameObject* effect = shieldEffect.get()) effect->setActive(false);
}

void SpeedManager::describe(TypeBuilder<SpeedManager>& t) {
    t.field("Engine", &SpeedManager::Engine);
    t.field("accelerationRate", &SpeedManager::accelerationRate);
    t.field("a", &SpeedManager::a);
    t.field("maxSpeed", &SpeedManager::maxSpeed);
    t.field("Touch", &SpeedManager::Touch);
    t.field("canMove", &SpeedManager::canMove);
    t.field("shieldEffect", &SpeedManager::shieldEffect);
    t.field("forVideo", &SpeedManager::forVideo);
    t.field("coachSpline", &SpeedManager::coachSpline);
    t.field("end", &SpeedManager::end);
    t.field("trainAnim", &SpeedManager::trainAnim);
    t.field("carHitEffect", &SpeedManager::carHitEffect);
    t.field("hitExplosion", &SpeedManager::hitExplosion);
    t.op("Accelerate", &SpeedManager::Accelerate);
    t.op("Deaccelerate", &SpeedManager::Deaccelerate);
    t.op("stopTheTrain", &SpeedManager::stopTheTrain);
    t.op("setSpeed", &SpeedManager::setSpeed);
    t.op("endSeq", &SpeedManager::endSeq);
    t.op("restartThing", &SpeedManager::restartThing);
    t.op("StopImmediately", &SpeedManager::StopImmediately);
    t.op("setShieldEffect", &SpeedManager::setShieldEffect);
}

void SpeedManager::checkSceneEntry(const ComponentEntryCheck& check) {
    const auto engine = check.entry.find("Engine");
    if (engine == check.entry.end() || engine->is_null()) {
        check.error("field \"Engine\": names no engine: the train could not move");
        return;
    }
    const std::string_view id = referencedId(*engine);
    // An empty id leaves nothing to look up, so the collider check is skipped.
    if (!id.empty() && !check.componentOf(id, typeid(Collider)))
        check.error("the engine " + inQuotes(id) + " has no collider: it would meet none of the track's triggers");
}

}  // namespace railhop
