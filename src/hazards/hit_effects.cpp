#include "hazards/hit_effects.h"

#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/spline/spline_follower.h"
#include "platform/tween/tween.h"

namespace railhop {

void stopFollowerOn(GameObject& object) {
    if (auto* follower = object.getComponent<SplineFollower>()) follower->setEnabled(false);
}

void setBoxTrigger(Component& owner, bool isTrigger) {
    if (auto* box = owner.getComponent<BoxCollider>()) box->isTrigger = isTrigger;
}

void showEffect(Scene& scene, GameObject* effect, const Vec3& position, float scale, double lifetime) {
    if (!effect) return;
    GameObject& copy = scene.instantiate(*effect, position, Quat{1, 0, 0, 0});
    copy.transform().setLocalScale(Vec3{scale});
    scene.destroy(copy, lifetime);
}

void throwBoxes(Component& owner, const Vec3& center, float radius, float power, LayerMask mask,
                float upwardsModifier, double shrinkTime) {
    Scene& scene = owner.scene();
    auto* physics = scene.findService<PhysicsWorld>();
    if (!physics) return;
    std::vector<Collider*> hits;  // a burst is an event, not a per-frame path
    physics->overlapSphere(center, radius, mask, hits);
    auto* tweens = scene.findService<TweenSystem>();
    for (Collider* collider : hits) {
        Rigidbody* body = collider->attachedRigidbody();
        if (!body) continue;
        scene.log().write(body->gameObject().name());
        body->setIsKinematic(false);
        body->addExplosionForce(power, center, radius, upwardsModifier, ForceMode::Force);
        if (tweens) tweens->scale(body->transform(), Vec3{0.0f}, shrinkTime);
    }
}

void traceHit(const Component& hazard, std::string_view what, bool shielded) {
    Trace& trace = hazard.scene().trace();
    if (!trace.enabled()) return;
    trace.record("hit", {{"what", what}, {"object", hazard.gameObject().name()}, {"shielded", shielded}});
}

}  // namespace railhop
