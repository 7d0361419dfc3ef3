/*
 * Registers a ball joint with its scene's physics world and reports where its two anchor points
 * are. The answers come from the object's transform until a constraint exists, and from the Bullet
 * bodies after that.
 */
#include "platform/physics/joint.h"

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/physics_field_codec.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

namespace railhop {

BallJoint::BallJoint() = default;
BallJoint::~BallJoint() = default;

void BallJoint::awake() {
    world_ = PhysicsWorldImpl::in(scene());
    if (world_) world_->addJoint(*this);
}

void BallJoint::onDestroy() {
    if (world_) world_->removeJoint(*this);
    world_ = nullptr;
}

// Raises one flag for the whole world, not for this joint. Anchor and axis are plain fields, so
// writing them does not come through here.
void BallJoint::physicsFieldChanged() {
    if (world_) world_->jointsChanged = true;
}

// The constraint's frame is local to bodyA, so the body's pose carries its origin into world
// space.
Vec3 BallJoint::worldAnchor() const {
    if (!state_ || !state_->constraint) return transform().transformPoint(anchor);
    return fromBt(state_->bodyA->getWorldTransform() * state_->constraint->getAFrame().getOrigin());
}

Vec3 BallJoint::connectedWorldAnchor() const {
    // Uses this object's anchor too, so both points coincide until the constraint is made.
    if (!state_ || !state_->constraint) return transform().transformPoint(anchor);
    return fromBt(state_->bodyB->getWorldTransform() * state_->constraint->getBFrame().getOrigin());
}

// A constraint can exist while out of the world, so its presence alone is not enough.
bool BallJoint::holding() const { return state_ && state_->inWorld; }

void BallJoint::describe(TypeBuilder<BallJoint>& t) {
    t.field("connectedBody", &BallJoint::connectedBody);
    t.field("anchor", &BallJoint::anchor);
    t.field("axis", &BallJoint::axis);
    t.field("swingLimit", &BallJoint::swingLimit);
    t.field("twistLimit", &BallJoint::twistLimit);
    t.field("enableCollision", &BallJoint::enableCollision);
}

}  // namespace railhop
