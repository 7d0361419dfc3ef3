#pragma once
// Steps that several hazards share: stopping what was hit, showing a short-lived effect,
// throwing a wall's boxes, the side-hit aftermath, and the "hit" trace line.
#include <string_view>

#include <cstdint>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace railhop {

class Collider;
class Component;
class GameObject;
class Scene;
class resetObstacle;
enum class LossCause;                      // flow/game_manager.h
enum class TextEffectWord : std::int32_t;  // presentation/text_effects.h

/// Disables the SplineFollower on `object`, if it has one (the train or car stops where it is).
void stopFollowerOn(GameObject& object);

/// Makes the first BoxCollider on `owner`'s object solid (false) or a trigger (true); none: nothing.
void setBoxTrigger(Component& owner, bool isTrigger);

/// A copy of `effect` at `position` with no rotation, destroyed `lifetime` seconds of game time
/// later; null (and nothing shown) when the template is missing.
GameObject* showForAWhile(Scene& scene, GameObject* effect, const Vec3& position, double lifetime);
/// The same at local scale `scale` in every axis.
void showEffect(Scene& scene, GameObject* effect, const Vec3& position, float scale, double lifetime);

/// Deactivates `owner`'s object and shows `broken` (the broken-apart version) at its place,
/// with no rotation, for 5 s.
void breakApart(Component& owner, GameObject* broken);

/// The box throw of a wall burst: every collider on `mask` within `radius` of `center` whose
/// own object has a Rigidbody is logged by name, made dynamic, pushed once by an explosion
/// force of `power` (a continuous force, one step) with `upwardsModifier`, and shrunk to
/// nothing over `shrinkTime` seconds.
void throwBoxes(Component& owner, const Vec3& center, float radius, float power, LayerMask mask,
                float upwardsModifier, double shrinkTime = 5.0);

/// The rebuild of a burst wall: with its box list `boxes`, the wall's box collider becomes a
/// trigger again and every box of the list is put back; returns false, changing nothing, without one.
bool rebuildWall(Component& wall, resetObstacle* boxes);

/// Seconds of the slow-motion ramp after a wall or barrier hit.
inline constexpr double kHitSlowMotion = 2.0;

/// The word of a side hit for a coin toss in [0, 1]: below 0.5 "Ouch", otherwise "carefull".
TextEffectWord sideHitWord(float toss);

/// What follows a side-wall or barrier hit: slow motion over 2 s, the train shakes, a medium
/// vibration; without the shield some of the load is thrown out, the HUD flashes and the coin
/// toss picks the word; then the effects view, shield or not. Records the "hit" trace event
/// (`what`), with the word shown ("word": null when shielded).
void sideHitAftermath(Component& hazard, std::string_view what, bool shielded);

/// What the player crashed into, for the loss panel: the hazard component on `struck` or one of
/// its parents (a car, the other train, a wall, a static obstacle), else unknown.
LossCause crashCauseOf(const GameObject& struck);

/// Records a "hit" trace event: {"what": what, "object": the hazard's name, "shielded": shielded}.
void traceHit(const Component& hazard, std::string_view what, bool shielded);

}  // namespace railhop
