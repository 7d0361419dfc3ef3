#pragma once
// BallJoint: holds this object's Rigidbody to another body at one point, like a shoulder or a
// neck. The two turn freely about the point within limits: the joint's axis may swing away
// from where it pointed when the joint was made by up to `swingLimit` in any direction (a
// cone), and turn about itself by up to `twistLimit` either way.
//
// The joint holds while both bodies are in the world and at least one of them is dynamic (two
// kinematic bodies follow their transforms, so an animated figure keeps its joints out of the
// solver until it goes limp). Its frame is fixed the first time it holds, from the two bodies'
// poses then: make the joint with the figure in its rest pose. It takes effect at the next
// step; a body that leaves the world (disabled, destroyed, switched) takes the joint with it
// until it is back.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_field.h"

namespace railhop {

class Rigidbody;
struct PhysicsWorldImpl;
struct JointState;

class BallJoint : public Component, protected PhysicsFieldOwner {
public:
    BallJoint();
    ~BallJoint() override;

    // Scene fields.
    /// The body this one is held to (the torso, for a limb); none: the joint is idle.
    PhysicsField<Ref<Rigidbody>> connectedBody{this, Ref<Rigidbody>()};
    Vec3 anchor{0, 0, 0};  ///< the joint's point, in this object's local units; default the origin (read when it is made)
    Vec3 axis{0, 1, 0};    ///< the joint's axis in this object's local axes (along the limb); default +Y (read when it is made)
    PhysicsField<float> swingLimit{this, 45.0f};  ///< degrees the axis may swing away from its rest direction, any way; default 45
    PhysicsField<float> twistLimit{this, 30.0f};  ///< degrees the body may turn about the axis, either way; default 30
    PhysicsField<bool> enableCollision{this, false};  ///< the two joined bodies also collide with each other; default false

    /// The joint's point on this body and on the connected body, world space (they meet while
    /// the joint holds; as of the last step). Both are this object's anchor before the first hold.
    Vec3 worldAnchor() const;
    Vec3 connectedWorldAnchor() const;
    /// True while the joint is part of the simulation (as of the last step).
    bool holding() const;

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<BallJoint>& t);

    /// Internal state kept by the physics world; not for game code.
    JointState* physicsState() const { return state_.get(); }

protected:
    void physicsFieldChanged() override;

private:
    friend struct PhysicsWorldImpl;
    std::unique_ptr<JointState> state_;
    PhysicsWorldImpl* world_ = nullptr;  // the scene's physics, while this joint is registered
};

}  // namespace railhop
