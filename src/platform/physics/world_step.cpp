// One fixed step: bring Bullet in line with the scene, advance it, write the bodies back,
// then collect and deliver the events.
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

namespace railhop {

void PhysicsWorldImpl::step() {
    sync();
    applyQueuedForces();
    for (ColliderState* s : colliders)
        if (s->inWorld && s->mode != BodyMode::Static) s->velocityBefore = fromBt(s->object->getLinearVelocity());
    world.stepSimulation(static_cast<btScalar>(settings.fixedStep), 0);
    clearQueuedForces();
    writeBackDynamicPoses();
    events.clear();
    collectSweptEnters();
    collectTriggerEvents();
    collectContactEvents();
    ++steps;
    deliver();
}

bool PhysicsWorldImpl::sweptMoveFor(const Collider& c) const {
    for (const PendingSweep& p : pendingSweeps) {
        const GameObject* o = p.object.get();
        if (o && o->transform().version() == p.version && c.transform().isChildOf(o->transform())) return true;
    }
    return false;
}





void PhysicsWorldImpl::bindBodies() {
    for (ColliderState* s : colliders) s->body = nullptr;
    for (Rigidbody* r : bodies) {
        r->bodyCollider_ = nullptr;
        if (r->destroyRequested() || !r->gameObject().activeInHierarchy()) continue;
        for (Collider* c : r->ownColliders_) {
            if (c->physicsState() && wantsWorld(*c)) {
                r->bodyCollider_ = c;
                c->physicsState()->body = r;
                break;
            }
        }
    }
}

// Brings one collider in the world in line with its component and transform.
void PhysicsWorldImpl::follow(ColliderState& s, bool mayBeSwept) {
    Collider& c = *s.owner;
    Transform& t = c.transform();
    const std::uint64_t version = t.version();
    const bool moved = version != s.syncedVersion || c.center != s.appliedCenter;
    if (moved || s.body) s.mobile = true;

    const BodyMode mode = modeFor(s);
    const int layer = c.gameObject().layer();
    if (mode != s.mode || layer != s.layer) readd(s, mode, layer);

    const Vec3 scale = moved ? t.lossyScale() : s.appliedScale;
    const ShapeDesc desc = c.shape();
    const bool reshaped = desc != s.appliedShape || scale != s.appliedScale;
    if (reshaped) {
        buildShape(s, desc, scale);
        if (s.mode == BodyMode::Dynamic) applyDynamicProps(s, *s.body);
    } else if (s.mode == BodyMode::Dynamic &&
               (s.body->mass != s.mass || s.body->drag != s.drag || s.body->angularDrag != s.angularDrag ||
                s.body->useGravity != s.gravity || s.body->freezeRotation != s.freezeRotation)) {
        applyDynamicProps(s, *s.body);
    }

    if (moved) {
        const btTransform pose = poseOf(c, scale);
        if (mayBeSwept && sweptMoveFor(c)) {
            s.sweepFrom = s.object->getWorldTransform();
            sweeping.push_back(&s);
        }
        s.object->setWorldTransform(pose);
        if (s.mode != BodyMode::Kinematic) s.object->setInterpolationWorldTransform(pose);
        if (s.mode == BodyMode::Dynamic) s.object->activate(true);
        s.appliedCenter = c.center;
        s.syncedVersion = version;
    }
    if ((moved || reshaped) && s.mode != BodyMode::Dynamic) world.updateSingleAabb(s.object.get());
}

void PhysicsWorldImpl::sync() {
    bindBodies();
    for (ColliderState* s : colliders)
        if (s->inWorld && wantsWorld(*s->owner) && s->owner->isTrigger != s->trigger) {
            keepOverlapsOf(*s);
            s->trigger = s->owner->isTrigger;
            int flags = s->object->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
            if (s->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            s->object->setCollisionFlags(flags);
            s->object->activate(true);
        }

    sweeping.clear();
    for (ColliderState* s : colliders) {
        Collider& c = *s->owner;
        if (!wantsWorld(c)) {
            removeFromWorld(*s);
            continue;
        }
        if (!s->inWorld) {
            join(*s);
            continue;
        }
        follow(*s, true);
    }
    pendingSweeps.clear();
    syncJoints();
}


void PhysicsWorldImpl::applyQueuedForces() {
    for (Rigidbody* r : bodies) {
        ColliderState* s = dynamicState(*r);
        if (!s) continue;
        btRigidBody& o = *s->object;
        bool wake = false;
        if (r->hasPendingVelocity_) o.setLinearVelocity(toBt(r->pendingVelocity_)), wake = true;
        if (r->hasPendingAngularVelocity_) o.setAngularVelocity(toBt(r->pendingAngularVelocity_)), wake = true;
        const Vec3 zero{0, 0, 0};
        if (r->pendingImpulse_ != zero) o.applyCentralImpulse(toBt(r->pendingImpulse_)), wake = true;
        if (r->pendingAngularImpulse_ != zero) o.applyTorqueImpulse(toBt(r->pendingAngularImpulse_)), wake = true;
        if (r->pendingForce_ != zero) o.applyCentralForce(toBt(r->pendingForce_)), wake = true;
        if (r->pendingTorque_ != zero) o.applyTorque(toBt(r->pendingTorque_)), wake = true;
        if (wake) o.activate(true);
    }
}

void PhysicsWorldImpl::clearQueuedForces() {
    for (Rigidbody* r : bodies) {
        r->pendingForce_ = r->pendingTorque_ = r->pendingImpulse_ = r->pendingAngularImpulse_ = Vec3{0, 0, 0};
        r->hasPendingVelocity_ = r->hasPendingAngularVelocity_ = false;
    }
}

void PhysicsWorldImpl::writeBackDynamicPoses() {
    dynamicMoved = false;
    for (ColliderState* s : colliders) {
        if (!s->inWorld || s->mode != BodyMode::Dynamic || !s->object->isActive()) continue;
        dynamicMoved = true;
        Collider& c = *s->owner;
        Transform& t = c.transform();
        const btTransform& pose = s->object->getWorldTransform();
        const Quat q = fromBt(pose.getRotation());
        t.setPositionAndRotation(fromBt(pose.getOrigin()) - q * (c.center * s->appliedScale), q);
        s->syncedVersion = t.version();
    }
    // Colliders below a dynamic body (and any moved by its handlers' earlier writes)
    // catch up now, so this step's events see them where they are.
    for (ColliderState* s : colliders)
        if (s->inWorld && s->mode != BodyMode::Dynamic && s->owner->transform().version() != s->syncedVersion)
            follow(*s, false);
}
}  // namespace railhop
