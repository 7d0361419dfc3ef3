// One fixed step: bring Bullet in line with the scene, advance it, write the bodies back,
// then collect and deliver the events.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

namespace railhop {

namespace {
// Colliders in the order they were registered: the order a full look takes them in.
bool olderFirst(const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; }
}  // namespace

void PhysicsWorldImpl::step() {
    sync();
    applyQueuedForces();
    // Contact reports give the velocities from before the step; a sleeping body stood still.
    world.unparkWoken();
    for (int i = 0; i < world.awakeCount(); ++i) {
        ColliderState* s = stateOf(world.awake(i));
        s->velocityBefore = fromBt(s->object->getLinearVelocity());
        s->awakeAtStep = steps;
    }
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
    const std::uint64_t changes = scene ? scene->stateChanges() : seenStateChanges + 1;
    if (bindingsChanged || changes != seenStateChanges) {
        seenStateChanges = changes;
        syncAll();
    } else {
        syncListed();
    }
    pendingSweeps.clear();
    if (jointsChanged) syncJoints();
}

void PhysicsWorldImpl::syncAll() {
    bindingsChanged = false;
    jointsChanged = true;
    for (ColliderState* s : listed) s->listed = false;
    listed.clear();
    bindBodies();
    for (ColliderState* s : colliders) switchTrigger(*s);
    sweeping.clear();
    for (ColliderState* s : colliders) syncOne(*s);
}

void PhysicsWorldImpl::syncListed() {
    sweeping.clear();
    if (listed.empty()) return;
    syncing.swap(listed);
    for (ColliderState* s : syncing) s->listed = false;
    // The same order as a full look: Bullet's broadphase and solver see changes in this order.
    std::sort(syncing.begin(), syncing.end(), olderFirst);
    for (ColliderState* s : syncing) switchTrigger(*s);
    for (ColliderState* s : syncing) syncOne(*s);
    syncing.clear();
}

// A switch between solid and trigger keeps the overlaps the collider already has.
void PhysicsWorldImpl::switchTrigger(ColliderState& s) {
    if (!s.inWorld || !wantsWorld(*s.owner) || s.owner->isTrigger == s.trigger) return;
    keepOverlapsOf(s);
    s.trigger = s.owner->isTrigger;
    updateTriggerList(s);
    int flags = s.object->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    // Static objects stay asleep in Bullet: waking one would only refresh its box every step.
    if (s.mode != BodyMode::Static) s.object->activate(true);
}

void PhysicsWorldImpl::syncOne(ColliderState& s) {
    if (!wantsWorld(*s.owner)) {
        removeFromWorld(s);
    } else if (!s.inWorld) {
        join(s);
    } else {
        follow(s, true);
    }
}

void PhysicsWorldImpl::applyQueuedForces() {
    for (Rigidbody* r : forceQueue) {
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
    for (Rigidbody* r : forceQueue) {
        r->pendingForce_ = r->pendingTorque_ = r->pendingImpulse_ = r->pendingAngularImpulse_ = Vec3{0, 0, 0};
        r->hasPendingVelocity_ = r->hasPendingAngularVelocity_ = false;
        r->forcesQueued_ = false;
    }
    forceQueue.clear();
}

void PhysicsWorldImpl::writeBackDynamicPoses() {
    // The awake list holds exactly the bodies the step moved (and kinematic ones); oldest first,
    // so that a parent body is written before a body below it.
    awakeDynamics.clear();
    for (int i = 0; i < world.awakeCount(); ++i) {
        ColliderState* s = stateOf(world.awake(i));
        if (s->mode == BodyMode::Dynamic && s->object->isActive()) awakeDynamics.push_back(s);
    }
    std::sort(awakeDynamics.begin(), awakeDynamics.end(),
              olderFirst);
    dynamicMoved = !awakeDynamics.empty();
    for (ColliderState* s : awakeDynamics) {
        Collider& c = *s->owner;
        Transform& t = c.transform();
        const btTransform& pose = s->object->getWorldTransform();
        const Quat q = fromBt(pose.getRotation());
        writingBack = s;  // its own write is no news; what hangs below it must follow
        t.setPositionAndRotation(fromBt(pose.getOrigin()) - q * (c.center.value() * s->appliedScale), q);
        writingBack = nullptr;
        s->syncedVersion = t.version();
    }
    // Colliders below a dynamic body catch up now, so this step's events see them where they
    // are; bodies moved by a parent body wait for the next step, as a teleport.
    if (listed.empty()) return;
    syncing.swap(listed);
    std::sort(syncing.begin(), syncing.end(), olderFirst);
    for (ColliderState* s : syncing) {
        if (s->inWorld && s->mode == BodyMode::Dynamic) {
            listed.push_back(s);
            continue;
        }
        s->listed = false;
        if (s->inWorld && s->owner->transform().version() != s->syncedVersion) follow(*s, false);
    }
    syncing.clear();
}
}  // namespace railhop
