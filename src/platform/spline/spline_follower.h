#pragma once
// A tracer that moves itself along its spline at followSpeed world units per second of
// game time, in its frame call.
//
// One move (every frame while enabled, or a direct call to move()):
//   1. travel followSpeed × frame time in the tracer's direction, in its clip range;
//      at an open end (or the end of a partial range) it stops; a closed spline with the
//      full range wraps round through its seam;
//   2. place the object; raise motionApplied (every frame, even at speed 0);
//   3. raise nodePassed once with every junction node whose point the move crossed, in
//      travel order: a point counts when the move started before it and ended on it or
//      past it (within 1e-9 units); the seam counts; a node at the end of an open spline
//      fires on arrival;
//   4. raise endReached (forward) or beginningReached (backward) if the move arrived at
//      that end of the range, with the clip-range percent of that end (1.0 or 0.0). Once
//      per arrival: standing at an open end raises nothing more. A wrap through the seam
//      of a closed spline is an arrival too.
// If a handler moves the tracer (setPercent) or gives it another spline, the later steps
// of that move are skipped: the move's old result means nothing any more.
//
// Physics: when the scene has a PhysicsWorld, a move that carries on from the follower's
// previous move is declared a swept move, so a fast engine enters every trigger it passes.
// The first move, and any move after a setPercent, a new spline or another write to the
// transform (a restart, a tween), is a jump: triggers see only where it lands.
// A follower stopped at an open end moves again once its percent, spline or direction changes.
//
// Scene fields: the tracer's (spline_tracer.h), plus
//   followSpeed   float   world units per second of game time; negative counts as 0 (default 0)
//   startPercent  float   clip-range percent where it starts (default 0)
// Bindable operation: setFollowSpeed(float).
#include <cstdint>
#include <vector>

#include "platform/core/signal.h"
#include "platform/spline/spline_tracer.h"

namespace railhop {

class SplineFollower : public SplineTracer {
public:
    float followSpeed() const { return followSpeed_; }
    void setFollowSpeed(float speed) { followSpeed_ = speed; }

    /// Raised when a move arrives at the start of the range (backward); gives 0.0.
    Signal<double> beginningReached;
    /// Raised when a move arrives at the end of the range (forward); gives 1.0.
    Signal<double> endReached;

    /// One move of `distance` world units (>= 0) with its placement and events, as a frame
    /// does it. Do not call it from this follower's own event handlers.
    void move(double distance);

    void start() override;
    void update() override;

    static void describe(TypeBuilder<SplineFollower>& t);

private:
    /// Appends the nodes in the part of a leg from `from` to `to` (whole-spline percents).
    void collectNodes(const Spline& spline, double from, double to, bool forward);
    /// Appends the nodes sitting exactly at percent `at`.
    void collectNodesAt(const Spline& spline, double at, bool forward);

    void raiseMoveEvents(bool arrived, bool forward);

    float followSpeed_ = 0.0f;
    std::vector<PassedNode> passed_;  // kept across frames
    // The transform's version and the tracer's change count when the last move ended.
    std::uint64_t versionAfterMove_ = 0;
    std::uint64_t changesAfterMove_ = 0;
};

}  // namespace railhop
