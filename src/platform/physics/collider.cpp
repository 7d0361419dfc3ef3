/*
 * Ties colliders to their scene's physics world and answers geometric questions about them. A
 * collider registers on awake and leaves on destroy; between the two, a changed field only puts
 * its state on the world's list. The shape queries read the fields and the transform directly, so
 * they can be ahead of what inWorld reports.
 */
#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/physics_field_codec.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

namespace railhop {

namespace {
float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// An axis outside 0 to 2 is clamped, so 5 gives Z.
Vec3 axisVector(int axis) {
    Vec3 v{0, 0, 0};
    v[std::clamp(axis, 0, 2)] = 1.0f;
    return v;
}

// A point inside comes back unchanged, which also keeps a zero length out of the division. With
// radius 2 around the origin, (5,0,0) is scaled by 2/5 to (2,0,0).
Vec3 clampToBall(const Vec3& point, const Vec3& centre, float radius) {
    const Vec3 d = point - centre;
    const float len = glm::length(d);
    if (len <= radius) return point;
    return centre + d * (radius / len);
}
}  // namespace

void Collider::describe(TypeBuilder<Collider>& t) {
    t.field("center", &Collider::center);
    t.field("isTrigger", &Collider::isTrigger);
}

// Defined here, where ColliderState is complete, because the unique_ptr has to be able to delete
// it.
Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::awake() {
    world_ = PhysicsWorldImpl::in(scene());
    if (world_) world_->addCollider(*this);
}

void Collider::onDestroy() {
    if (world_) world_->removeCollider(*this);
    world_ = nullptr;
}

// Before awake and after onDestroy there is no world, so a write just changes the field.
void Collider::physicsFieldChanged() {
    if (world_ && state_) world_->list(*state_);
}

bool Collider::inWorld() const { return state_ && state_->inWorld; }

// Looks on this object alone, afresh at each call; a body on a parent is not found.
Rigidbody* Collider::attachedRigidbody() const { return gameObject().getComponent<Rigidbody>(); }

Vec3 Collider::worldCenter() const { return transform().transformPoint(center); }

Vec3 Collider::closestPoint(const Vec3& point) const {
    const ShapeDesc d = shape();
    const Transform& t = transform();
    switch (d.kind) {
        // The absolute size keeps the clamp's lower bound below its upper one when an edge length
        // is negative.
        case ShapeKind::Box: {
            // In local space a scaled, rotated box is an axis-aligned box: clamping is exact.
            const Vec3 half = glm::abs(d.size) * 0.5f;
            const Vec3 local = t.inverseTransformPoint(point);
            return t.transformPoint(glm::clamp(local, center.value() - half, center.value() + half));
        }
        case ShapeKind::Sphere: {
            const Vec3 s = t.lossyScale();
            const float r = std::fabs(d.radius) * std::max(maxAbs(s.x, s.y), std::fabs(s.z));
            return clampToBall(point, worldCenter(), r);
        }
        case ShapeKind::Capsule: {
            const Vec3 s = t.lossyScale();
            const int axis = std::clamp(d.axis, 0, 2);
            const float r = std::fabs(d.radius) * maxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            // Half the core segment, without the caps: height 2 and radius 0.5 at scale 1 give
            // 0.5. At scale 3 across the axis the radius is 1.5, the difference falls below zero
            // and the capsule becomes a sphere.
            const float half = std::max(0.0f, std::fabs(d.height * s[axis]) * 0.5f - r);
            const Vec3 dir = t.rotation() * axisVector(axis);
            const Vec3 c = worldCenter();
            // The nearest point of the core segment is the centre of the ball to clamp to.
            const float along = std::clamp(glm::dot(point - c, dir), -half, half);
            return clampToBall(point, c + dir * along, r);
        }
    }
    return point;
}

ShapeDesc BoxCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.size = size;
    return d;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>();
    t.field("size", &BoxCollider::size);
}

ShapeDesc SphereCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = radius;
    return d;
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius);
}

ShapeDesc CapsuleCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    // Passed on as set; closestPoint does the clamping to a valid axis.
    d.axis = direction;
    return d;
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

}  // namespace railhop
