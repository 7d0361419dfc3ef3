#pragma once
// Colliders: the shapes that physics sees on a scene object.
//
//   Collider          the base: centre offset, trigger flag, closest point, attached body
//   BoxCollider       a box of `size` (full edge lengths) around `center`
//   SphereCollider    a sphere of `radius` around `center`
//   CapsuleCollider   a capsule of `radius` and total `height` along one local axis
//   Collision         what a solid contact reports to onCollisionEnter
//
// Units are world units, in the object's local space; the shape is scaled by the
// object's world scale (spheres by the largest axis, capsule radii by the larger
// of the two cross axes).
//
// A collider is in the physics world while it is enabled and its object is active
// in the hierarchy. Physics hears of every change (the fields below, the enabled and
// active flags, the layer, the transform) and applies it at the next step; it never
// polls. A collider on an object without a Rigidbody is static until its transform is
// first written, and from then on it follows its transform ("moved by its transform").
#include <memory>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/physics/physics_field.h"

namespace railhop {

class Rigidbody;
struct PhysicsWorldImpl;
struct ColliderState;

/// The shape kinds colliders come in.
enum class ShapeKind { Box, Sphere, Capsule };

/// A collider's shape in local units, before the object's scale.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1, 1, 1};  ///< box: full edge lengths
    float radius = 0.5f;  ///< sphere and capsule
    float height = 2.0f;  ///< capsule: total length, caps included
    int axis = 1;         ///< capsule: 0 = X, 1 = Y, 2 = Z
    friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

class Collider : public Component, protected PhysicsFieldOwner {
public:
    Collider();
    ~Collider() override;

    // Scene fields.
    PhysicsField<Vec3> center{this, Vec3(0, 0, 0)};  ///< offset of the shape from the object's origin, local units; default (0,0,0)
    PhysicsField<bool> isTrigger{this, false};  ///< a trigger reports overlaps and never pushes anything; default false

    /// The shape in local units.
    virtual ShapeDesc shape() const = 0;

    /// The point of this collider (surface or inside) nearest to `point`, in world space;
    /// `point` itself when it is inside. Exact for every shape; uses the current transform.
    Vec3 closestPoint(const Vec3& point) const;
    /// The Rigidbody on this collider's own object, or null.
    Rigidbody* attachedRigidbody() const;
    /// True while physics holds this collider in its world (as of the last step).
    bool inWorld() const;
    /// The centre of the shape in world space.
    Vec3 worldCenter() const;

    void awake() override;
    void onDestroy() override;

    /// The fields shared by every collider kind; the kinds declare t.base<Collider>().
    static void describe(TypeBuilder<Collider>& t);

    /// Internal state kept by the physics world; not for game code.
    ColliderState* physicsState() const { return state_.get(); }

protected:
    void physicsFieldChanged() override;

private:
    friend struct PhysicsWorldImpl;
    std::unique_ptr<ColliderState> state_;
    PhysicsWorldImpl* world_ = nullptr;  // the scene's physics, while this collider is registered
};

class BoxCollider : public Collider {
public:
    PhysicsField<Vec3> size{this, Vec3(1, 1, 1)};  ///< full edge lengths, local units; default (1,1,1)
    ShapeDesc shape() const override;
    static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
public:
    PhysicsField<float> radius{this, 0.5f};  ///< local units; default 0.5
    ShapeDesc shape() const override;
    static void describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
public:
    PhysicsField<float> radius{this, 0.5f};  ///< local units; default 0.5
    PhysicsField<float> height{this, 2.0f};  ///< total length including both caps, local units; default 2
    PhysicsField<int> direction{this, 1};    ///< the local axis the capsule lies along: 0 = X, 1 = Y (default), 2 = Z
    ShapeDesc shape() const override;
    static void describe(TypeBuilder<CapsuleCollider>& t);
};

/// A solid contact as onCollisionEnter sees it, from the receiving object's side.
/// Transient: valid during the call only; do not store the pointers.
struct Collision {
    Collider* collider = nullptr;     ///< the other collider
    GameObject* gameObject = nullptr;  ///< the other collider's object
    Rigidbody* rigidbody = nullptr;    ///< the other collider's body, or null
    Vec3 point{0, 0, 0};               ///< deepest contact point, world space
    Vec3 normal{0, 1, 0};              ///< unit normal, pointing from the other collider towards this one
    Vec3 relativeVelocity{0, 0, 0};    ///< this body's velocity minus the other's, world units per second
};

}  // namespace railhop
