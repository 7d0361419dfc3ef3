/*
 * Keeps a spline's local shape and junction nodes, and turns the shape into a world-space curve on
 * demand. The setters only mark the cache dirty; curve() does the rebuilding, and the header's
 * queries go through it. Scene fields bind straight to the members, bypassing the setters; a new
 * spline starts dirty, so its first query builds.
 */
#include "platform/spline/spline.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/types.h"
#include "platform/spline/spline_node.h"

namespace railhop {

void Spline::setPoints(std::vector<Vec3> points) {
    points_ = std::move(points);
    dirty_ = true;
}

void Spline::setPoint(int index, const Vec3& localPosition) {
    if (index < 0 || index >= pointCount()) return;
    points_[static_cast<std::size_t>(index)] = localPosition;
    dirty_ = true;
}

void Spline::setNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    dirty_ = true;
}

void Spline::setClosed(bool closed) {
    // Setting the same value keeps the built curve and leaves buildCount alone.
    if (closed_ == closed) return;
    closed_ = closed;
    dirty_ = true;
}

const SplineCurve& Spline::curve() const {
    const Transform& t = gameObject().transform();
    const std::uint64_t version = t.version();
    // The curve is stored in world space, so a changed transform version makes it stale even when
    // the points are untouched.
    if (dirty_ || version != builtTransformVersion_) {
        curve_.build(points_, normals_, closed_, glm::dmat4(t.localToWorld()));
        builtTransformVersion_ = version;
        dirty_ = false;
        ++buildCount_;
    }
    return curve_;
}

void Spline::start() { (void)curve(); }

void Spline::attachNode(SplineNode& node, int pointIndex) {
    for (const NodeAtPoint& n : nodes_)
        if (n.node.get() == &node && n.pointIndex == pointIndex) return;
    // Keep the list ordered by point so a move can walk it in travel order.
    auto at = std::upper_bound(nodes_.begin(), nodes_.end(), pointIndex,
                               [](int i, const NodeAtPoint& n) { return i < n.pointIndex; });
    // upper_bound puts equal indices in attach order: adding point 3 to 1, 3, 5 gives 1, 3, 3, 5.
    nodes_.insert(at, NodeAtPoint{Ref<SplineNode>(&node), pointIndex});
}

void Spline::detachNode(const SplineNode& node) {
    // Entries whose node has been destroyed are dropped here too.
    std::erase_if(nodes_, [&](const NodeAtPoint& n) { return n.node.get() == &node || !n.node; });
}

namespace {
// A file's points: no segment so long that its arc-length table would be absurd.
void checkSegmentLengths(const Json& points, FieldChecker& c) {
    if (!points.is_array()) return;
    const auto point = [&](std::size_t i, glm::dvec3& out) {
        const Json& p = points[i];
        if (!p.is_array() || p.size() != 3) return false;
        for (std::size_t k = 0; k < 3; ++k) {
            if (!p[k].is_number()) return false;
            out[static_cast<int>(k)] = p[k].get<double>();
        }
        return true;
    };
    glm::dvec3 previous, current;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // A malformed point skips both segments that touch it, as neither has a length to measure.
        if (!point(i - 1, previous) || !point(i, current)) continue;
        const double length = glm::length(current - previous);
        if (length <= SplineCurve::kMaxSegmentLength) continue;
        // The error is placed on the segment's later point: a jump from point 1 to 2 shows at [2].
        c.push("[" + std::to_string(i) + "]");
        c.error("point " + std::to_string(i) + " is " + Json(length).dump() + " units from the one before; a segment may be at most " +
                Json(SplineCurve::kMaxSegmentLength).dump() + " long");
        c.pop();
    }
}
}  // namespace

void Spline::describe(TypeBuilder<Spline>& t) {
    t.field("points", &Spline::points_, checkSegmentLengths);
    t.field("normals", &Spline::normals_);
    t.field("closed", &Spline::closed_);
}

}  // namespace railhop
