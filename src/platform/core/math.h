#pragma once
// Vector, rotation and colour types, and the small maths helpers the game shares.
// Units: world units, degrees for Euler angles, colours 0..1 per channel.
// Axes: +X right, +Y up, +Z forward (a left-handed world, like the game's scenes).
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace railhop {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// An RGBA colour, 0..1 per channel.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

inline Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

/// |a − b| < max(1e-6 × max(|a|, |b|), 8 × the smallest positive float).
inline bool approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(1e-6f * scale, 8.0f * std::numeric_limits<float>::min());
}

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw).
Quat quatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& q);
/// The rotation that turns +Z towards `forward` with +Y as close to `up` as possible.
/// Returns identity when `forward` is zero, and picks another up when they are parallel.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Spherical interpolation; `t` is clamped to [0, 1].
Quat slerpClamped(const Quat& a, const Quat& b, float t);
/// Spherical interpolation without clamping `t` (it may overshoot past `b`).
Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
/// Angle in degrees between two rotations.
float angleBetween(const Quat& a, const Quat& b);

}  // namespace railhop
