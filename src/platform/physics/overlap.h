#pragma once
// Exact overlap tests between the collider shapes, placed in the world. Touching counts as
// overlapping. Trigger events use them after every step; they need nothing of Bullet, so they
// are tested on their own.
#include "platform/core/math.h"
#include "platform/physics/collider.h"

namespace railhop {

/// A built shape at its world pose: sizes already scaled, as physics holds them.
struct PlacedShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 position{0, 0, 0};    ///< the shape's centre, world space
    glm::mat3 basis{1.0f};     ///< columns: the shape's local X, Y and Z axes in world space (unit length)
    Vec3 halfExtents{0.5f};    ///< box: half the edge lengths
    float radius = 0.5f;       ///< sphere and capsule
    float halfSegment = 0.0f;  ///< capsule: half the length of its core segment (the caps excluded)
    int axis = 1;              ///< capsule: the local axis it lies along, 0 = X, 1 = Y, 2 = Z
};

/// True when the two shapes touch or overlap. Exact for every pair of boxes, spheres and
/// capsules, under any rotation.
bool shapesTouch(const PlacedShape& a, const PlacedShape& b);

}  // namespace railhop
