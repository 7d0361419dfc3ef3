#pragma once
// The shapes behind punch, shake and jump tweens, as plain functions of progress
// t in [0, 1]. Each returns exactly zero at t = 1, so the tween that uses it ends
// exactly where it began (punch, shake) or exactly on the landing point (jump).
#include "platform/core/math.h"
#include "platform/random/random.h"

namespace railhop {

/// Swings of a punch or shake: `vibrato` per second of `duration`, at least `minimum`.
int swingCount(int vibrato, double duration, int minimum);

/// Punch offset factor at t: (1 − t)·w(sin(π·swings·t)), where w keeps the outward swings
/// and scales the swings back past the start by `elasticity` (0 none, 1 as far as outward).
/// Zero at t = 0 and t = 1.
float punchFactor(float t, int swings, float elasticity);

/// Height of a jump arc at t for `jumps` equal hops: 4u(1 − u) with u the progress within
/// the current hop; 1 at the top of each hop, 0 at each landing.
float jumpArc(float t, int jumps);

/// The waypoints of a rotation shake, drawn lazily from its own seeded generator.
///
/// The shake runs through `segments` straight stretches between waypoints; waypoints 0 and
/// `segments` are zero. Waypoint j heads roughly opposite to waypoint j − 1: the reversed
/// heading turned by a random angle in [−randomness, +randomness] degrees about a random
/// axis. Its size is `strength` per axis, times (1 − j/segments) with fade-out.
class ShakePath {
public:
    ShakePath() = default;
    ShakePath(std::uint64_t seed, const Vec3& strength, int segments, float randomnessDegrees, bool fadeOut);
    /// Offset (Euler degrees) at t in [0, 1]. Calls must not go back in t.
    Vec3 offsetAt(float t);
    int segments() const { return segments_; }

private:
    Vec3 waypoint(int j);  // draws the next heading; j counts up by one per call

    Random random_;
    Vec3 strength_{0, 0, 0};
    Vec3 heading_{0, 0, 0};
    Vec3 from_{0, 0, 0};  // waypoint `segment_`
    Vec3 to_{0, 0, 0};    // waypoint `segment_` + 1
    int segments_ = 2;
    int segment_ = 0;
    float randomness_ = 0;
    bool fadeOut_ = true;
};

}  // namespace railhop
