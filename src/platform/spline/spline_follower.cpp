#include "platform/spline/spline_follower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/physics_world.h"
#include "platform/spline/spline_node.h"

namespace railhop {

namespace {
// A single frame never laps a track this often; the cap only keeps absurd speeds finite.
constexpr int kMaxSeamCrossingsPerMove = 64;
// A move that ends this close before a node point (world units) counts as ending on it, and the
// next move, starting there, counts as starting on it: rounding never fires a node twice or not at all.
constexpr double kOnPointTolerance = 1e-9;
}  // namespace

void SplineFollower::start() {
    passed_.reserve(4);  // the nodes a frame's move can pass: a junction's, now and then two
    prepare();
    place();
}

void SplineFollower::update() { move(static_cast<double>(followSpeed_) * scene().time().deltaTime()); }

void SplineFollower::move(double distance) {
    prepare();
    passed_.clear();
    Spline* s = spline();
    if (!s) return;
    const SplineCurve& curve = s->curve();
    const double length = curve.length();
    const TravelDirection dir = direction();
    const bool forward = dir != TravelDirection::Backward;
    const double lo = clipFrom(), hi = clipTo();
    const bool wraps = curve.closed() && lo <= 0.0 && hi >= 1.0;
    if (!std::isfinite(distance) || distance < 0.0) distance = 0.0;

    bool arrived = false;
    double p = std::clamp(wholePercent_, lo, hi);
    double remaining = distance;
    if (length > 0.0 && remaining > 0.0) {
        for (int crossing = 0; crossing <= kMaxSeamCrossingsPerMove; ++crossing) {
            double moved = 0.0;
            const double next = curve.travel(p, remaining, dir, moved, lo, hi);
            collectNodes(*s, p, next, forward);
            remaining -= moved;
            p = next;
            const bool atEnd = forward ? p >= hi : p <= lo;
            if (!atEnd) break;
            if (moved > 0.0) arrived = true;  // standing at the end already is no arrival
            if (!wraps) break;
            // Through the seam: the same place, the other end of the percent range.
            p = forward ? lo : hi;
            if (moved > 0.0) collectNodesAt(*s, p, forward);
            if (!(remaining > 0.0)) break;
        }
    }
    wholePercent_ = p;

    // Only a move that carries on from the previous one is swept by physics; if anything else
    // wrote the transform, or the spline or percent changed, since then, this placement jumps.
    const bool continuous = transform().version() == versionAfterMove_ && changeCount() == changesAfterMove_;
    place();
    if (continuous)
        if (PhysicsWorld* physics = scene().findService<PhysicsWorld>()) physics->markSweptMove(gameObject());
    raiseMoveEvents(arrived, forward);
    versionAfterMove_ = transform().version();
    changesAfterMove_ = changeCount();
}

void SplineFollower::raiseMoveEvents(bool arrived, bool forward) {
    const std::uint64_t placedAs = changeCount();
    motionApplied.emit();
    if (changeCount() != placedAs) return;
    if (!passed_.empty()) {
        nodePassed.emit(passed_);
        if (changeCount() != placedAs) return;
    }
    if (arrived) {
        if (forward)
            endReached.emit(1.0);
        else
            beginningReached.emit(0.0);
    }
}

void SplineFollower::collectNodes(const Spline& spline, double from, double to, bool forward) {
    const auto nodes = spline.nodes();
    const SplineCurve& curve = spline.curve();
    const int count = curve.pointCount();
    const double slack = curve.length() > 0.0 ? kOnPointTolerance / curve.length() : 0.0;
    // Crossed: started before the point, ended on it or past it.
    auto crossed = [&](double at) {
        return forward ? (from < at - slack && at - slack <= to) : (to <= at + slack && at + slack < from);
    };
    const std::size_t n = nodes.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Spline::NodeAtPoint& entry = nodes[forward ? k : n - 1 - k];
        if (!entry.node || entry.pointIndex < 0 || entry.pointIndex >= count) continue;
        if (crossed(curve.pointPercent(entry.pointIndex))) passed_.push_back({entry.node.get(), entry.pointIndex});
    }
}

void SplineFollower::collectNodesAt(const Spline& spline, double at, bool forward) {
    const auto nodes = spline.nodes();
    const SplineCurve& curve = spline.curve();
    const int count = curve.pointCount();
    const std::size_t n = nodes.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Spline::NodeAtPoint& entry = nodes[forward ? k : n - 1 - k];
        if (!entry.node || entry.pointIndex < 0 || entry.pointIndex >= count) continue;
        if (curve.pointPercent(entry.pointIndex) == at) passed_.push_back({entry.node.get(), entry.pointIndex});
    }
}

void SplineFollower::describe(TypeBuilder<SplineFollower>& t) {
    t.base<SplineTracer>();
    t.field("followSpeed", &SplineFollower::followSpeed_);
    t.field("startPercent", &SplineFollower::startPercent_);
    t.op("setFollowSpeed", &SplineFollower::setFollowSpeed);
}

}  // namespace railhop
