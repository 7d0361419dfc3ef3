#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/bullet_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/clock.h"

namespace railhop {

namespace {

using PairKey = std::uint64_t;

PairKey pairKey(const ColliderState& a, const ColliderState& b) {
    const std::uint64_t lo = std::min(a.serial, b.serial);
    const std::uint64_t hi = std::max(a.serial, b.serial);
    return (lo << 32) | hi;
}

bool contains(const std::vector<PairKey>& sorted, PairKey key) {
    return std::binary_search(sorted.begin(), sorted.end(), key);
}

void insertSorted(std::vector<PairKey>& sorted, PairKey key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key);
    if (it == sorted.end() || *it != key) sorted.insert(it, key);
}

bool wants(const Collider& c) {
    return c.enabled() && !c.destroyRequested() && c.gameObject().activeInHierarchy();
}

int groupOf(int layer) { return static_cast<int>(layerBit(layer)); }

// Scale components near zero would make Bullet divide by zero when rebuilding shapes.
Vec3 safeScale(const Vec3& s) { return glm::max(glm::abs(s), Vec3(1e-4f)); }

// Only pairs with something that moves are worth a broadphase pair: two colliders that
// both stand still can raise no event and exchange no impulse.
struct MovingPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
        if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
        const ColliderState* a = stateOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ColliderState* b = stateOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        return a->mode != BodyMode::Static || b->mode != BodyMode::Static;
    }
};

// Contacts are computed only where the solver needs them: two solid colliders, one of them
// dynamic. Trigger overlaps are tested exactly, by us, after the step.
void solidContactsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Exact overlap of two oriented boxes by the separating axis test (touching counts).
bool boxesTouch(const btTransform& ta, const btVector3& a, const btTransform& tb, const btVector3& b) {
    const btMatrix3x3& ma = ta.getBasis();
    const btMatrix3x3& mb = tb.getBasis();
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = ma.getColumn(i).dot(mb.getColumn(j));
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
        }
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    const float t[3] = {d.dot(ma.getColumn(0)), d.dot(ma.getColumn(1)), d.dot(ma.getColumn(2))};
    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::fabs(t[i]) > a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// Squared distance from a point to an oriented box.
float boxPointDistance2(const btTransform& tb, const btVector3& half, const btVector3& point) {
    const btVector3 local = tb.invXform(point);
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::fabs(local[i]) - half[i];
        if (excess > 0) d2 += excess * excess;
    }
    return d2;
}

// The nearest point to `point` on a capsule's core segment.
btVector3 segmentPoint(const btTransform& t, int axis, float halfSegment, const btVector3& point) {
    const btVector3 dir = t.getBasis().getColumn(axis);
    const float along = std::clamp((point - t.getOrigin()).dot(dir), -halfSegment, halfSegment);
    return t.getOrigin() + dir * along;
}

struct TouchTest final : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0.0f) touching = true;
        return 0;
    }
};

struct LayerRay final : btCollisionWorld::ClosestRayResultCallback {
    LayerRay(const btVector3& from, const btVector3& to, LayerMask mask, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), mask_(mask), ignore_(ignore) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == ignore_) return false;
        const ColliderState* s = stateOf(object);
        return s && s->inWorld && (mask_ & layerBit(s->owner->gameObject().layer()));
    }
    LayerMask mask_;
    const btCollisionObject* ignore_;
};

struct SweptHit {
    float fraction;
    ColliderState* other;
};

struct Event {
    enum Kind { Enter, Stay, Contact } kind;
    Ref<Collider> a, b;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};    // from b towards a
    Vec3 relative{0, 0, 0};  // a's velocity minus b's, before the step
    std::uint32_t serialA = 0, serialB = 0;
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

}  // namespace

struct PhysicsWorldImpl {
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    MovingPairFilter filter;

    Scene* scene = nullptr;
    double accumulator = 0.0;
    std::uint64_t steps = 0;
    std::uint32_t nextSerial = 1;
    bool dynamicMoved = false;  // an awake dynamic body moved in this step

    std::vector<ColliderState*> colliders;  // registration order
    std::vector<Rigidbody*> bodies;

    // Buffers kept across steps.
    std::vector<PendingSweep> pendingSweeps;
    std::vector<ColliderState*> sweeping;
    std::vector<SweptHit> sweptHits;
    std::vector<SweptEnter> sweptEnters;
    std::vector<PairKey> enteredBySweep;
    std::vector<PairKey> overlapping, overlappingNext;  // sorted
    std::vector<PairKey> touching, touchingNext;        // sorted
    std::vector<Event> events;
    std::vector<Event> stays;

    PhysicsWorldImpl() {
        world.setGravity(toBt(settings.gravity));
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.setNearCallback(&solidContactsOnly);
    }

    ~PhysicsWorldImpl() {
        for (ColliderState* s : colliders)
            if (s->inWorld) {
                world.removeRigidBody(s->object.get());
                s->inWorld = false;
            }
    }

    // ---- shapes and poses ----

    void buildShape(ColliderState& s, const ShapeDesc& d, const Vec3& rawScale) {
        const Vec3 scale = safeScale(rawScale);
        switch (d.kind) {
            case ShapeKind::Box: {
                const Vec3 half = glm::max(glm::abs(d.size) * 0.5f * scale, Vec3(1e-4f));
                s.shape.emplace<btBoxShape>(toBt(half));
                s.halfExtents = half;
                break;
            }
            case ShapeKind::Sphere:
                s.radius = std::max(std::fabs(d.radius) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
                s.shape.emplace<btSphereShape>(s.radius);
                break;
            case ShapeKind::Capsule: {
                const int axis = std::clamp(d.axis, 0, 2);
                const float r = std::max(std::fabs(d.radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]), 1e-4f);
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
        s.appliedScale = rawScale;
        s.object->setCollisionShape(s.convex());
    }

    static btTransform poseOf(const Collider& c, const Vec3& scale) {
        const Transform& t = c.transform();
        const Quat q = t.rotation();
        const Vec3 p = t.position() + q * (c.center * scale);
        return btTransform(toBt(q), toBt(p));
    }

    // ---- adding, removing, configuring ----

    BodyMode modeFor(const ColliderState& s) const {
        if (s.body) return s.body->isKinematic ? BodyMode::Kinematic : BodyMode::Dynamic;
        return s.mobile ? BodyMode::Kinematic : BodyMode::Static;
    }

    void applyDynamicProps(ColliderState& s, const Rigidbody& b) {
        btRigidBody& o = *s.object;
        const float mass = std::max(b.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (btConvexShape* shape = s.convex()) shape->calculateLocalInertia(mass, inertia);
        o.setMassProps(mass, inertia);
        o.updateInertiaTensor();
        const auto damping = [](float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); };
        o.setDamping(damping(b.drag), damping(b.angularDrag));
        o.setGravity(b.useGravity ? toBt(settings.gravity) : btVector3(0, 0, 0));
        s.mass = b.mass;
        s.drag = b.drag;
        s.angularDrag = b.angularDrag;
        s.gravity = b.useGravity;
    }

    // Flags, mass and filter for the current mode; the object must be out of the world.
    void configure(ColliderState& s) {
        btRigidBody& o = *s.object;
        int flags = o.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (s.mode == BodyMode::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
        if (s.mode == BodyMode::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o.setCollisionFlags(flags);
        o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (s.mode == BodyMode::Dynamic) {
            applyDynamicProps(s, *s.body);
        } else {
            o.setMassProps(0, btVector3(0, 0, 0));
            o.updateInertiaTensor();
            o.setGravity(btVector3(0, 0, 0));
        }
        o.setLinearVelocity(btVector3(0, 0, 0));
        o.setAngularVelocity(btVector3(0, 0, 0));
        o.clearForces();
    }

    void addToWorld(ColliderState& s) {
        btRigidBody& o = *s.object;
        world.addRigidBody(&o, groupOf(s.layer), static_cast<int>(settings.collides[s.layer]));
        if (s.mode == BodyMode::Dynamic) {
            o.setGravity(s.gravity ? toBt(settings.gravity) : btVector3(0, 0, 0));
            o.forceActivationState(settings.allowSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
            o.activate(true);
        } else if (s.mode == BodyMode::Kinematic) {
            o.forceActivationState(DISABLE_DEACTIVATION);
        }
        s.inWorld = true;
    }

    void removeFromWorld(ColliderState& s) {
        if (!s.inWorld) return;
        world.removeRigidBody(s.object.get());
        s.inWorld = false;
    }

    // Joins again with a new mode or filter. Only a change of mode resets the motion: a body
    // that merely changes layer (a thrown item) keeps flying.
    void readd(ColliderState& s, BodyMode mode, int layer) {
        removeFromWorld(s);
        const bool modeChanged = mode != s.mode;
        s.mode = mode;
        s.layer = layer;
        if (modeChanged) configure(s);
        addToWorld(s);
    }

    void join(ColliderState& s) {
        Collider& c = *s.owner;
        const Vec3 scale = c.transform().lossyScale();
        buildShape(s, c.shape(), scale);
        s.appliedCenter = c.center;
        const btTransform pose = poseOf(c, scale);
        s.object->setWorldTransform(pose);
        s.object->setInterpolationWorldTransform(pose);
        s.syncedVersion = c.transform().version();
        s.trigger = c.isTrigger;
        s.mobile = s.body != nullptr;
        s.mode = modeFor(s);
        s.layer = c.gameObject().layer();
        configure(s);
        addToWorld(s);
    }

    // ---- the step ----

    bool sweptMoveFor(const Collider& c) const {
        for (const PendingSweep& p : pendingSweeps) {
            const GameObject* o = p.object.get();
            if (o && o->transform().version() == p.version && c.transform().isChildOf(o->transform())) return true;
        }
        return false;
    }

    bool touchingNow(ColliderState& a, ColliderState& b) {
        // Exact tests of our own for the common shapes; Bullet's general one for the rest.
        const ShapeKind ka = a.appliedShape.kind, kb = b.appliedShape.kind;
        const btTransform& ta = a.object->getWorldTransform();
        const btTransform& tb = b.object->getWorldTransform();
        if (ka == ShapeKind::Box && kb == ShapeKind::Box)
            return boxesTouch(ta, toBt(a.halfExtents), tb, toBt(b.halfExtents));
        if (ka == ShapeKind::Sphere && kb == ShapeKind::Sphere)
            return (ta.getOrigin() - tb.getOrigin()).length() <= a.radius + b.radius;
        if (ka == ShapeKind::Box && kb == ShapeKind::Sphere)
            return boxPointDistance2(ta, toBt(a.halfExtents), tb.getOrigin()) <= b.radius * b.radius;
        if (ka == ShapeKind::Sphere && kb == ShapeKind::Box)
            return boxPointDistance2(tb, toBt(b.halfExtents), ta.getOrigin()) <= a.radius * a.radius;
        if (ka == ShapeKind::Capsule && kb == ShapeKind::Sphere)
            return (segmentPoint(ta, a.axis, a.halfSegment, tb.getOrigin()) - tb.getOrigin()).length() <= a.radius + b.radius;
        if (ka == ShapeKind::Sphere && kb == ShapeKind::Capsule)
            return (segmentPoint(tb, b.axis, b.halfSegment, ta.getOrigin()) - ta.getOrigin()).length() <= a.radius + b.radius;
        TouchTest test;
        world.contactPairTest(a.object.get(), b.object.get(), test);
        return test.touching;
    }

    // A collider that switches between solid and trigger keeps the overlaps it already has,
    // so that the switch raises no new enter. Poses are still those of the last step here.
    void keepOverlapsOf(ColliderState& s) {
        forEachBroadphasePair([&](ColliderState* a, ColliderState* b) {
            if ((a == &s || b == &s) && touchingNow(*a, *b)) insertSorted(overlapping, pairKey(*a, *b));
        });
    }

    // Calls visit(a, b) for every broadphase pair of two of our colliders.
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

    // Which colliders share a body's object, found once when either joins (not every step).
    static void refreshOwnColliders(Rigidbody& r) {
        r.ownColliders_.clear();
        for (Component* comp : r.gameObject().components())
            if (auto* c = dynamic_cast<Collider*>(comp)) r.ownColliders_.push_back(c);
    }

    void bindBodies() {
        for (ColliderState* s : colliders) s->body = nullptr;
        for (Rigidbody* r : bodies) {
            r->bodyCollider_ = nullptr;
            if (r->destroyRequested() || !r->gameObject().activeInHierarchy()) continue;
            for (Collider* c : r->ownColliders_) {
                if (c->physicsState() && wants(*c)) {
                    r->bodyCollider_ = c;
                    c->physicsState()->body = r;
                    break;
                }
            }
        }
    }

    // Brings one collider in the world in line with its component and transform.
    void follow(ColliderState& s, bool mayBeSwept) {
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
                    s.body->useGravity != s.gravity)) {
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

    void sync() {
        bindBodies();
        for (ColliderState* s : colliders)
            if (s->inWorld && wants(*s->owner) && s->owner->isTrigger != s->trigger) {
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
            if (!wants(c)) {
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
    }

    static ColliderState* dynamicState(const Rigidbody& r) {
        if (!r.bodyCollider_) return nullptr;
        ColliderState* s = r.bodyCollider_->physicsState();
        return s && s->inWorld && s->mode == BodyMode::Dynamic && s->body == &r ? s : nullptr;
    }

    void applyQueuedForces() {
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

    void clearQueuedForces() {
        for (Rigidbody* r : bodies) {
            r->pendingForce_ = r->pendingTorque_ = r->pendingImpulse_ = r->pendingAngularImpulse_ = Vec3{0, 0, 0};
            r->hasPendingVelocity_ = r->hasPendingAngularVelocity_ = false;
        }
    }

    void writeBackDynamicPoses() {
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

    void collectSweptEnters() {
        sweptEnters.clear();
        enteredBySweep.clear();
        for (ColliderState* s : sweeping) {
            if (!s->inWorld) continue;
            const btTransform& to = s->object->getWorldTransform();
            if ((to.getOrigin() - s->sweepFrom.getOrigin()).length2() < 1e-12f) continue;
            struct Sweep final : btCollisionWorld::ConvexResultCallback {
                Sweep(ColliderState& self, const PhysicsSettings& settings, const std::vector<PairKey>& overlapping,
                      std::vector<SweptHit>& hits)
                    : self_(self), settings_(settings), overlapping_(overlapping), hits_(hits) {}
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                    const ColliderState* o = stateOf(object);
                    if (!o || o == &self_ || !o->inWorld) return false;
                    if (!self_.trigger && !o->trigger) return false;
                    if ((settings_.collides[self_.layer] & layerBit(o->layer)) == 0) return false;
                    // A pair that already overlaps raises no enter: skip its (penetrating, costly) cast.
                    return !contains(overlapping_, pairKey(self_, *o));
                }
                btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
                    hits_.push_back({r.m_hitFraction, stateOf(r.m_hitCollisionObject)});
                    return m_closestHitFraction;  // keep looking: every crossing counts
                }
                ColliderState& self_;
                const PhysicsSettings& settings_;
                const std::vector<PairKey>& overlapping_;
                std::vector<SweptHit>& hits_;
            };
            sweptHits.clear();
            Sweep sweep(*s, settings, overlapping, sweptHits);
            world.convexSweepTest(s->convex(), s->sweepFrom, to, sweep, 0.0f);
            for (const SweptHit& h : sweptHits) {
                const PairKey key = pairKey(*s, *h.other);
                if (contains(overlapping, key)) continue;
                bool seen = false;
                for (const SweptEnter& e : sweptEnters) seen = seen || e.key == key;
                if (seen) continue;
                sweptEnters.push_back({h.fraction, h.other->serial, s->serial, key, Ref<Collider>(s->owner),
                                       Ref<Collider>(h.other->owner)});
            }
        }
        std::sort(sweptEnters.begin(), sweptEnters.end(), [](const SweptEnter& x, const SweptEnter& y) {
            return x.fraction != y.fraction ? x.fraction < y.fraction : x.serial < y.serial;
        });
        for (const SweptEnter& e : sweptEnters) {
            // Within the pair the older collider's object hears first, as for every event.
            const bool moverOlder = e.moverSerial < e.serial;
            events.push_back({Event::Enter, moverOlder ? e.mover : e.other, moverOlder ? e.other : e.mover});
            insertSorted(enteredBySweep, e.key);
        }
    }

    void collectTriggerEvents() {
        // Pairs are only as fresh as their bounding boxes: the step moved the awake dynamic
        // bodies (and what hangs below them), so bring the pairs up to the new poses.
        if (dynamicMoved) {
            world.updateAabbs();
            world.computeOverlappingPairs();
        }
        overlappingNext.clear();
        stays.clear();
        const std::size_t firstEnter = events.size();
        forEachBroadphasePair([&](ColliderState* a, ColliderState* b) {
            if (!a->inWorld || !b->inWorld) return;
            if (a->serial > b->serial) std::swap(a, b);
            const PairKey key = pairKey(*a, *b);
            const bool isTriggerPair = a->trigger || b->trigger;
            const bool was = contains(overlapping, key);
            if (!isTriggerPair && !was) return;
            if (!touchingNow(*a, *b)) return;
            overlappingNext.push_back(key);
            if (!isTriggerPair || contains(enteredBySweep, key)) return;
            Event e{Event::Enter, Ref<Collider>(a->owner), Ref<Collider>(b->owner)};
            e.serialA = a->serial;
            e.serialB = b->serial;
            if (was) {
                e.kind = Event::Stay;
                stays.push_back(std::move(e));
            } else {
                events.push_back(std::move(e));
            }
        });
        const auto byAge = [](const Event& x, const Event& y) {
            return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
        };
        std::sort(events.begin() + static_cast<std::ptrdiff_t>(firstEnter), events.end(), byAge);
        std::sort(stays.begin(), stays.end(), byAge);
        events.insert(events.end(), stays.begin(), stays.end());
        // Swept enters that ended outside the trigger are done; the rest stay tracked.
        std::sort(overlappingNext.begin(), overlappingNext.end());
        overlappingNext.erase(std::unique(overlappingNext.begin(), overlappingNext.end()), overlappingNext.end());
        overlapping.swap(overlappingNext);
    }

    void collectContactEvents() {
        touchingNext.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* oa = m->getBody0();
            const btCollisionObject* ob = m->getBody1();
            if (!oa->hasContactResponse() || !ob->hasContactResponse()) continue;
            if (oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject()) continue;
            ColliderState* a = stateOf(oa);
            ColliderState* b = stateOf(ob);
            if (!a || !b || !a->inWorld || !b->inWorld || m->getNumContacts() == 0) continue;
            const PairKey key = pairKey(*a, *b);
            const bool was = contains(touching, key);
            int deepest = -1;
            for (int p = 0; p < m->getNumContacts(); ++p)
                if (deepest < 0 || m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance())
                    deepest = p;
            const btManifoldPoint& cp = m->getContactPoint(deepest);
            // Points linger up to the breaking distance: a touch begins at contact and lasts
            // while the manifold keeps points, so resting bodies do not flicker.
            if (!was && cp.getDistance() > 0.0f) continue;
            touchingNext.push_back(key);
            if (was) continue;
            const Vec3 point = (fromBt(cp.getPositionWorldOnA()) + fromBt(cp.getPositionWorldOnB())) * 0.5f;
            events.push_back({Event::Contact, Ref<Collider>(a->owner), Ref<Collider>(b->owner), point,
                              fromBt(cp.m_normalWorldOnB), a->velocityBefore - b->velocityBefore});
        }
        std::sort(touchingNext.begin(), touchingNext.end());
        touching.swap(touchingNext);
    }

    template <class Call>
    static void deliverTo(GameObject& object, Call&& call) {
        if (!object.activeInHierarchy() || object.destroyRequested()) return;
        // Handlers may add components; each sees only those present at the start.
        const std::size_t count = object.components().size();
        for (std::size_t i = 0; i < count && i < object.components().size(); ++i) {
            Component* comp = object.components()[i];
            if (comp->enabled() && !comp->destroyRequested()) call(*comp);
        }
    }

    void deliver() {
        for (std::size_t i = 0; i < events.size(); ++i) {
            Event& e = events[i];
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            if (!a || !b || a->destroyRequested() || b->destroyRequested()) continue;
            switch (e.kind) {
                case Event::Enter:
                    deliverTo(a->gameObject(), [b](Component& c) { c.onTriggerEnter(*b); });
                    deliverTo(b->gameObject(), [a](Component& c) { c.onTriggerEnter(*a); });
                    break;
                case Event::Stay:
                    deliverTo(a->gameObject(), [b](Component& c) { c.onTriggerStay(*b); });
                    deliverTo(b->gameObject(), [a](Component& c) { c.onTriggerStay(*a); });
                    break;
                case Event::Contact: {
                    Collision toA{b, &b->gameObject(), b->attachedRigidbody(), e.point, e.normal, e.relative};
                    deliverTo(a->gameObject(), [&toA](Component& c) { c.onCollisionEnter(toA); });
                    if (!e.b.get() || !e.a.get()) break;
                    Collision toB{a, &a->gameObject(), a->attachedRigidbody(), e.point, -e.normal, -e.relative};
                    deliverTo(b->gameObject(), [&toB](Component& c) { c.onCollisionEnter(toB); });
                    break;
                }
            }
        }
        events.clear();
    }

    void step() {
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
};

// ---------------------------------------------------------------------------
// Settings

PhysicsSettings PhysicsSettings::fromSceneSettings(const Json& settings) {
    PhysicsSettings out;
    if (!settings.is_object() || !settings.contains("physics")) return out;
    const Json& p = settings.at("physics");
    if (!p.is_object()) throw std::runtime_error("settings.physics: expected an object, got " + p.dump());
    if (p.contains("gravity")) {
        const Json& g = p.at("gravity");
        if (!g.is_array() || g.size() != 3 || !ScalarCodecs::isFloat(g[0]) || !ScalarCodecs::isFloat(g[1]) ||
            !ScalarCodecs::isFloat(g[2]))
            throw std::runtime_error("settings.physics.gravity: expected [x, y, z], got " + g.dump());
        out.gravity = Vec3(static_cast<float>(g[0].get<double>()), static_cast<float>(g[1].get<double>()),
                           static_cast<float>(g[2].get<double>()));
    }
    if (p.contains("ignoreLayers")) {
        const Json& list = p.at("ignoreLayers");
        if (!list.is_array()) throw std::runtime_error("settings.physics.ignoreLayers: expected a list of [a, b] pairs");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& pair = list[i];
            const auto layer = [](const Json& v) {
                return v.is_number_integer() ? ScalarCodecs::wholeNumber(v, 0, 31) : std::nullopt;
            };
            if (!pair.is_array() || pair.size() != 2 || !layer(pair[0]) || !layer(pair[1]))
                throw std::runtime_error("settings.physics.ignoreLayers[" + std::to_string(i) +
                                         "]: expected [a, b] with layers 0..31, got " + pair.dump());
            const int a = static_cast<int>(*layer(pair[0])), b = static_cast<int>(*layer(pair[1]));
            out.collides[a] &= ~layerBit(b);
            out.collides[b] &= ~layerBit(a);
        }
    }
    for (const auto& [key, value] : p.items())
        if (key != "gravity" && key != "ignoreLayers")
            throw std::runtime_error("settings.physics." + key + ": unknown setting (known: gravity, ignoreLayers)");
    return out;
}

// ---------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : impl_(std::make_unique<PhysicsWorldImpl>()) {
    applySettings(settings);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::beforeUpdate(Scene& scene) {
    impl_->scene = &scene;
    impl_->accumulator += scene.time().deltaTime();
    // A long frame runs several steps; beyond a few the world falls behind rather than stall.
    int budget = 8;
    const double stepLength = impl_->settings.fixedStep;
    while (impl_->accumulator + kTimeEpsilon >= stepLength && budget-- > 0) {
        impl_->accumulator -= stepLength;
        impl_->step();
    }
    if (budget < 0) impl_->accumulator = 0.0;
}

void PhysicsWorld::step() { impl_->step(); }

std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::onSceneLoaded(Scene& scene, const Json& settings) {
    impl_->scene = &scene;
    PhysicsSettings fromFile = PhysicsSettings::fromSceneSettings(settings);
    fromFile.fixedStep = impl_->settings.fixedStep;
    fromFile.allowSleep = impl_->settings.allowSleep;
    applySettings(fromFile);
}

void PhysicsWorld::applySettings(const PhysicsSettings& settings) {
    if (!(settings.fixedStep > 0.0))
        throw std::invalid_argument("physics fixedStep must be above 0, got " + std::to_string(settings.fixedStep));
    impl_->settings = settings;
    setGravity(settings.gravity);
    // Filters changed: every collider joins again with its new mask.
    for (ColliderState* s : impl_->colliders)
        if (s->inWorld) impl_->readd(*s, s->mode, s->layer);
}

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) throw std::out_of_range("layers must be in 0..31");
    PhysicsSettings s = impl_->settings;
    if (collide) {
        s.collides[a] |= layerBit(b);
        s.collides[b] |= layerBit(a);
    } else {
        s.collides[a] &= ~layerBit(b);
        s.collides[b] &= ~layerBit(a);
    }
    applySettings(s);
}

bool PhysicsWorld::layersCollide(int a, int b) const { return (impl_->settings.collides[a] & layerBit(b)) != 0; }

void PhysicsWorld::setGravity(const Vec3& gravity) {
    impl_->settings.gravity = gravity;
    impl_->world.setGravity(toBt(gravity));
    for (ColliderState* s : impl_->colliders)
        if (s->inWorld && s->mode == BodyMode::Dynamic) {
            s->object->setGravity(s->gravity ? toBt(gravity) : btVector3(0, 0, 0));
            s->object->activate(true);
        }
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, const Collider* ignore) const {
    const float len = glm::length(direction);
    if (len < 1e-8f || !(maxDistance > 0.0f)) return std::nullopt;
    const float reach = std::min(maxDistance, 1e5f);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction * (reach / len));
    const btCollisionObject* skip = ignore && ignore->physicsState() ? ignore->physicsState()->object.get() : nullptr;
    LayerRay ray(from, to, mask, skip);
    impl_->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.collider = stateOf(ray.m_collisionObject)->owner;
    hit.point = fromBt(ray.m_hitPointWorld);
    const Vec3 normal = fromBt(ray.m_hitNormalWorld);
    // A ray that starts inside a shape has no surface normal: report one facing the ray.
    hit.normal = glm::length(normal) > 1e-6f ? glm::normalize(normal) : -direction / len;
    hit.distance = ray.m_closestHitFraction * reach;
    return hit;
}

void PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out) const {
    out.clear();
    for (ColliderState* s : impl_->colliders) {
        Collider& c = *s->owner;
        if (!s->inWorld || !(mask & layerBit(c.gameObject().layer()))) continue;
        if (glm::length(c.closestPoint(center) - center) <= radius) out.push_back(&c);
    }
}

void PhysicsWorld::markSweptMove(GameObject& object) {
    const std::uint64_t version = object.transform().version();
    for (PendingSweep& p : impl_->pendingSweeps)
        if (p.object.get() == &object) {
            p.version = version;
            return;
        }
    impl_->pendingSweeps.push_back({Ref<GameObject>(&object), version});
}

void PhysicsWorld::addCollider(Collider& collider) {
    if (collider.state_) return;
    auto state = std::make_unique<ColliderState>();
    state->owner = &collider;
    state->serial = impl_->nextSerial++;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
    state->object = std::make_unique<btRigidBody>(info);
    state->object->setUserPointer(state.get());
    impl_->colliders.push_back(state.get());
    collider.state_ = std::move(state);
    for (Rigidbody* r : impl_->bodies)
        if (&r->gameObject() == &collider.gameObject()) PhysicsWorldImpl::refreshOwnColliders(*r);
}

void PhysicsWorld::removeCollider(Collider& collider) {
    ColliderState* s = collider.state_.get();
    if (!s) return;
    impl_->removeFromWorld(*s);
    std::erase(impl_->colliders, s);
    std::erase(impl_->sweeping, s);
    for (Rigidbody* r : impl_->bodies) {
        if (r->bodyCollider_ == &collider) r->bodyCollider_ = nullptr;
        std::erase(r->ownColliders_, &collider);
    }
}

void PhysicsWorld::addBody(Rigidbody& body) {
    if (std::find(impl_->bodies.begin(), impl_->bodies.end(), &body) == impl_->bodies.end())
        impl_->bodies.push_back(&body);
    PhysicsWorldImpl::refreshOwnColliders(body);
}

void PhysicsWorld::removeBody(Rigidbody& body) {
    std::erase(impl_->bodies, &body);
    for (ColliderState* s : impl_->colliders)
        if (s->body == &body) {
            s->body = nullptr;
            if (s->inWorld) impl_->readd(*s, BodyMode::Kinematic, s->layer);
        }
}

void PhysicsWorld::applyKinematic(Rigidbody& body) {
    if (!body.bodyCollider_) return;
    ColliderState* s = body.bodyCollider_->physicsState();
    if (!s || !s->inWorld || s->body != &body) return;
    const BodyMode mode = body.isKinematic ? BodyMode::Kinematic : BodyMode::Dynamic;
    if (mode == s->mode) return;
    // The body may have been moved since the last step: start from where its transform is now.
    Collider& c = *s->owner;
    const Vec3 scale = c.transform().lossyScale();
    if (scale != s->appliedScale) impl_->buildShape(*s, c.shape(), scale);
    const btTransform pose = PhysicsWorldImpl::poseOf(c, scale);
    s->object->setWorldTransform(pose);
    s->object->setInterpolationWorldTransform(pose);
    s->syncedVersion = c.transform().version();
    impl_->readd(*s, mode, s->layer);
}

void PhysicsWorld::applyImpulse(Rigidbody& body, const Vec3& linear, const Vec3& angular) {
    if (ColliderState* s = PhysicsWorldImpl::dynamicState(body)) {
        s->object->activate(true);
        s->object->applyCentralImpulse(toBt(linear));
        s->object->applyTorqueImpulse(toBt(angular));
        return;
    }
    body.pendingImpulse_ += linear;
    body.pendingAngularImpulse_ += angular;
}

Vec3 PhysicsWorld::bodyVelocity(const Rigidbody& body, bool angular) const {
    if (!body.bodyCollider_) return Vec3{0, 0, 0};
    ColliderState* s = body.bodyCollider_->physicsState();
    if (!s || !s->inWorld) return Vec3{0, 0, 0};
    return fromBt(angular ? s->object->getAngularVelocity() : s->object->getLinearVelocity());
}

void PhysicsWorld::setBodyVelocity(Rigidbody& body, const Vec3& v, bool angular) {
    if (ColliderState* s = PhysicsWorldImpl::dynamicState(body)) {
        if (angular)
            s->object->setAngularVelocity(toBt(v));
        else
            s->object->setLinearVelocity(toBt(v));
        s->object->activate(true);
        return;
    }
    if (angular) {
        body.hasPendingAngularVelocity_ = true;
        body.pendingAngularVelocity_ = v;
    } else {
        body.hasPendingVelocity_ = true;
        body.pendingVelocity_ = v;
    }
}

bool PhysicsWorld::bodySleeping(const Rigidbody& body) const {
    ColliderState* s = PhysicsWorldImpl::dynamicState(body);
    return s && !s->object->isActive();
}

void PhysicsWorld::wakeBody(Rigidbody& body) {
    if (ColliderState* s = PhysicsWorldImpl::dynamicState(body)) s->object->activate(true);
}

void registerPhysicsTypes(ComponentTypes& types) {
    types.add<Collider>("Collider");
    types.add<BoxCollider>("BoxCollider");
    types.add<SphereCollider>("SphereCollider");
    types.add<CapsuleCollider>("CapsuleCollider");
    types.add<Rigidbody>("Rigidbody");
}

}  // namespace railhop
