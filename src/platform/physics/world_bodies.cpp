// The plumbing between the components and Bullet: colliders and bodies joining and leaving
// the world, their shapes and modes, and the calls a Rigidbody makes (forces, velocity, sleep).
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/numeric/portable_math.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

namespace railhop {

namespace {

// Bullet takes the filter group as a signed int. The cast keeps the layer's bit, which is tested
// against the collides row that addToWorld passes as the mask.
int groupOf(int layer) { return static_cast<int>(layerBit(layer)); }

// Scale components near zero would make Bullet divide by zero when rebuilding shapes.
Vec3 safeScale(const Vec3& s) { return glm::max(glm::abs(s), Vec3(1e-4f)); }

// Contacts are computed only where the solver needs them: two solid colliders, one of them
// dynamic. Trigger overlaps are tested exactly, by us, after the step.
void solidContactsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // configure marks triggers as having no contact response. Returning here makes no manifold,
    // but the pair stays in the broadphase, where collectTriggerEvents finds it.
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    // MovingPairFilter lets kinematic pairs through for the sake of triggers. Two solid ones end
    // here, since neither can be pushed.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}


}  // namespace

// Both layers must accept each other, so one cleared bit in either mask is enough to drop the
// pair. Only a pair of two static colliders is dropped for its modes; kinematic against static
// must stay, or a moving trigger would miss static colliders.
bool MovingPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    const ColliderState* a = stateOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ColliderState* b = stateOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    return a->mode != BodyMode::Static || b->mode != BodyMode::Static;
}

bool wantsWorld(const Collider& c) {
    return c.enabled() && !c.destroyRequested() && c.gameObject().activeInHierarchy();
}

PhysicsWorldImpl::PhysicsWorldImpl() {
    world.setGravity(toBt(settings.gravity));
    // Bullet then refreshes the bounding boxes of active objects only. Code that moves a sleeping
    // or static object has to see to its box itself.
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&solidContactsOnly);
}

// The states belong to their colliders, so they are only taken out of the world and marked, not
// freed. Joints go first because they refer to the bodies.
PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (JointState* j : joints) detachJoint(*j);
    for (ColliderState* s : colliders)
        if (s->inWorld) {
            world.removeRigidBody(s->object.get());
            s->inWorld = false;
        }
}

// Bakes the scale into the shape's own dimensions. The sizes kept in the state must match the
// Bullet shape, because placedShape feeds them to the exact overlap test. The old shape dies at
// emplace, so the object is given the new one before returning.
void PhysicsWorldImpl::buildShape(ColliderState& s, const ShapeDesc& d, const Vec3& rawScale) {
    const Vec3 scale = safeScale(rawScale);
    switch (d.kind) {
        case ShapeKind::Box: {
            const Vec3 half = glm::max(glm::abs(d.size) * 0.5f * scale, Vec3(1e-4f));
            s.shape.emplace<btBoxShape>(toBt(half));
            s.halfExtents = half;
            break;
        }
        case ShapeKind::Sphere:
            // A sphere cannot stretch, so the largest scale axis wins: radius 0.5 at scale (1, 2,
            // 1) gives 1.
            s.radius = std::max(std::fabs(d.radius) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
            s.shape.emplace<btSphereShape>(s.radius);
            break;
        case ShapeKind::Capsule: {
            const int axis = std::clamp(d.axis, 0, 2);
            // The radius follows the larger scale of the two axes across the capsule; for axis 1
            // these are 2 and 0.
            const float r = std::max(std::fabs(d.radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]), 1e-4f);
            // The height includes both round ends, while Bullet wants only the part between them.
            // Height 2 with radius 0.5 leaves 1; height 0.8 would leave -0.2, so it becomes 0 and
            // the capsule is a sphere.
            const float cylinder = std::max(0.0f, std::fabs(d.height) * scale[axis] - 2.0f * r);
            s.radius = r;
            s.halfSegment = cylinder * 0.5f;
            s.axis = axis;
            if (axis == 0)
                s.shape.emplace<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1)
                s.shape.emplace<btCapsuleShape>(r, cylinder);
            else
                s.shape.emplace<btCapsuleShapeZ>(r, cylinder);
            break;
        }
    }
    s.appliedShape = d;
    // The raw scale is kept, not the adjusted one, so that applyKinematic can compare it directly
    // with lossyScale.
    s.appliedScale = rawScale;
    s.object->setCollisionShape(s.convex());
}

// The object's origin is the collider's centre, which is also its centre of mass. The offset is
// scaled before it is turned: centre (0, 1, 0) at scale 2 without rotation lies 2 above the
// transform. A negative scale mirrors the offset.
btTransform PhysicsWorldImpl::poseOf(const Collider& c, const Vec3& scale) {
    const Transform& t = c.transform();
    const Quat q = t.rotation();
    const Vec3 p = t.position() + q * (c.center.value() * scale);
    return btTransform(toBt(q), toBt(p));
}

// A body decides the mode whenever there is one. Without it, a collider marked mobile is kinematic
// and the rest are static.
BodyMode PhysicsWorldImpl::modeFor(const ColliderState& s) const {
    if (s.body) return s.body->isKinematic ? BodyMode::Kinematic : BodyMode::Dynamic;
    return s.mobile ? BodyMode::Kinematic : BodyMode::Static;
}

void PhysicsWorldImpl::applyDynamicProps(ColliderState& s, const Rigidbody& b) {
    btRigidBody& o = *s.object;
    // Bullet takes a mass of zero to mean a static object, so a dynamic body keeps at least a tiny
    // mass.
    const float mass = std::max(b.mass.value(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (btConvexShape* shape = s.convex()) shape->calculateLocalInertia(mass, inertia);
    o.setMassProps(mass, inertia);
    o.updateInertiaTensor();
    // Bullet scales velocity by (1 - damping) to the power of the elapsed seconds, so 1 - e^-drag
    // yields the e^-drag fall per second. Drag 1 gives about 0.63, leaving 37 percent after one
    // second; negative drag counts as 0.
    const auto damping = [](float drag) { return std::clamp(1.0f - portable::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); };
    o.setDamping(damping(b.drag), damping(b.angularDrag));
    o.setGravity(b.useGravity ? toBt(settings.gravity) : btVector3(0, 0, 0));
    o.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    // These record the field values last applied, unclamped. addToWorld reads the gravity flag
    // from here.
    s.mass = b.mass;
    s.drag = b.drag;
    s.angularDrag = b.angularDrag;
    s.gravity = b.useGravity;
    s.freezeRotation = b.freezeRotation;
}

// Flags, mass and filter for the current mode; the object must be out of the world.
void PhysicsWorldImpl::configure(ColliderState& s) {
    btRigidBody& o = *s.object;
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (s.mode == BodyMode::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (s.mode == BodyMode::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Without this flag Bullet would overwrite the body's own gravity with the world's when it is
    // added, and useGravity false would be lost.
    o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (s.mode == BodyMode::Dynamic) {
        applyDynamicProps(s, *s.body);
    } else {
        // Zero mass means infinite mass to the solver, so contacts cannot push a static or
        // kinematic object.
        o.setMassProps(0, btVector3(0, 0, 0));
        o.updateInertiaTensor();
        o.setGravity(btVector3(0, 0, 0));
    }
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.clearForces();
}

void ColliderState::transformWritten(Transform&) {
    // While physics writes a pose back, the state it comes from must not be listed as moved. Other
    // colliders that observe the same transform still are.
    if (world->writingBack != this) world->list(*this);
}

void PhysicsWorldImpl::list(ColliderState& s) {
    if (s.listed) return;
    s.listed = true;
    listed.push_back(&s);
}

void PhysicsWorldImpl::listBody(Rigidbody& body) {
    for (Collider* c : body.ownColliders_)
        if (ColliderState* s = c->physicsState()) list(*s);
}

void PhysicsWorldImpl::queueForces(Rigidbody& body) {
    // The flag keeps each body in the queue once, however many calls add to its pending values
    // before the step.
    if (body.forcesQueued_) return;
    body.forcesQueued_ = true;
    forceQueue.push_back(&body);
}

// Keeps the list sorted by serial without duplicates; repeated calls change nothing. Call it after
// inWorld or trigger changes: collectSweptEnters reads the broadphase box of every entry, which
// exists only in the world.
void PhysicsWorldImpl::updateTriggerList(ColliderState& s) {
    const auto byAge = [](const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; };
    const auto at = std::lower_bound(triggerColliders.begin(), triggerColliders.end(), &s, byAge);
    const bool listedNow = at != triggerColliders.end() && *at == &s;
    const bool belongs = s.inWorld && s.trigger;
    if (belongs && !listedNow) triggerColliders.insert(at, &s);
    if (!belongs && listedNow) triggerColliders.erase(at);
}

void PhysicsWorldImpl::addToWorld(ColliderState& s) {
    if (!joints.empty()) jointsChanged = true;
    // collectContactEvents treats a collider that entered at this step as fresh and reads its
    // manifolds even if it was not awake.
    s.enteredAtStep = steps;
    btRigidBody& o = *s.object;
    world.addRigidBody(&o, groupOf(s.layer), static_cast<int>(settings.collides[s.layer]));
    if (s.mode == BodyMode::Dynamic) {
        // Set again because the gravity setting may have changed since configure ran.
        o.setGravity(s.gravity ? toBt(settings.gravity) : btVector3(0, 0, 0));
        // The forced call is needed: the plain setter leaves DISABLE_DEACTIVATION in place, which
        // a formerly kinematic body still carries.
        o.forceActivationState(settings.allowSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        o.activate(true);
    } else if (s.mode == BodyMode::Kinematic) {
        // Must follow addRigidBody, which puts objects flagged static to sleep; setMassProps with
        // zero mass sets that flag on kinematic ones too.
        o.forceActivationState(DISABLE_DEACTIVATION);
    }
    s.inWorld = true;
    updateTriggerList(s);
}

void PhysicsWorldImpl::removeFromWorld(ColliderState& s) {
    if (!s.inWorld) return;
    if (!joints.empty()) jointsChanged = true;
    // Joints let go while the body is still in the world, before Bullet removes it.
    detachJointsOf(s.object.get(), false);
    world.removeRigidBody(s.object.get());
    s.inWorld = false;
    updateTriggerList(s);
}

// Joins again with a new mode or filter. Only a change of mode resets the motion: a body
// that merely changes layer (a thrown item) keeps flying.
void PhysicsWorldImpl::readd(ColliderState& s, BodyMode mode, int layer) {
    // Bullet fixes the filter group and mask when an object is added, and configure needs it out
    // of the world, so every change goes through a removal.
    removeFromWorld(s);
    const bool modeChanged = mode != s.mode;
    s.mode = mode;
    s.layer = layer;
    if (modeChanged) configure(s);
    addToWorld(s);
}

// The order matters: the shape comes before configure, which derives inertia from it, and mode and
// layer are set before addToWorld reads them.
void PhysicsWorldImpl::join(ColliderState& s) {
    Collider& c = *s.owner;
    const Vec3 scale = c.transform().lossyScale();
    buildShape(s, c.shape(), scale);
    s.appliedCenter = c.center;
    const btTransform pose = poseOf(c, scale);
    s.object->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the distance between this pose and the
    // current one; an old value would give a false burst of speed.
    s.object->setInterpolationWorldTransform(pose);
    s.syncedVersion = c.transform().version();
    s.trigger = c.isTrigger;
    s.mobile = s.body != nullptr;
    s.mode = modeFor(s);
    s.layer = c.gameObject().layer();
    configure(s);
    addToWorld(s);
}

ColliderState* PhysicsWorldImpl::dynamicState(const Rigidbody& r) {
    if (!r.bodyCollider_) return nullptr;
    ColliderState* s = r.bodyCollider_->physicsState();
    // The test uses the mode in force, not the isKinematic field, whose change may still wait for
    // the next step. Null tells callers to queue the request or do nothing.
    return s && s->inWorld && s->mode == BodyMode::Dynamic && s->body == &r ? s : nullptr;
}

void PhysicsWorldImpl::refreshOwnColliders(Rigidbody& r) {
    r.ownColliders_.clear();
    for (Component* comp : r.gameObject().components())
        if (auto* c = dynamic_cast<Collider*>(comp)) r.ownColliders_.push_back(c);
}

// ---- the components' calls ----

void PhysicsWorldImpl::reserveScratch() {
    // Colliders join while a level loads; the lists fill while it runs. Pairs can outnumber
    // the colliders, so twice as many.
    const std::size_t room = std::max<std::size_t>(64, 2 * colliders.size());
    // The capacity of this one list stands for all, as they are reserved together. The first
    // collider reserves 64; the 65th raises that to 130, which lasts until the 131st.
    if (listed.capacity() >= colliders.size()) return;
    listed.reserve(room);
    syncing.reserve(room);
    forceQueue.reserve(room);
    awakeDynamics.reserve(room);
    triggerColliders.reserve(room);
    pendingSweeps.reserve(room);
    sweeping.reserve(room);
    sweptHits.reserve(room);
    sweptEnters.reserve(room);
    enteredBySweep.reserve(room);
    overlapping.reserve(room);
    overlappingNext.reserve(room);
    touching.reserve(room);
    touchingNext.reserve(room);
    events.reserve(room);
    stays.reserve(room);
    overlapFound.reserve(room);
    world.reserveBodies(room);
}

void PhysicsWorldImpl::addCollider(Collider& collider) {
    if (collider.state_) return;
    auto state = std::make_unique<ColliderState>();
    state->owner = &collider;
    state->world = this;
    // Serials only rise, which gives triggers and events a stable order by age.
    state->serial = nextSerial++;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
    state->object = std::make_unique<btRigidBody>(info);
    state->object->setUserPointer(state.get());
    colliders.push_back(state.get());
    reserveScratch();
    collider.transform().addObserver(*state);
    // Moving the pointer leaves the state at its address, so the observer, the user pointer and
    // the colliders list stay valid.
    collider.state_ = std::move(state);
    scene = &collider.scene();
    bindingsChanged = true;
    for (Rigidbody* r : bodies)
        if (&r->gameObject() == &collider.gameObject()) refreshOwnColliders(*r);
}

void PhysicsWorldImpl::removeCollider(Collider& collider) {
    ColliderState* s = collider.state_.get();
    if (!s) return;
    removeFromWorld(*s);
    detachJointsOf(s->object.get(), true);
    collider.transform().removeObserver(*s);
    std::erase(colliders, s);
    std::erase(sweeping, s);
    std::erase(listed, s);
    // Touches hold plain pointers that collectContactEvents follows at the next step, so they must
    // go with the collider.
    std::erase_if(touching, [s](const SolidTouch& t) { return t.a == s || t.b == s; });
    bindingsChanged = true;
    for (Rigidbody* r : bodies) {
        if (r->bodyCollider_ == &collider) r->bodyCollider_ = nullptr;
        std::erase(r->ownColliders_, &collider);
    }
}

void PhysicsWorldImpl::addBody(Rigidbody& body) {
    if (std::find(bodies.begin(), bodies.end(), &body) == bodies.end())
        bodies.push_back(&body);
    refreshOwnColliders(body);
    bindingsChanged = true;
}

void PhysicsWorldImpl::removeBody(Rigidbody& body) {
    std::erase(bodies, &body);
    std::erase(forceQueue, &body);
    bindingsChanged = true;
    for (ColliderState* s : colliders)
        if (s->body == &body) {
            s->body = nullptr;
            // The collider outlives its body and follows its transform from now on. If it was
            // dynamic, the mode change also clears its mass and velocity.
            if (s->inWorld) readd(*s, BodyMode::Kinematic, s->layer);
        }
}

void PhysicsWorldImpl::applyKinematic(Rigidbody& body) {
    if (!body.bodyCollider_) return;
    ColliderState* s = body.bodyCollider_->physicsState();
    if (!s || !s->inWorld || s->body != &body) return;
    const BodyMode mode = body.isKinematic ? BodyMode::Kinematic : BodyMode::Dynamic;
    // Setting the same mode again must not reach readd, which would detach its joints.
    if (mode == s->mode) return;
    // The body may have been moved since the last step: start from where its transform is now.
    Collider& c = *s->owner;
    const Vec3 scale = c.transform().lossyScale();
    if (scale != s->appliedScale) buildShape(*s, c.shape(), scale);
    const btTransform pose = poseOf(c, scale);
    s->object->setWorldTransform(pose);
    s->object->setInterpolationWorldTransform(pose);
    s->syncedVersion = c.transform().version();
    readd(*s, mode, s->layer);
}

void PhysicsWorldImpl::applyImpulse(Rigidbody& body, const Vec3& linear, const Vec3& angular) {
    if (ColliderState* s = dynamicState(body)) {
        s->object->activate(true);
        s->object->applyCentralImpulse(toBt(linear));
        s->object->applyTorqueImpulse(toBt(angular));
        return;
    }
    // Waiting impulses add up, unlike waiting velocities: 3 and then 5 along one axis are applied
    // as 8.
    body.pendingImpulse_ += linear;
    body.pendingAngularImpulse_ += angular;
    queueForces(body);
}

// Reads only what Bullet holds, so a velocity still waiting for the next step does not show here.
Vec3 PhysicsWorldImpl::bodyVelocity(const Rigidbody& body, bool angular) const {
    if (!body.bodyCollider_) return Vec3{0, 0, 0};
    ColliderState* s = body.bodyCollider_->physicsState();
    if (!s || !s->inWorld) return Vec3{0, 0, 0};
    return fromBt(angular ? s->object->getAngularVelocity() : s->object->getLinearVelocity());
}

void PhysicsWorldImpl::setBodyVelocity(Rigidbody& body, const Vec3& v, bool angular) {
    if (ColliderState* s = dynamicState(body)) {
        if (angular)
            s->object->setAngularVelocity(toBt(v));
        else
            s->object->setLinearVelocity(toBt(v));
        s->object->activate(true);
        return;
    }
    if (angular) {
        // A separate flag is needed because zero is a valid velocity to ask for. A later call
        // replaces the earlier value, and linear and angular requests wait independently.
        body.hasPendingAngularVelocity_ = true;
        body.pendingAngularVelocity_ = v;
    } else {
        body.hasPendingVelocity_ = true;
        body.pendingVelocity_ = v;
    }
    queueForces(body);
}

bool PhysicsWorldImpl::bodySleeping(const Rigidbody& body) const {
    ColliderState* s = dynamicState(body);
    // With allowSleep off, addToWorld disables deactivation, which Bullet counts as active, so
    // this stays false.
    return s && !s->object->isActive();
}

void PhysicsWorldImpl::wakeBody(Rigidbody& body) {
    if (ColliderState* s = dynamicState(body)) s->object->activate(true);
}

}  // namespace railhop
