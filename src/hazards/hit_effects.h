#pragma once
// Steps that several hazards share: stopping what was hit, showing a short-lived effect,
// throwing a wall's boxes, the side-hit aftermath, and the "hit" trace line.
#include <string_view>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace railhop {

class Collider;
class Component;
class GameObject;
class Scene;

/// Disables the SplineFollower on `object`, if it has one (the train or car stops where it is).
void stopFollowerOn(GameObject& object);

/// Makes the first BoxCollider on `owner`'s object solid (false) or a trigger (true); none: nothing.
void setBoxTrigger(Component& owner, bool isTrigger);

/// A copy of `effect` at `position` with no rotation, at local scale `scale` in every axis,
/// destroyed `lifetime` seconds of game time later. A missing template shows nothing.
void showEffect(Scene& scene, GameObject* effect, const Vec3& position, float scale, double lifetime);

/// The box throw of a wall burst: every collider on `mask` within `radius` of `center` whose
/// own object has a Rigidbody is logged by name, made dynamic, pushed once by an explosion
/// force of `power` (a continuous force, one step) with `upwardsModifier`, and shrunk to
/// nothing over `shrinkTime` seconds.
void throwBoxes(Component& owner, const Vec3& center, float radius, float power, LayerMask mask,
                float upwardsModifier, double shrinkTime = 5.0);

/// Records a "hit" trace event: {"what": what, "object": the hazard's name, "shielded": shielded}.
void traceHit(const Component& hazard, std::string_view what, bool shielded);

}  // namespace railhop
