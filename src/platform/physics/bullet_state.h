#pragma once
// Internal to the physics folder: the Bullet side of a collider. Never include this
// outside src/platform/physics (it pulls in Bullet).
#include <cstdint>
#include <memory>
#include <variant>

#include <btBulletDynamicsCommon.h>

#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace railhop {

/// How a collider's Bullet object currently behaves.
enum class BodyMode { Static, Kinematic, Dynamic };

struct PhysicsWorldImpl;

/// Watches its collider's transform, so that physics hears of every move instead of polling.
struct ColliderState final : TransformObserver {
    Collider* owner = nullptr;
    PhysicsWorldImpl* world = nullptr;
    bool listed = false;  // in the world's list of colliders to look at next step
    std::uint32_t serial = 0;  // registration order; pair keys and event order use it

    // The shape lives here and is rebuilt in place when its size or scale changes,
    // so scale tweens never allocate.
    std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShapeX, btCapsuleShape, btCapsuleShapeZ> shape;
    std::unique_ptr<btRigidBody> object;

    // What was last handed to Bullet.
    ShapeDesc appliedShape;
    Vec3 appliedScale{1, 1, 1};
    Vec3 appliedCenter{0, 0, 0};
    BodyMode mode = BodyMode::Static;
    int layer = 0;
    bool trigger = false;
    bool inWorld = false;
    bool mobile = false;  // has a body, or its transform was written since it joined the world
    std::uint64_t syncedVersion = 0;
    // Dynamic properties last applied.
    float mass = 0, drag = -1, angularDrag = -1;
    bool gravity = true;
    bool freezeRotation = false;

    Rigidbody* body = nullptr;  // the body this collider gives its shape to, this step
    btTransform sweepFrom;      // start of a swept move, valid while listed for a sweep
    Vec3 velocityBefore{0, 0, 0};  // linear velocity at the start of step `awakeAtStep`, for contact reports
    std::uint64_t awakeAtStep = ~std::uint64_t{0};    // the last step that began with this body awake
    std::uint64_t enteredAtStep = ~std::uint64_t{0};  // the step before which it last joined Bullet's world
    // The built shape's world-size dimensions, for exact overlap tests without Bullet.
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                  // sphere and capsule
    float halfSegment = 0.0f;             // capsule: half the length of its core segment
    int axis = 1;                         // capsule

    void transformWritten(Transform&) override;
    /// The linear velocity at the start of step `step` (a body asleep then stood still).
    Vec3 velocityAtStart(std::uint64_t step) const { return awakeAtStep == step ? velocityBefore : Vec3(0, 0, 0); }

    btConvexShape* convex() {
        return std::visit(
            [](auto& s) -> btConvexShape* {
                if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>)
                    return nullptr;
                else
                    return &s;
            },
            shape);
    }
};

class BallJoint;

/// The Bullet side of a BallJoint.
struct JointState {
    BallJoint* owner = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;  // made the first time the joint holds
    btRigidBody* bodyA = nullptr;  // the Bullet bodies it was made for: this object's, the connected one's
    btRigidBody* bodyB = nullptr;
    bool inWorld = false;
    bool collision = false;  // enableCollision as last applied
};

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline ColliderState* stateOf(const btCollisionObject* object) {
    return object ? static_cast<ColliderState*>(object->getUserPointer()) : nullptr;
}

}  // namespace railhop
