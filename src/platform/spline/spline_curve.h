#pragma once
// The geometry of one track spline, free of any scene object: a smooth curve through
// control points, sampled once into an arc-length table.
//
//   Curve      centripetal Catmull-Rom (alpha 0.5) through every control point; no cusps or
//              loops on tight corners. Open ends use a mirrored phantom point (P[-1] = 2 P0 - P1),
//              so the curve leaves its first point heading at the second.
//   Closed     the last point joins the first. A last point equal to the first (within 1e-4)
//              is taken as the seam itself: it gets percent 1.0 and no extra segment is made.
//   Percent    a double in [0, 1], by arc length: percent × length() = distance from point 0.
//   Samples    every segment is cut into max(4, ceil(segment length / 0.2)) pieces; distances
//              are summed in double. Inside a piece the curve parameter follows distance by a
//              cubic Hermite through the slopes dt/ds at both ends (no root-finding per query). All distance queries (lengthBetween, travel, pointPercent)
//              read the same table, so travelling a length and measuring it back agree exactly.
//
// Index
//   TravelDirection, inverted(), directionSign()
//   SplineSample                 position, forward, up at a percent
//   SplineCurve::build           (re)computes the curve and the table
//   SplinePose                   position and rotation, for placing objects
//   SplineCurve queries          length, pointPercent, lengthBetween, travel, evaluate, pose, project
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/enum_names.h"
#include "platform/core/math.h"

namespace railhop {

/// Which way along a spline: Forward runs towards percent 1.0, Backward towards 0.0.
enum class TravelDirection : int { Backward = -1, Forward = 1 };
template <>
struct EnumNames<TravelDirection> {
    static constexpr EnumName<TravelDirection> list[] = {{TravelDirection::Forward, "forward"},
                                                         {TravelDirection::Backward, "backward"}};
};

/// Forward becomes Backward; every other value (Backward, or a stray value from a file) becomes Forward.
inline TravelDirection inverted(TravelDirection d) {
    return d == TravelDirection::Forward ? TravelDirection::Backward : TravelDirection::Forward;
}
/// -1 for Backward, +1 for anything else.
inline double directionSign(TravelDirection d) { return d == TravelDirection::Backward ? -1.0 : 1.0; }

/// One evaluated place on a spline, in world space. `forward` and `up` are unit length and
/// perpendicular; `forward` always points towards percent 1.0.
struct SplineSample {
    Vec3 position{0, 0, 0};
    Vec3 forward{0, 0, 1};
    Vec3 up{0, 1, 0};
    double percent = 0.0;
};

/// Where an object sits on a spline: its position, and its rotation facing along forward
/// with up as given (the lookRotation of the sample's forward and up).
struct SplinePose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

class SplineCurve {
public:
    /// Target spacing of the arc-length samples, in world units.
    static constexpr double kSampleSpacing = 0.2;
    /// Fewest samples per segment, however short it is.
    static constexpr int kMinSamplesPerSegment = 4;
    /// Most samples per segment: a longer segment is sampled more coarsely, so that a huge one
    /// (a scaled-up track, a stray point) costs bounded time and memory.
    static constexpr int kMaxSamplesPerSegment = 50000;
    /// Longest segment a scene file may give (local units, straight line between points):
    /// kMaxSamplesPerSegment samples at kSampleSpacing.
    static constexpr double kMaxSegmentLength = kMaxSamplesPerSegment * kSampleSpacing;
    /// A closed spline whose last point is this close to its first treats the last as the seam.
    static constexpr double kSeamTolerance = 1e-4;

    /// Rebuilds the curve from `points` (local space) mapped by `toWorld`. `normals`, when it has
    /// one entry per point, gives the up direction at each point (local space, interpolated
    /// between points); otherwise up is toWorld's +Y. Keeps its buffers: no allocation once
    /// they are large enough.
    void build(std::span<const Vec3> points, std::span<const Vec3> normals, bool closed, const glm::dmat4& toWorld);

    /// Total world length; 0 for fewer than two distinct points.
    double length() const { return length_; }
    bool closed() const { return closed_; }
    int pointCount() const { return pointCount_; }
    int segmentCount() const { return static_cast<int>(segments_.size()); }
    std::size_t sampleCount() const { return sampleDist_.size(); }

    /// Percent of control point `index` (clamped to the valid indices). Point 0 is 0.0; on an open
    /// spline the last point is 1.0.
    double pointPercent(int index) const;
    /// World length between two percents, whichever is larger (each clamped to [0, 1]).
    double lengthBetween(double a, double b) const;
    /// Moves `distance` world units (>= 0; negative moves nothing) from percent `start` in `direction`,
    /// stopping at `lo` or `hi` (a range inside [0, 1]; `start` is clamped into it). Returns the
    /// percent reached; `moved` is the distance actually covered, exactly `distance` unless it
    /// stopped at the range's end. Never wraps round a closed spline: callers do that.
    double travel(double start, double distance, TravelDirection direction, double& moved, double lo = 0.0,
                  double hi = 1.0) const;
    /// Position, forward and up at `percent` (clamped to [0, 1]). O(1): a distance index finds
    /// the table's piece in a step or two, so evaluating many places a frame (wagons) is cheap.
    SplineSample evaluate(double percent) const;
    /// Position and rotation at `percent` (clamped), for placing many objects a frame (wagons):
    /// read from a table of the poses at the arc-length samples, the position along a cubic
    /// through the two samples and their directions, the rotation turned evenly between them.
    /// Within about 1e-5 world units of evaluate(), and 1e-3 radians on a bend as tight as a
    /// radius of 4 units (less on gentler ones); the same at the samples themselves. A corner (a
    /// doubled point) is rounded off within the piece round it. Several times cheaper. The table is built on the first
    /// call after a build (one allocation, kept for later builds).
    SplinePose pose(double percent) const;
    /// The same, exactly at control point `index` (clamped): its forward is the curve's tangent there.
    SplineSample evaluateAtPoint(int index) const;
    /// Percent of the point of the curve nearest to `worldPoint`. O(samples): not for per-frame use.
    double project(const Vec3& worldPoint) const;

private:
    struct Segment {
        glm::dvec3 a, b, c, d;  // position(t) = a + b t + c t^2 + d t^3, t in [0, 1]
        glm::dvec3 up0, up1;     // world up at the two ends
        bool steadyUp = false;   // up0 == up1: the up direction is upAll everywhere
        glm::dvec3 upAll{0.0};   // normalised up0, worked out once for a steady segment
        double dtdsAt0 = 0.0;    // parameter per world unit at t = 0
    };
    static double inverseSpeed(const Segment& g, double t);
    SplineSample evaluateSegment(int segment, double t, double percent) const;
    int boundaryOfPoint(int index) const;
    void buildDistanceIndex();
    void buildPoseTable() const;
    /// The first sample beyond distance `s` (at least 1, at most the last): the end of s's piece.
    std::size_t sampleAfter(double s) const;

    std::vector<Segment> segments_;
    std::vector<double> boundaryDist_;  // distance at the start of each segment, plus the end: segments + 1
    // The arc-length table: cumulative distance, and the segment and parameter of each sample.
    // Sample k ends the piece (k-1, k), which lies in segment sampleSeg_[k].
    std::vector<double> sampleDist_;
    std::vector<int> sampleSeg_;
    std::vector<double> sampleT_;
    std::vector<double> sampleDtDs_;     // parameter per world unit at each sample (0: unknown)
    std::vector<Vec3> samplePos_;        // for project()
    // Distance index over buckets of 1 / bucketsPerUnit_ world units (about one piece each):
    // entry b is the first sample k >= 1 whose distance falls in bucket b or later, so a lookup
    // walks forward from there over the few samples of one bucket.
    std::vector<std::uint32_t> bucketFirst_;
    double bucketsPerUnit_ = 0.0;
    // The pose at every sample, for pose(); built on demand (posesBuilt_ false after a build).
    struct PoseSample {
        Vec3 position{0, 0, 0};
        Vec3 forward{0, 0, 1};
        Quat rotation{1, 0, 0, 0};  // signs chosen so that neighbours are less than half a turn apart
    };
    mutable std::vector<PoseSample> poses_;
    mutable bool posesBuilt_ = false;
    std::vector<glm::dvec3> scratch_;    // world points during a build
    glm::dvec3 singlePoint_{0.0};
    glm::dvec3 defaultUp_{0.0, 1.0, 0.0};
    glm::dvec3 defaultForward_{0.0, 0.0, 1.0};
    double length_ = 0.0;
    int pointCount_ = 0;
    bool closed_ = false;
};

}  // namespace railhop
