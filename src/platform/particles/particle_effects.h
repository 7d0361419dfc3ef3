#pragma once
// Showing an effect template where something happened, without a copy when it can.
//
//   playEffect(scene, *hitExplosion, contact, Quat{1, 0, 0, 0}, 3.0f, 3.0);
//
// A template made only of particle emitters (every object of its tree carries ParticleEmitter
// components and nothing else) plays straight in the particle system: no object is made, so
// an effect costs the running level no allocation. Any other template is copied, as effects
// always were, and the copy is destroyed after its seconds.
#include "platform/core/math.h"

namespace railhop {

class GameObject;
class Scene;
class Transform;

/// True when every object of `effect`'s tree carries at least one component and all of them
/// are particle emitters.
bool isParticleEffect(const GameObject& effect);

/// Shows `effect` at `position`, turned by `rotation`, `scale` times its size. A particle effect
/// plays its emitters (each at its place in the template); with `follow` they ride along with
/// that transform. Any other template is copied there at local scale `scale` (under `follow`,
/// keeping its world pose, when given) and the copy is destroyed `seconds` later (a negative
/// `seconds` leaves that to the copy). Returns the copy, or null when none was made.
GameObject* playEffect(Scene& scene, GameObject& effect, const Vec3& position, const Quat& rotation,
                       float scale = 1.0f, double seconds = -1.0, Transform* follow = nullptr);

}  // namespace railhop
