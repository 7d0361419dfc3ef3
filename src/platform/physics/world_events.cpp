// Trigger and collision events: collected after the step, then delivered.
#include <algorithm>
#include <iterator>

#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

namespace railhop {
namespace {

bool contains(const std::vector<PairKey>& sorted, PairKey key) {
    return std::binary_search(sorted.begin(), sorted.end(), key);
}

void insertSorted(std::vector<PairKey>& sorted, PairKey key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key);
    if (it == sorted.end() || *it != key) sorted.insert(it, key);
}

template <class Call>
void deliverTo(GameObject& object, Call&& call) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    // Handlers may add components; each sees only those present at the start.
    const std::size_t count = object.components().size();
    for (std::size_t i = 0; i < count && i < object.components().size(); ++i) {
        Component* comp = object.components()[i];
        if (comp->enabled() && !comp->destroyRequested()) call(*comp);
    }
}

}  // namespace

PlacedShape placedShape(const ColliderState& s) {
    const btTransform& t = s.object->getWorldTransform();
    const btMatrix3x3& m = t.getBasis();
    PlacedShape out;
    out.kind = s.appliedShape.kind;
    out.position = fromBt(t.getOrigin());
    for (int i = 0; i < 3; ++i) out.basis[i] = fromBt(m.getColumn(i));
    out.halfExtents = s.halfExtents;
    out.radius = s.radius;
    out.halfSegment = s.halfSegment;
    out.axis = s.axis;
    return out;
}

bool PhysicsWorldImpl::touchingNow(ColliderState& a, ColliderState& b) {
    return shapesTouch(placedShape(a), placedShape(b));
}

// A collider that switches between solid and trigger keeps the overlaps it already has,
// so that the switch raises no new enter. Poses are still those of the last step here.
void PhysicsWorldImpl::keepOverlapsOf(ColliderState& s) {
    forEachBroadphasePair([&](ColliderState* a, ColliderState* b) {
        if ((a == &s || b == &s) && touchingNow(*a, *b)) insertSorted(overlapping, pairKey(*a, *b));
    });
}

void PhysicsWorldImpl::collectSweptEnters() {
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
        if (s->trigger) {
            world.convexSweepTest(s->convex(), s->sweepFrom, to, sweep, 0.0f);
        } else {
            // A solid mover can only enter triggers: cast against those whose boxes meet the
            // box around the whole move (as Bullet's sweep would, without its walk of the tree).
            btVector3 linear, angular, castMin, castMax;
            btTransformUtil::calculateVelocity(s->sweepFrom, to, 1.0f, linear, angular);
            btTransform turn = btTransform::getIdentity();
            turn.setRotation(s->sweepFrom.getRotation());
            s->convex()->calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, castMin, castMax);
            btVector3 lo = s->sweepFrom.getOrigin(), hi = lo;
            lo.setMin(to.getOrigin());
            hi.setMax(to.getOrigin());
            lo += castMin;
            hi += castMax;
            for (ColliderState* o : triggerColliders) {
                btBroadphaseProxy* proxy = o->object->getBroadphaseHandle();
                if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax) || !sweep.needsCollision(proxy))
                    continue;
                btCollisionWorld::objectQuerySingle(s->convex(), s->sweepFrom, to, o->object.get(),
                                                    o->object->getCollisionShape(), o->object->getWorldTransform(),
                                                    sweep, 0.0f);
            }
        }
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
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return x.serial != y.serial ? x.serial < y.serial : x.moverSerial < y.moverSerial;
    });
    for (const SweptEnter& e : sweptEnters) {
        // Within the pair the older collider's object hears first, as for every event.
        const bool moverOlder = e.moverSerial < e.serial;
        events.push_back({PhysicsEvent::Enter, moverOlder ? e.mover : e.other, moverOlder ? e.other : e.mover});
        insertSorted(enteredBySweep, e.key);
    }
}

void PhysicsWorldImpl::collectTriggerEvents() {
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
        const bool isTriggerPair = a->trigger || b->trigger;
        // A solid pair counts only while it still overlaps from before a switch (keepOverlapsOf).
        if (!isTriggerPair && overlapping.empty()) return;
        if (!a->inWorld || !b->inWorld) return;
        if (a->serial > b->serial) std::swap(a, b);
        const PairKey key = pairKey(*a, *b);
        const bool was = contains(overlapping, key);
        if (!isTriggerPair && !was) return;
        if (!touchingNow(*a, *b)) return;
        overlappingNext.push_back(key);
        if (!isTriggerPair || contains(enteredBySweep, key)) return;
        PhysicsEvent e{PhysicsEvent::Enter, Ref<Collider>(a->owner), Ref<Collider>(b->owner)};
        e.serialA = a->serial;
        e.serialB = b->serial;
        if (was) {
            e.kind = PhysicsEvent::Stay;
            stays.push_back(std::move(e));
        } else {
            events.push_back(std::move(e));
        }
    });
    const auto byAge = [](const PhysicsEvent& x, const PhysicsEvent& y) {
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

void PhysicsWorldImpl::collectContactEvents() {
    touchingNext.clear();
    // Bullet refreshed no manifold of two objects that both began the step asleep or static: their
    // touches stand as they stood, without a look at the manifold.
    const auto stale = [this](const ColliderState& x) { return x.awakeAtStep != steps && x.enteredAtStep != steps; };
    for (const SolidTouch& t : touching)
        if (stale(*t.a) && stale(*t.b) && t.a->inWorld && t.b->inWorld && t.a->object->hasContactResponse() &&
            t.b->object->hasContactResponse())
            touchingNext.push_back(t);
    const std::size_t kept = touchingNext.size();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        ColliderState* a = stateOf(oa);
        ColliderState* b = stateOf(ob);
        if (!a || !b || (stale(*a) && stale(*b))) continue;
        if (!oa->hasContactResponse() || !ob->hasContactResponse()) continue;
        if (oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject()) continue;
        if (!a->inWorld || !b->inWorld || m->getNumContacts() == 0) continue;
        const PairKey key = pairKey(*a, *b);
        const bool was = std::binary_search(touching.begin(), touching.end(), SolidTouch{key, nullptr, nullptr});
        int deepest = -1;
        for (int p = 0; p < m->getNumContacts(); ++p)
            if (deepest < 0 || m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance())
                deepest = p;
        const btManifoldPoint& cp = m->getContactPoint(deepest);
        // Points linger up to the breaking distance: a touch begins at contact and lasts
        // while the manifold keeps points, so resting bodies do not flicker.
        if (!was && cp.getDistance() > 0.0f) continue;
        touchingNext.push_back({key, a, b});
        if (was) continue;
        const Vec3 point = (fromBt(cp.getPositionWorldOnA()) + fromBt(cp.getPositionWorldOnB())) * 0.5f;
        events.push_back({PhysicsEvent::Contact, Ref<Collider>(a->owner), Ref<Collider>(b->owner), point,
                          fromBt(cp.m_normalWorldOnB), a->velocityAtStart(steps) - b->velocityAtStart(steps)});
    }
    // Both runs are sorted by key; merge them (into the old list's storage: nothing allocates).
    const auto middle = touchingNext.begin() + static_cast<std::ptrdiff_t>(kept);
    std::sort(middle, touchingNext.end());
    touching.clear();
    std::merge(touchingNext.begin(), middle, middle, touchingNext.end(), std::back_inserter(touching));
}


void PhysicsWorldImpl::deliver() {
    for (std::size_t i = 0; i < events.size(); ++i) {
        PhysicsEvent& e = events[i];
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b || a->destroyRequested() || b->destroyRequested()) continue;
        switch (e.kind) {
            case PhysicsEvent::Enter:
                deliverTo(a->gameObject(), [b](Component& c) { c.onTriggerEnter(*b); });
                deliverTo(b->gameObject(), [a](Component& c) { c.onTriggerEnter(*a); });
                break;
            case PhysicsEvent::Stay:
                deliverTo(a->gameObject(), [b](Component& c) { c.onTriggerStay(*b); });
                deliverTo(b->gameObject(), [a](Component& c) { c.onTriggerStay(*a); });
                break;
            case PhysicsEvent::Contact: {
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

}  // namespace railhop
