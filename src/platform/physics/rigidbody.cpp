/*
 * Passes a body component's calls on to the physics world, which does the work, while the
 * component keeps its settings and the sums of its continuous forces. The link is world_, set in
 * awake and cleared in onDestroy; when it is null, setters and impulses do not reach physics and
 * velocities read as zero.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_field_codec.h"
#include "platform/physics/world_impl.h"

namespace railhop {

void Rigidbody::awake() {
    world_ = PhysicsWorldImpl::in(scene());
    if (world_) world_->addBody(*this);
}

void Rigidbody::onDestroy() {
    if (world_) world_->removeBody(*this);
    world_ = nullptr;
}

// Puts the body on the world's list instead of applying the change here, so several writes in a
// row stay cheap.
void Rigidbody::physicsFieldChanged() {
    if (world_) world_->listBody(*this);
}

// Writes the field and also tells the world at once, rather than leaving the change to be picked
// up later.
void Rigidbody::setIsKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (world_) world_->applyKinematic(*this);
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (mode == ForceMode::Force) {
        // Forces add up until the world takes them for a step: two calls with (1, 0, 0) leave (2,
        // 0, 0). Every other mode acts at once as an impulse.
        pendingForce_ += force;
        if (world_) world_->queueForces(*this);
    } else if (world_) {
        world_->applyImpulse(*this, force, Vec3{0, 0, 0});
    }
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (mode == ForceMode::Force) {
        pendingTorque_ += torque;
        if (world_) world_->queueForces(*this);
    } else if (world_) {
        world_->applyImpulse(*this, Vec3{0, 0, 0}, torque);
    }
}

void Rigidbody::addExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    const Vec3 body = worldCenterOfMass();
    const float distance = glm::length(body - center);
    // A radius of zero or less means no limit, and the falloff below then stays at 1.
    if (radius > 0.0f && distance > radius) return;
    // Falls off linearly from the true center, not the lowered one: at distance 4 of radius 10 the
    // push keeps 0.6 of its force, and at the edge none.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // The upwards modifier lowers the point the push comes from, so bodies lift.
    Vec3 dir = body - (center - kUp * upwardsModifier);
    const float len = glm::length(dir);
    // A body 3 units to the side with a modifier of 4 is pushed 0.6 sideways and 0.8 up. One
    // sitting on the lowered point has no direction, so it goes straight up.
    dir = len > 1e-6f ? dir / len : kUp;
    addForce(dir * (force * falloff), mode);
}

Vec3 Rigidbody::velocity() const { return world_ ? world_->bodyVelocity(*this, false) : Vec3{0, 0, 0}; }
void Rigidbody::setVelocity(const Vec3& v) {
    if (world_) world_->setBodyVelocity(*this, v, false);
}
Vec3 Rigidbody::angularVelocity() const { return world_ ? world_->bodyVelocity(*this, true) : Vec3{0, 0, 0}; }
void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (world_) world_->setBodyVelocity(*this, w, true);
}

// Tries the body's own collider, then one on the same object, then the transform, so explosions
// also work on a body without a collider.
Vec3 Rigidbody::worldCenterOfMass() const {
    if (bodyCollider_) return bodyCollider_->worldCenter();
    if (Collider* c = gameObject().getComponent<Collider>()) return c->worldCenter();
    return transform().position();
}

bool Rigidbody::isSleeping() const { return world_ && world_->bodySleeping(*this); }

void Rigidbody::wakeUp() {
    if (world_) world_->wakeBody(*this);
}

// Velocities and pending forces are not described, only the settings.
void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("freezeRotation", &Rigidbody::freezeRotation);
    t.field("isKinematic", &Rigidbody::isKinematic);
}

}  // namespace railhop
