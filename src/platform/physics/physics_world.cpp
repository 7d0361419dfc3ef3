/*
 * Runs Bullet in fixed steps and answers queries about the colliders in it. Each frame,
 * beforeUpdate adds game time to an accumulator and spends it in whole steps on the shared impl_,
 * which the components reach through PhysicsWorldImpl::in. New settings pass through
 * applySettings, which checks them, stores them and joins the colliders again, so a change to the
 * layer matrix belongs there and not directly in impl_->settings. Queries turn what they find back
 * into components through the ColliderState behind each Bullet object.
 */
#include "platform/physics/physics_world.h"

#include <stdexcept>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/memory/block_recycler.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"
#include "platform/time/clock.h"

namespace railhop {

namespace {

// Keeps the closest hit among the objects that needsCollision admits. The override does not call
// Bullet's own filter, so a ray ignores the layer collision matrix and obeys only its mask.
struct LayerRay final : btCollisionWorld::ClosestRayResultCallback {
    LayerRay(const btVector3& from, const btVector3& to, LayerMask mask, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), mask_(mask), ignore_(ignore) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == ignore_) return false;
        const ColliderState* s = stateOf(object);
        // The layer is read from the game object now, not from the state's stored copy, so a layer
        // changed since the last step already counts. Objects without a state are passed over,
        // which raycast relies on when it reads the owner.
        return s && s->inWorld && (mask_ & layerBit(s->owner->gameObject().layer()));
    }
    LayerMask mask_;
    const btCollisionObject* ignore_;
};

// Bullet makes and frees broadphase nodes whenever a body moves between its trees, and grows
// its solver's arrays with the contacts: from recycled blocks that stops costing a malloc once
// a level has run a little. Set before the first Bullet object exists, and never changed after,
// since a block must go back to the allocator it came from.
void* bulletAllocate(std::size_t size) { return recycled::tryAllocate(size); }
void bulletRelease(void* block) { recycled::release(block); }
// The local static makes the switch happen once, however often this is called.
bool useRecycledBlocksInBullet() {
    static const bool set = (btAlignedAllocSetCustom(&bulletAllocate, &bulletRelease), true);
    return set;
}
// Installs the allocator during static initialization. The PhysicsWorld constructor calls the
// function too, because a world built by another source file's static object could come first.
[[maybe_unused]] const bool bulletBlocksAtStart = useRecycledBlocksInBullet();

}  // namespace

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
            // The integer test comes first, so a layer written as 3.0 is refused.
            const auto layer = [](const Json& v) {
                return v.is_number_integer() ? ScalarCodecs::wholeNumber(v, 0, 31) : std::nullopt;
            };
            if (!pair.is_array() || pair.size() != 2 || !layer(pair[0]) || !layer(pair[1]))
                throw std::runtime_error("settings.physics.ignoreLayers[" + std::to_string(i) +
                                         "]: expected [a, b] with layers 0..31, got " + pair.dump());
            const int a = static_cast<int>(*layer(pair[0])), b = static_cast<int>(*layer(pair[1]));
            // Both rows are cleared to keep the matrix symmetric: [3, 5] clears bit 5 of row 3 and
            // bit 3 of row 5. A pair such as [4, 4] stops layer 4 from meeting itself.
            out.collides[a] &= ~layerBit(b);
            out.collides[b] &= ~layerBit(a);
        }
    }
    // A misspelled key fails the load instead of quietly leaving a default in place.
    for (const auto& [key, value] : p.items())
        if (key != "gravity" && key != "ignoreLayers")
            throw std::runtime_error("settings.physics." + key + ": unknown setting (known: gravity, ignoreLayers)");
    return out;
}

// ---------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : impl_((useRecycledBlocksInBullet(), std::make_unique<PhysicsWorldImpl>())) {
    applySettings(settings);
}

// Defined here because unique_ptr needs the complete PhysicsWorldImpl to delete it, and the header
// only declares it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::beforeUpdate(Scene& scene) {
    impl_->scene = &scene;
    impl_->accumulator += scene.time().deltaTime();
    // A long frame runs several steps; beyond a few the world falls behind rather than stall.
    int budget = 8;
    const double stepLength = impl_->settings.fixedStep;
    // The epsilon lets a step run when rounding leaves the time a hair short, so the accumulator
    // can end slightly below zero. With steps of 0.02 and 0.05 accumulated, two steps run and
    // about 0.01 waits for the next frame.
    while (impl_->accumulator + kTimeEpsilon >= stepLength && budget-- > 0) {
        impl_->accumulator -= stepLength;
        impl_->step();
    }
    // The budget falls below zero only when a ninth step was due: exactly eight leave it at 0 and
    // keep the remainder, while a ninth takes it to -1 and the leftover time is dropped.
    if (budget < 0) impl_->accumulator = 0.0;
}

// Leaves the accumulator alone, so the next beforeUpdate still runs the steps its own time holds.
void PhysicsWorld::step() { impl_->step(); }

std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::onSceneLoaded(Scene& scene, const Json& settings) {
    impl_->scene = &scene;
    PhysicsSettings fromFile = PhysicsSettings::fromSceneSettings(settings);
    // The parsed settings carry default run options; without these three copies, loading a scene
    // would undo the ones the app chose.
    fromFile.fixedStep = impl_->settings.fixedStep;
    fromFile.allowSleep = impl_->settings.allowSleep;
    fromFile.solverIterations = impl_->settings.solverIterations;
    applySettings(fromFile);
}

void PhysicsWorld::applySettings(const PhysicsSettings& settings) {
    // Both checks come before anything is stored, so a refused call changes nothing. Written as a
    // negated comparison, this one also refuses NaN.
    if (!(settings.fixedStep > 0.0))
        throw std::invalid_argument("physics fixedStep must be above 0, got " + std::to_string(settings.fixedStep));
    if (settings.solverIterations < 1)
        throw std::invalid_argument("physics solverIterations must be at least 1, got " +
                                    std::to_string(settings.solverIterations));
    impl_->settings = settings;
    impl_->world.getSolverInfo().m_numIterations = settings.solverIterations;
    // This also wakes every dynamic body in the world, so any settings change does, even one that
    // only touches layers.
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
            // Must follow the world's setGravity, which writes the new gravity into active bodies,
            // including those that should have none. Sleeping bodies are missed by that call, so
            // they get theirs here and are woken to react to it.
            s->object->setGravity(s->gravity ? toBt(gravity) : btVector3(0, 0, 0));
            s->object->activate(true);
        }
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, const Collider* ignore) const {
    const float len = glm::length(direction);
    // A direction too short to normalize, or a distance that is zero, negative or NaN, gives no
    // hit.
    if (len < 1e-8f || !(maxDistance > 0.0f)) return std::nullopt;
    const float reach = std::min(maxDistance, 1e5f);
    const btVector3 from = toBt(origin);
    // Dividing by len means the direction need not be unit length: (0, 0, 2) with a reach of 10 is
    // scaled by 5 and ends 10 units away.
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
    // The fraction runs along the capped ray, so 0.25 of a reach of 40 is 10 units.
    hit.distance = ray.m_closestHitFraction * reach;
    return hit;
}

// Measures every collider in turn, so the cost grows with their number and not with the radius.
void PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out) const {
    out.clear();
    for (ColliderState* s : impl_->colliders) {
        Collider& c = *s->owner;
        if (!s->inWorld || !(mask & layerBit(c.gameObject().layer()))) continue;
        if (glm::length(c.closestPoint(center) - center) <= radius) out.push_back(&c);
    }
}

// The list is shared: a second query made while walking the span overwrites it. Use the other
// overload for nested queries.
std::span<Collider* const> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask) const {
    overlapSphere(center, radius, mask, impl_->overlapFound);
    return impl_->overlapFound;
}

PhysicsWorldImpl* PhysicsWorldImpl::in(Scene& scene) {
    PhysicsWorld* physics = scene.findService<PhysicsWorld>();
    return physics ? physics->impl_.get() : nullptr;
}

// Call this after the write to the transform: the version stored here is what tells the marked
// move from a later write. Marking again updates the existing entry, so an object has at most one.
void PhysicsWorld::markSweptMove(GameObject& object) {
    const std::uint64_t version = object.transform().version();
    for (PendingSweep& p : impl_->pendingSweeps)
        if (p.object.get() == &object) {
            p.version = version;
            return;
        }
    impl_->pendingSweeps.push_back({Ref<GameObject>(&object), version});
}


void registerPhysicsTypes(ComponentTypes& types) {
    types.add<Collider>("Collider");
    types.add<BoxCollider>("BoxCollider");
    types.add<SphereCollider>("SphereCollider");
    types.add<CapsuleCollider>("CapsuleCollider");
    types.add<Rigidbody>("Rigidbody");
    types.add<BallJoint>("BallJoint");
}

}  // namespace railhop
