/*
 * Converts between Euler degrees, quaternions and look directions, and blends or compares
 * rotations. Euler angles turn about z first, then x, then y; both conversions rely on that order
 * and must change together.
 */
#include "platform/core/math.h"

#include <glm/gtc/constants.hpp>

#include "platform/numeric/portable_math.h"

namespace railhop {

Quat quatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = portable::angleAxis(r.x, kRight);
    const Quat qy = portable::angleAxis(r.y, kUp);
    const Quat qz = portable::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

namespace {
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative such as -0.000001 rounds to exactly 360 in the addition above; this brings
    // it back to 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Vec3 eulerFromQuat(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Inverse of q = qy * qx * qz (matrix R = Ry Rx Rz).
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; R(1,2) = -sin(x)
    const float sx = -m[2][1];
    float x, y, z;
    // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told apart.
    // The other branch gives the whole turn to y: (90, 30, 10) comes back as (90, 20, 0).
    if (std::fabs(sx) < 0.99999f) {
        x = portable::asin(std::clamp(sx, -1.0f, 1.0f));
        y = portable::atan2(m[2][0], m[2][2]);
        z = portable::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = portable::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-8f) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 u = up;
    // An `up` parallel to `forward` gives a zero cross product, which cannot be normalized.
    // Looking straight up takes (0, 0, -1) instead, straight down (0, 0, 1).
    if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::fabs(f.y) < 0.9f ? kUp : Vec3(0, 0, -1) * (f.y > 0 ? 1.0f : -1.0f);
    const Vec3 r = glm::normalize(glm::cross(u, f));
    const Vec3 trueUp = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = trueUp;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat slerpUnclamped(const Quat& a, const Quat& bIn, float t) {
    Quat b = bIn;
    float cosTheta = glm::dot(a, b);
    // A quaternion and its negative are the same rotation; flipping one takes the shorter way
    // round.
    if (cosTheta < 0) {
        b = -b;
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations the sine below nears zero, so a straight blend avoids dividing by
    // it.
    if (cosTheta > 0.9995f) return glm::normalize(a + (b - a) * t);
    const float theta = portable::acos(std::clamp(cosTheta, -1.0f, 1.0f));
    const float s = portable::sin(theta);
    return glm::normalize(a * (portable::sin((1 - t) * theta) / s) + b * (portable::sin(t * theta) / s));
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) {
    return slerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

float angleBetween(const Quat& a, const Quat& b) {
    // The absolute value makes q and -q 0 degrees apart, and the cap keeps rounding from pushing
    // acos out of range. The dot product is the cosine of half the angle, hence the doubling
    // below.
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * portable::acos(d));
}

}  // namespace railhop
