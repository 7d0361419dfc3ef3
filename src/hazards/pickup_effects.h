#pragma once
// What every pickup does alike when the engine takes it.
#include <string_view>

#include "platform/core/math.h"

namespace railhop {

class Collider;
class Component;
class GameObject;

/// True when `other` is the player's engine (its collider is tagged "Engine").
bool isEngine(const Collider& other);

/// A copy of `effect` at `position` turned by `rotation`, destroyed 2 s later; nothing without a template.
void spawnPickupEffect(Component& owner, GameObject* effect, const Vec3& position, const Quat& rotation);

/// Shrinks `owner`'s object to nothing over `seconds`, then deactivates it.
void shrinkAway(Component& owner, double seconds);

/// The "pickup" trace line: which kind was taken, and which object.
void tracePickup(Component& owner, std::string_view kind);

}  // namespace railhop
