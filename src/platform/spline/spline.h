#pragma once
// A track spline as a scene component: control points in the space of its object, open or
// closed, and the junction nodes that sit on its control points.
//
// The curve and its arc-length table (see spline_curve.h) are built lazily, on the first
// query after a change of the points, the closed flag or the object's world pose (its own
// transform or any parent's). Queries are in world space.
//
// Scene fields
//   points   list of vector3   control points, local space (default none)
//   normals  list of vector3   optional up direction per control point, local space; ignored
//                              unless there is exactly one per point (default none: object's +Y)
//   closed   bool              the last point joins the first (default false)
//
// Index
//   shape            points, setPoints, setPoint, normals, setNormals, isClosed, setClosed
//   distance         length, getPointPercent, calculateLength, travel, project
//   evaluation       evaluate, evaluateAtPoint, pose, position, forward, up
//   junction nodes   nodes, attachNode, detachNode (called by SplineNode)
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"
#include "platform/spline/spline_curve.h"

namespace railhop {

class SplineNode;

class Spline : public Component {
public:
    /// A junction node sitting on one of this spline's control points.
    struct NodeAtPoint {
        Ref<SplineNode> node;
        int pointIndex = 0;
    };

    // ---- shape (local space) ----
    const std::vector<Vec3>& points() const { return points_; }
    /// Replaces every control point; the curve is rebuilt on next use.
    void setPoints(std::vector<Vec3> points);
    /// Moves control point `index` (ignored when out of range).
    void setPoint(int index, const Vec3& localPosition);
    const std::vector<Vec3>& normals() const { return normals_; }
    /// Up direction per control point; any other count than one per point means "object's +Y".
    void setNormals(std::vector<Vec3> normals);
    bool isClosed() const { return closed_; }
    void setClosed(bool closed);
    int pointCount() const { return static_cast<int>(points_.size()); }

    // ---- distance (world units; percents by arc length, 0..1) ----
    /// Total world length.
    double length() const { return curve().length(); }
    /// Percent of control point `index` (clamped to the valid indices).
    double getPointPercent(int index) const { return curve().pointPercent(index); }
    /// World length between two percents, in either order. With no arguments: the whole length.
    double calculateLength(double from = 0.0, double to = 1.0) const { return curve().lengthBetween(from, to); }
    /// Moves `distance` (>= 0) from percent `start` in `direction`, stopping at 0.0 or 1.0; never
    /// wraps, even on a closed spline. Returns the percent reached; `moved` is the distance covered.
    double travel(double start, double distance, TravelDirection direction, double& moved) const {
        return curve().travel(start, distance, direction, moved);
    }
    /// The same, when the distance covered is not needed.
    double travel(double start, double distance, TravelDirection direction) const {
        double moved = 0.0;
        return travel(start, distance, direction, moved);
    }
    /// Percent of the point of the curve nearest to a world point. Linear in the sample count.
    double project(const Vec3& worldPoint) const { return curve().project(worldPoint); }

    // ---- evaluation (world space) ----
    /// Position, forward (towards 1.0) and up at `percent`.
    SplineSample evaluate(double percent) const { return curve().evaluate(percent); }
    /// The same at control point `index`; its `forward` is the spline's direction there.
    SplineSample evaluateAtPoint(int index) const { return curve().evaluateAtPoint(index); }
    /// Position and rotation at `percent` from the pose table (close to evaluate, much cheaper;
    /// see SplineCurve::pose): for placing many objects along the spline every frame.
    SplinePose pose(double percent) const { return curve().pose(percent); }
    Vec3 position(double percent) const { return evaluate(percent).position; }
    Vec3 forward(double percent) const { return evaluate(percent).forward; }
    Vec3 up(double percent) const { return evaluate(percent).up; }

    /// The built curve, rebuilt first if the points or the object's pose changed.
    const SplineCurve& curve() const;
    /// Counts rebuilds; a tracer compares it to see that its spline moved or changed shape.
    std::uint64_t buildCount() const { return buildCount_; }

    // ---- junction nodes ----
    /// Nodes on this spline, ordered by control point index. Destroyed nodes read as empty refs.
    std::span<const NodeAtPoint> nodes() const { return nodes_; }
    /// Records that `node` sits on control point `pointIndex`; a repeat is ignored. SplineNode calls it.
    void attachNode(SplineNode& node, int pointIndex);
    /// Forgets every point of `node` on this spline.
    void detachNode(const SplineNode& node);

    /// Builds the curve before the first frame: a branch that nothing uses until the train
    /// takes it mid-level would otherwise be built (and allocate) then.
    void start() override;

    static void describe(TypeBuilder<Spline>& t);

private:
    std::vector<Vec3> points_;
    std::vector<Vec3> normals_;
    bool closed_ = false;
    std::vector<NodeAtPoint> nodes_;

    // Lazily built cache.
    mutable SplineCurve curve_;
    mutable bool dirty_ = true;
    mutable std::uint64_t builtTransformVersion_ = 0;
    mutable std::uint64_t buildCount_ = 0;
};

}  // namespace railhop
