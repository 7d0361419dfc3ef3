#pragma once
// Rigidbody: makes the first enabled collider on its own object a moving body.
//
//   dynamic   (isKinematic false) gravity, forces and contacts move it; physics writes
//             its pose back into the object's transform after every step
//   kinematic (isKinematic true)  it follows its transform; pushes dynamic bodies
//
// Switching at run time works both ways and takes effect at once. Colliders on child
// objects are not part of the body: they follow their own transforms (and so move
// with a dynamic parent after each step). Extra colliders on the body's own object
// do the same. A Rigidbody whose object has no enabled collider does nothing.
//
// Forces use world axes. `Force` is a continuous force that acts for exactly one
// physics step: it waits for the next step, even when applied in a frame without
// one. `Impulse` changes the velocity at once (or at the next step, when the body
// is not in the world yet). Every force wakes a sleeping body. Forces on a
// kinematic body are ignored.
#include <vector>
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/physics/physics_field.h"

namespace railhop {

class Collider;
struct PhysicsWorldImpl;

enum class ForceMode {
    Force,    ///< newtons, acting over the next physics step
    Impulse,  ///< newton-seconds, applied once
};

class Rigidbody : public Component, protected PhysicsFieldOwner {
public:
    // Scene fields.
    PhysicsField<float> mass{this, 1.0f};          ///< kilograms; default 1
    PhysicsField<float> drag{this, 0.0f};          ///< linear drag: velocity falls by a factor e^-drag per second; default 0
    PhysicsField<float> angularDrag{this, 0.05f};  ///< angular drag, same model; default 0.05
    PhysicsField<bool> useGravity{this, true};     ///< default true
    /// Contacts, forces and torques never turn the body (a character standing on its capsule);
    /// it still moves. Default false.
    PhysicsField<bool> freezeRotation{this, false};
    /// Default false. A write takes effect at the next step; setIsKinematic switches at once.
    PhysicsField<bool> isKinematic{this, false};

    /// Switches between kinematic and dynamic at once. A body made dynamic starts at rest.
    void setIsKinematic(bool kinematic);

    /// Adds a force (`Force`) or an impulse (`Impulse`) through the centre of mass, world axes.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Adds a torque (`Force`, newton-metres for one step) or an angular impulse, world axes.
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    /// Pushes the body away from `center`. The push points from (center − upwardsModifier × up)
    /// to the body's centre of mass and has size force × (1 − d / radius), where d is the distance
    /// from `center` to the centre of mass; nothing beyond `radius` (radius <= 0: no fall-off).
    void addExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    /// Linear velocity, world units per second (zero when the body is not in the world).
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    /// Angular velocity, radians per second, world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    /// Centre of mass in world space (the body collider's centre).
    Vec3 worldCenterOfMass() const;
    /// True when the body is dynamic, in the world and asleep.
    bool isSleeping() const;
    /// Wakes a sleeping body.
    void wakeUp();

    /// The collider that gives this body its shape (as of the last step), or null.
    Collider* bodyCollider() const { return bodyCollider_; }

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<Rigidbody>& t);

protected:
    void physicsFieldChanged() override;

private:
    friend struct PhysicsWorldImpl;
    PhysicsWorldImpl* world_ = nullptr;  // the scene's physics, while this body is registered
    Collider* bodyCollider_ = nullptr;
    std::vector<Collider*> ownColliders_;  // the colliders on this object, in component order
    // Queued until the next step.
    Vec3 pendingForce_{0, 0, 0};
    Vec3 pendingTorque_{0, 0, 0};
    Vec3 pendingImpulse_{0, 0, 0};
    Vec3 pendingAngularImpulse_{0, 0, 0};
    bool forcesQueued_ = false;  // listed in the world's force queue
    bool hasPendingVelocity_ = false;
    bool hasPendingAngularVelocity_ = false;
    Vec3 pendingVelocity_{0, 0, 0};
    Vec3 pendingAngularVelocity_{0, 0, 0};
};

}  // namespace railhop
