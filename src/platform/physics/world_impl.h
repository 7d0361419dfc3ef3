#pragma once
// Internal to the physics folder: the physics world's state and the plumbing that colliders,
// bodies and joints call into (joining the world, waking bodies, queued forces). Never include
// this outside src/platform/physics (it pulls in Bullet).
#include <cstdint>
#include <vector>

#include "platform/core/ref.h"
#include "platform/physics/bullet_state.h"
#include "platform/physics/overlap.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/quiet_world.h"

namespace railhop {

class BallJoint;
struct JointState;

using PairKey = std::uint64_t;

inline PairKey pairKey(const ColliderState& a, const ColliderState& b) {
    const std::uint64_t lo = std::min(a.serial, b.serial);
    const std::uint64_t hi = std::max(a.serial, b.serial);
    return (lo << 32) | hi;
}

/// Only pairs with something that moves are worth a broadphase pair: two colliders that both
/// stand still can raise no event and exchange no impulse.
struct MovingPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// One event of a step, delivered after every event of the step has been collected.
struct PhysicsEvent {
    enum Kind { Enter, Stay, Contact } kind;
    Ref<Collider> a, b;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};    // from b towards a
    Vec3 relative{0, 0, 0};  // a's velocity minus b's, before the step
    std::uint32_t serialA = 0, serialB = 0;
};

/// Two solid colliders in contact (sorted by key).
struct SolidTouch {
    PairKey key;
    ColliderState* a;
    ColliderState* b;
    friend bool operator<(const SolidTouch& x, const SolidTouch& y) { return x.key < y.key; }
};

struct SweptHit {
    float fraction;
    ColliderState* other;
};

struct SweptEnter {
    float fraction;
    std::uint32_t serial;  // the crossed collider's; ties go by collider age
    std::uint32_t moverSerial;
    PairKey key;
    Ref<Collider> mover, other;
};

struct PendingSweep {
    Ref<GameObject> object;
    std::uint64_t version;
};

struct PhysicsWorldImpl {
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    QuietDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    QuietWorld world{&dispatcher, &broadphase, &solver, &config};
    MovingPairFilter filter;

    Scene* scene = nullptr;
    double accumulator = 0.0;
    std::uint64_t steps = 0;
    std::uint32_t nextSerial = 1;
    bool dynamicMoved = false;  // an awake dynamic body moved in this step

    std::vector<ColliderState*> colliders;  // registration order
    std::vector<Rigidbody*> bodies;
    std::vector<JointState*> joints;  // registration order (the solver's order)
    std::vector<ColliderState*> triggerColliders;  // triggers in the world, by age: what solid movers sweep against

    // What changed since the last step. Physics never polls: transforms, fields, flags and
    // registrations tell it.
    std::vector<ColliderState*> listed;   // moved, joined or changed colliders (ColliderState::listed)
    std::vector<ColliderState*> syncing;  // scratch: `listed`, sorted by age, while a step takes it in
    std::vector<Rigidbody*> forceQueue;   // bodies with queued forces, impulses or velocities
    std::uint64_t seenStateChanges = ~std::uint64_t{0};  // Scene::stateChanges() at the last full sync
    bool bindingsChanged = true;  // colliders or bodies came or went: bind them again, look at all
    bool jointsChanged = false;   // a joint or one of its bodies changed
    const ColliderState* writingBack = nullptr;  // the body whose pose is being written back
    std::vector<ColliderState*> awakeDynamics;  // scratch: bodies written back this step, by age

    // Buffers kept across steps.
    std::vector<PendingSweep> pendingSweeps;
    std::vector<ColliderState*> sweeping;
    std::vector<SweptHit> sweptHits;
    std::vector<SweptEnter> sweptEnters;
    std::vector<PairKey> enteredBySweep;
    std::vector<PairKey> overlapping, overlappingNext;  // sorted
    std::vector<SolidTouch> touching, touchingNext;          // sorted
    std::vector<PhysicsEvent> events;
    std::vector<PhysicsEvent> stays;
    mutable std::vector<Collider*> overlapFound;  // PhysicsWorld::overlapSphere's kept list

    PhysicsWorldImpl();
    ~PhysicsWorldImpl();
    static PhysicsWorldImpl& of(PhysicsWorld& world) { return *world.impl_; }
    /// The physics of `scene`, or null when it has none (components then do nothing).
    static PhysicsWorldImpl* in(Scene& scene);

    // ---- plumbing for the components (world_bodies.cpp) ----
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    /// Gives every per-step list room for all the colliders, so that a busy step grows none.
    void reserveScratch();
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    /// Applies a kinematic switch to the body's collider now.
    void applyKinematic(Rigidbody& body);
    /// Applies an impulse now, or queues it for a body not in the world yet.
    void applyImpulse(Rigidbody& body, const Vec3& linear, const Vec3& angular);
    Vec3 bodyVelocity(const Rigidbody& body, bool angular) const;
    void setBodyVelocity(Rigidbody& body, const Vec3& v, bool angular);
    bool bodySleeping(const Rigidbody& body) const;
    void wakeBody(Rigidbody& body);
    /// The body's collider state while it is dynamic and in the world, or null.
    static ColliderState* dynamicState(const Rigidbody& r);

    // ---- joints (world_joints.cpp) ----
    void addJoint(BallJoint& joint);
    void removeJoint(BallJoint& joint);
    /// Puts every joint in or out of the solver as its two bodies allow, after the colliders' sync.
    void syncJoints();
    /// Takes out of the solver every joint on this Bullet body (it is leaving the world); with
    /// `forget`, also drops their constraints (the body is being destroyed).
    void detachJointsOf(const btRigidBody* body, bool forget);
    void detachJoint(JointState& j);

    // ---- shapes, modes and joining (world_bodies.cpp) ----
    void buildShape(ColliderState& s, const ShapeDesc& d, const Vec3& rawScale);
    static btTransform poseOf(const Collider& c, const Vec3& scale);
    BodyMode modeFor(const ColliderState& s) const;
    void applyDynamicProps(ColliderState& s, const Rigidbody& b);
    void configure(ColliderState& s);
    void addToWorld(ColliderState& s);
    void removeFromWorld(ColliderState& s);
    void readd(ColliderState& s, BodyMode mode, int layer);
    /// Keeps triggerColliders in line with the collider's trigger flag and presence.
    void updateTriggerList(ColliderState& s);
    void join(ColliderState& s);
    /// Which colliders share a body's object, found once when either joins (not every step).
    static void refreshOwnColliders(Rigidbody& r);

    // ---- what changed (world_bodies.cpp) ----
    /// Lists a collider to be looked at next step (its transform, fields or flags changed).
    void list(ColliderState& s);
    /// Lists every collider of a body (one of its fields changed).
    void listBody(Rigidbody& body);
    /// Remembers a body with queued forces for the next step.
    void queueForces(Rigidbody& body);

    // ---- one step (world_step.cpp) ----
    void step();
    void sync();
    /// Looks at every collider (after flags, layers or registrations changed).
    void syncAll();
    /// Looks at the listed colliders only, oldest first.
    void syncListed();
    void switchTrigger(ColliderState& s);
    void syncOne(ColliderState& s);
    void bindBodies();
    void follow(ColliderState& s, bool mayBeSwept);
    bool sweptMoveFor(const Collider& c) const;
    void applyQueuedForces();
    void clearQueuedForces();
    void writeBackDynamicPoses();

    // ---- events (world_events.cpp) ----
    bool touchingNow(ColliderState& a, ColliderState& b);
    void keepOverlapsOf(ColliderState& s);
    void collectSweptEnters();
    void collectTriggerEvents();
    void collectContactEvents();
    void deliver();

    /// Calls visit(a, b) for every broadphase pair of two of our colliders.
    template <class Visit>
    void forEachBroadphasePair(Visit&& visit) {
        btOverlappingPairCache* cache = world.getPairCache();
        const int n = cache->getNumOverlappingPairs();
        btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
        for (int i = 0; i < n; ++i) {
            ColliderState* a = stateOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
            ColliderState* b = stateOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
            if (a && b) visit(a, b);
        }
    }
};

/// A collider takes part while it is enabled, not being destroyed and active in the hierarchy.
bool wantsWorld(const Collider& c);

/// The collider's built shape at its current pose in Bullet.
PlacedShape placedShape(const ColliderState& s);

}  // namespace railhop
