/*
 * Turns tween progress into the offsets of punches, jumps and shakes. The punch and jump factors
 * are pure functions of t, while a shake carries state: it holds the waypoints on either side of
 * the current t and draws the next one only when t passes the later of the two. Earlier waypoints
 * are not kept, so a shake can only be read forwards.
 */
#include "platform/tween/tween_curves.h"

#include <glm/gtc/constants.hpp>

#include "platform/numeric/portable_math.h"

namespace railhop {

int swingCount(int vibrato, double duration, int minimum) {
    // Rounds to the nearest swing: 10 per second over 0.25 s is 2.5, which gives 3. The cap
    // applies while the count is still a long, before it narrows to int.
    const long swings = std::lround(static_cast<double>(std::max(0, vibrato)) * std::max(0.0, duration));
    return std::max(minimum, static_cast<int>(std::min(swings, 100000L)));
}

float punchFactor(float t, int swings, float elasticity) {
    // The negated test also catches a NaN, which returns zero.
    if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
    const float wave = portable::sin(glm::pi<float>() * static_cast<float>(swings) * t);
    const float shaped = wave >= 0.0f ? wave : wave * std::clamp(elasticity, 0.0f, 1.0f);
    return (1.0f - t) * shaped;
}

float jumpArc(float t, int jumps) {
    if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
    const float hops = static_cast<float>(std::max(1, jumps));
    const float x = t * hops;
    // With 2 jumps and t = 0.25, x and u are both 0.5, so the height is 1, the top of the first
    // hop.
    const float u = x - std::floor(x);
    return 4.0f * u * (1.0f - u);
}

namespace {
// A random unit vector, drawn component-wise and normalised; the loop ends because a
// nearly zero draw is rare (and deterministic for a given seed).
Vec3 randomUnit(Random& random) {
    for (int i = 0; i < 16; ++i) {
        const Vec3 v{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
        const float len = glm::length(v);
        if (len > 1e-3f) return v / len;
    }
    return kUp;
}
}  // namespace

ShakePath::ShakePath(std::uint64_t seed, const Vec3& strength, int segments, float randomnessDegrees, bool fadeOut)
    : random_(seed), strength_(strength), segments_(std::max(2, segments)), randomness_(randomnessDegrees),
      fadeOut_(fadeOut) {
    heading_ = randomUnit(random_);
    from_ = Vec3(0.0f);
    to_ = waypoint(1);
}

Vec3 ShakePath::waypoint(int j) {
    if (j <= 0 || j >= segments_) return Vec3(0.0f);
    if (j > 1) {
        // Turn the reversed heading by a random angle about a random axis across it.
        const Vec3 reversed = -heading_;
        Vec3 axis = glm::cross(reversed, randomUnit(random_));
        const float len = glm::length(axis);
        // A draw almost parallel to the heading gives a cross product too short to normalise. A
        // fixed axis then stands in, and kRight replaces kUp when the heading itself is near
        // vertical.
        axis = len > 1e-4f ? axis / len : glm::normalize(glm::cross(reversed, std::fabs(reversed.y) < 0.9f ? kUp : kRight));
        const float angle = glm::radians(random_.range(-randomness_, randomness_));
        heading_ = glm::normalize(portable::angleAxis(angle, axis) * reversed);
    }
    const float fade = fadeOut_ ? 1.0f - static_cast<float>(j) / static_cast<float>(segments_) : 1.0f;
    return strength_ * heading_ * fade;
}

Vec3 ShakePath::offsetAt(float t) {
    if (!(t > 0.0f)) return Vec3(0.0f);
    if (t >= 1.0f) return Vec3(0.0f);
    const float u = t * static_cast<float>(segments_);
    const int k = std::min(segments_ - 1, static_cast<int>(u));
    // One large step in t may cross several segments. Each waypoint on the way is still drawn, so
    // the path does not depend on the frame rate.
    while (segment_ < k) {
        ++segment_;
        from_ = to_;
        to_ = waypoint(segment_ + 1);
    }
    const float f = u - static_cast<float>(segment_);
    return from_ + (to_ - from_) * f;
}

}  // namespace railhop
