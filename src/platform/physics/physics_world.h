#pragma once
// The physics service: fixed steps, trigger and collision events, queries.
//
// Contents
//   LayerMask, kAllLayers        bit i = layer i (0..31)
//   RaycastHit                   what a ray reports
//   PhysicsSettings              gravity and the layer collision matrix
//   PhysicsWorld                 the service the app adds to the scene
//     stepping                   beforeUpdate, stepCount
//     layers                     setLayersCollide, layersCollide, settings from scene files
//     queries                    raycast, overlapSphere
//     swept moves                markSweptMove
//   registerPhysicsTypes         registers the physics components
//
// One physics step (GameClock::kFixedStep of game time; a frame runs as many as its
// accumulated game time holds):
//   1. every collider and body is brought in line with its component: enabled state,
//      object active state, layer, trigger flag, shape, kinematic flag, and the pose
//      of every static or kinematic collider whose transform was written;
//   2. queued forces are applied and the world advances one step;
//   3. dynamic bodies write their pose into their transforms;
//   4. events are collected, then delivered (see below). Handlers may change anything;
//      the changes are picked up by the next step.
//
// Events go to every enabled component of both objects, each told about the other
// collider:
//   onTriggerEnter  the first step a pair overlaps, where one of the two is a trigger and
//                   at least one of the two moves (has a Rigidbody, or its collider has been
//                   moved by its transform). A pair that already overlaps when a collider
//                   switches between solid and trigger raises no new enter.
//   onTriggerStay   every later step while that pair still overlaps.
//   onCollisionEnter once when two solid colliders begin to touch, at least one of them a
//                   dynamic body.
// Within a step the enters come first (swept ones in the order they were crossed, then the
// rest by collider age), then the stays, then the collisions.
//
// Every transform write is a teleport, except one declared with markSweptMove: then the
// colliders of that object (and its children) sweep from where physics last saw them to the
// new place, and enter every trigger they crossed on the way, in order.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/service.h"
#include "platform/time/clock.h"

namespace railhop {

class Collider;
class Rigidbody;
class GameObject;
class Scene;
struct PhysicsWorldImpl;

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
/// The mask of one layer.
constexpr LayerMask layerBit(int layer) { return LayerMask{1} << layer; }

struct RaycastHit {
    Collider* collider = nullptr;  ///< transient: valid until the collider is destroyed
    Vec3 point{0, 0, 0};           ///< world space
    Vec3 normal{0, 1, 0};          ///< surface normal at the hit, unit length
    float distance = 0.0f;         ///< from the ray's origin, world units
};

struct PhysicsSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};  ///< world units per second squared
    /// Game seconds per physics step; default GameClock::kFixedStep. A run option (benchmarks
    /// step once per frame), not part of scene files; must be above 0.
    double fixedStep = GameClock::kFixedStep;
    /// Resting dynamic bodies may go to sleep (they wake when touched or pushed); default true.
    /// A run option, not part of scene files.
    bool allowSleep = true;
    /// Contact and joint solver passes per step; default 10 (Bullet's). Fewer cost less while
    /// bodies move (the S1 settle phase) and let stacks and joints give a little more. A run
    /// option, not part of scene files; must be at least 1.
    int solverIterations = 10;
    /// collides[i] bit j: layers i and j interact (contacts, triggers). Default: all pairs.
    LayerMask collides[32];
    PhysicsSettings() {
        for (LayerMask& m : collides) m = kAllLayers;
    }
    /// Reads the "physics" member of a scene's settings object (absent: defaults):
    ///   {"gravity": [x, y, z], "ignoreLayers": [[a, b], ...]}
    /// Throws std::runtime_error with the offending member on a malformed value.
    static PhysicsSettings fromSceneSettings(const Json& settings);
};

class PhysicsWorld : public Service {
public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- stepping ----
    /// Runs the fixed steps that this frame's game time holds.
    void beforeUpdate(Scene& scene) override;
    /// Runs exactly one fixed step now (tests and tools).
    void step();
    /// Fixed steps run so far.
    std::uint64_t stepCount() const;

    // ---- settings and layers ----
    /// Takes gravity and the layer matrix from the scene file's settings; the run options
    /// (fixedStep, allowSleep) stay as they are.
    void onSceneLoaded(Scene& scene, const Json& settings) override;
    /// Replaces every setting; throws std::invalid_argument when fixedStep is not above 0.
    void applySettings(const PhysicsSettings& settings);
    const PhysicsSettings& settings() const;
    /// Lets layers `a` and `b` interact or not (symmetric).
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    void setGravity(const Vec3& gravity);

    // ---- queries ----
    /// The nearest collider (triggers included) on a layer of `mask` that the ray from `origin`
    /// along `direction` meets within `maxDistance`, skipping `ignore`. Sees the world as of the
    /// last step.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e5f,
                                      LayerMask mask = kAllLayers, const Collider* ignore = nullptr) const;
    /// Replaces `out` with every collider in the world (triggers included) on a layer of `mask`
    /// that touches the sphere, in collider age order. Uses the colliders' current transforms.
    void overlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out) const;
    /// The same into a list the world keeps, valid until the next query: for events while a
    /// level runs, which then allocate nothing.
    std::span<Collider* const> overlapSphere(const Vec3& center, float radius, LayerMask mask) const;

    // ---- swept moves ----
    /// Declares the latest write to `object`'s transform a continuous move. At the next step its
    /// colliders and its children's sweep from their last synced pose to the current one.
    /// Any later write to the transform before that step turns it back into a teleport.
    /// Mark only a move that carries on from the previous one: the sweep starts where physics
    /// last saw the object, so every write since then must have been such a move.
    void markSweptMove(GameObject& object);

private:
    friend struct PhysicsWorldImpl;  // the components reach the world through it
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

class ComponentTypes;
/// Registers Collider, BoxCollider, SphereCollider, CapsuleCollider, Rigidbody and BallJoint.
void registerPhysicsTypes(ComponentTypes& types);

}  // namespace railhop
