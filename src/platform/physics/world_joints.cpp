// Ball joints between bodies, over Bullet's cone-twist constraint.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

namespace railhop {
namespace {

// A rotation whose X axis (the cone-twist constraint's twist axis) points along `axis`.
btMatrix3x3 basisAlong(const Vec3& axis) {
    const Vec3 x = glm::normalize(axis);
    // Crossing nearly parallel vectors gives almost zero, which cannot be normalized, so an axis
    // within about 26 degrees of vertical takes Z as helper. For (0, 1, 0) this yields z = (1, 0,
    // 0) and y = (0, 0, 1).
    const Vec3 helper = std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    const Vec3 z = glm::normalize(glm::cross(x, helper));
    const Vec3 y = glm::cross(z, x);
    // Bullet takes the elements row by row, so x, y and z end up as the columns.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

void applyLimits(btConeTwistConstraint& c, const BallJoint& joint) {
    const auto radians = [](float degrees) { return glm::radians(std::clamp(degrees, 0.0f, 180.0f)); };
    const float swing = radians(joint.swingLimit);
    c.setLimit(swing, swing, radians(joint.twistLimit));
}

}  // namespace

// The joint owns its state and `joints` only points to it. The constraint itself is built later,
// in syncJoints().
void PhysicsWorldImpl::addJoint(BallJoint& joint) {
    if (joint.state_) return;
    joint.state_ = std::make_unique<JointState>();
    joint.state_->owner = &joint;
    joints.push_back(joint.state_.get());
    jointsChanged = true;
}

void PhysicsWorldImpl::removeJoint(BallJoint& joint) {
    JointState* j = joint.state_.get();
    if (!j) return;
    detachJoint(*j);
    std::erase(joints, j);
}

// Keeps the constraint and its body pointers, so syncJoints() can add the same pair again with its
// old frames.
void PhysicsWorldImpl::detachJoint(JointState& j) {
    if (!j.inWorld) return;
    world.removeConstraint(j.constraint.get());
    j.inWorld = false;
}

void PhysicsWorldImpl::detachJointsOf(const btRigidBody* body, bool forget) {
    for (JointState* j : joints) {
        if (j->bodyA != body && j->bodyB != body) continue;
        detachJoint(*j);
        // The constraint refers to both bodies, so it must go before they do; the null pointers
        // make syncJoints() build a new one.
        if (forget) {
            j->constraint.reset();
            j->bodyA = j->bodyB = nullptr;
        }
    }
}

void PhysicsWorldImpl::syncJoints() {
    // A body's collider while it is in the world and simulated or moved by its transform.
    const auto inWorld = [](const Rigidbody* r) -> ColliderState* {
        if (!r || !r->bodyCollider_) return nullptr;
        ColliderState* s = r->bodyCollider_->physicsState();
        return s && s->inWorld && s->body == r && s->mode != BodyMode::Static ? s : nullptr;
    };
    jointsChanged = false;
    for (JointState* j : joints) {
        BallJoint& joint = *j->owner;
        ColliderState* a = joint.isActiveAndEnabled() ? inWorld(joint.gameObject().getComponent<Rigidbody>()) : nullptr;
        ColliderState* b = a ? inWorld(joint.connectedBody.value().get()) : nullptr;
        // At least one side must be dynamic, since the solver cannot move two kinematic bodies.
        if (!b || a == b || (a->mode != BodyMode::Dynamic && b->mode != BodyMode::Dynamic)) {
            detachJoint(*j);
            continue;
        }
        btRigidBody& bodyA = *a->object;
        btRigidBody& bodyB = *b->object;
        if (j->bodyA != &bodyA || j->bodyB != &bodyB) {
            detachJoint(*j);
            const Transform& t = joint.transform();
            const Vec3 axis = glm::length(joint.axis) > 1e-6f ? joint.axis : Vec3(0, 1, 0);
            // One world frame is expressed in each body's space, so the current pose satisfies the
            // joint. With unrotated bodies at x = 2 and x = 5 and the anchor at x = 3, the local
            // offsets are +1 and -2.
            const btTransform frame(basisAlong(t.rotation() * axis), toBt(t.transformPoint(joint.anchor)));
            j->constraint = std::make_unique<btConeTwistConstraint>(
                bodyA, bodyB, bodyA.getWorldTransform().inverse() * frame, bodyB.getWorldTransform().inverse() * frame);
            j->bodyA = &bodyA;
            j->bodyB = &bodyB;
        }
        applyLimits(*j->constraint, joint);
        // Bullet reads the collision choice only when the constraint is added, so a change means
        // removing and adding it again.
        if (j->inWorld && j->collision != joint.enableCollision) detachJoint(*j);
        if (!j->inWorld) {
            world.addConstraint(j->constraint.get(), !joint.enableCollision);
            j->collision = joint.enableCollision;
            j->inWorld = true;
            bodyA.activate(true);
            bodyB.activate(true);
        }
    }
}

}  // namespace railhop
