#pragma once
// The base of the components that put their own object on a spline: SplinePositioner
// (stands where it is told) and SplineFollower (moves by itself every frame).
//
// Percents seen through a tracer are in its clip range: 0.0 is the range's start on the
// spline and 1.0 its end; with the default range [0, 1] they are the spline's own percents.
// clipPercent / unclipPercent convert between the two.
//
// Changing the spline does not move the object: the tracer rebuilds before its next use
// (setPercent, travel, percent queries, a frame), or at once with rebuildImmediate().
// Setting the spline it already has changes nothing.
//
// Placement: the object goes to the spline's world position at the current percent and
// turns to face its direction of travel (backward tracers face towards 0.0). With
// faceDirection off it faces the spline's forward whatever its direction.
//
// Scene fields (shared by every tracer)
//   spline         "@id:Spline"   the spline to stand on (default none)
//   direction      int            1 forward (towards 1.0), -1 backward (default 1)
//   faceDirection  bool           turn towards the direction of travel (default true)
//   clipFrom       float          start of the clip range, spline percent (default 0)
//   clipTo         float          end of the clip range, spline percent (default 1)
//
// Index
//   PassedNode, SplineTracer: spline, direction, percent, clip range, travel, events
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_curve.h"

namespace railhop {

class SplineNode;

/// A junction node passed during one move, with the control point it sits on.
/// Transient: valid during the node-passed event only.
struct PassedNode {
    SplineNode* node = nullptr;
    int pointIndex = 0;
};

class SplineTracer : public Component {
public:
    // ---- spline ----
    /// The spline the object stands on, or null.
    Spline* spline() const { return spline_.get(); }
    /// Another spline marks a rebuild before the next use; the same spline changes nothing.
    /// The percent is kept as it is (clamped into the range at the rebuild).
    void setSpline(Spline* spline);
    /// Performs a pending rebuild now.
    void rebuildImmediate();

    // ---- direction ----
    TravelDirection direction() const { return direction_; }
    /// Takes effect on the next move or placement; does not move the object.
    void setDirection(TravelDirection direction) { direction_ = direction; }
    bool faceDirection() const { return faceDirection_; }
    void setFaceDirection(bool face) { faceDirection_ = face; }

    // ---- percent (clip range) ----
    /// Current percent in the clip range.
    double percent();
    /// Current percent on the whole spline.
    double splinePercent();
    /// Puts the object at `percent` (clip range, clamped) at once: no triggers, no junction
    /// handling, no event. The new percent is readable straight away.
    void setPercent(double percent);
    /// The evaluated spline sample at the current percent (world space). Needs a spline.
    SplineSample currentSample();

    // ---- clip range ----
    double clipFrom() const { return clipFrom_; }
    double clipTo() const { return clipTo_; }
    /// Limits the tracer to [from, to] of the spline (each clamped to [0, 1]; swapped if reversed).
    /// The object keeps its place on the spline, clamped into the new range.
    void setClipRange(double from, double to);
    /// A spline percent mapped into the clip range (not clamped).
    double clipPercent(double splinePercent) const;
    /// A clip-range percent mapped back onto the whole spline (not clamped).
    double unclipPercent(double clippedPercent) const;

    // ---- travel ----
    /// As Spline::travel, but in clip-range percents and stopping at the range's ends. Moves nothing.
    double travel(double start, double distance, TravelDirection direction, double& moved);
    double travel(double start, double distance, TravelDirection direction);

    // ---- events ----
    /// Junction nodes whose control points the last move crossed, in travel order (followers only).
    Signal<const std::vector<PassedNode>&> nodePassed;
    /// After the object was placed by a frame (every frame for an enabled follower).
    Signal<> motionApplied;

protected:
    SplineTracer() = default;

    /// Runs a pending rebuild and, the first time, takes the start percent.
    void prepare();
    /// Puts the object at the current percent. No event.
    void place();
    /// Counts changes of spline and percent made by anyone, so a move can see that a handler
    /// put the tracer somewhere else.
    std::uint64_t changeCount() const { return changes_; }
    /// Whole-spline percent, written by moves.
    double wholePercent_ = 0.0;
    /// The percent at which the tracer starts (clip range); scene field of the subclasses.
    double startPercent_ = 0.0;
    /// Spline and build last placed on, so a positioner can follow a spline that moved.
    const Spline* placedSpline_ = nullptr;
    std::uint64_t placedBuild_ = 0;

public:
    /// The fields every tracer shares; the subclasses declare t.base<SplineTracer>().
    static void describe(TypeBuilder<SplineTracer>& t);

private:
    void normaliseClip();

    Ref<Spline> spline_;
    TravelDirection direction_ = TravelDirection::Forward;
    bool faceDirection_ = true;
    double clipFrom_ = 0.0;
    double clipTo_ = 1.0;
    bool rebuildPending_ = true;
    bool percentTaken_ = false;  // the start percent has been read
    std::uint64_t changes_ = 0;
};

}  // namespace railhop
