#pragma once
// Wagon: one car of a train (the engine has one too, marked isEngine). After every move of the
// engine each wagon is placed `offset` world units behind the wagon in front, measured along
// the track the engine travelled.
//
// Segments. A SplineSegment is one stretch of one spline as the engine travelled it: the
// control point where the engine came onto the spline (`start`, -1: none) and where it left it
// (`end`, -1: still on it). The engine's Wagon opens a new segment at each junction and hands
// the old one back; each wagon keeps its old segment until its whole spacing fits on the
// segment of the wagon in front, then passes its old one back and takes the front's. Segments
// are shared records, compared by identity, dropped when no wagon holds them.
//
// Placement never allocates; a segment is created at a junction and at a chain set-up only.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"
#include "platform/spline/spline_curve.h"

namespace railhop {

class Spline;
class SplineTracer;
class Tilt;

class Wagon : public Component {
public:
    /// One stretch of one spline as the engine travelled it.
    struct SplineSegment {
        Ref<Spline> spline;
        /// Control point where the engine entered this spline; -1: no entry point.
        int start = -1;
        /// Control point where the engine left this spline; -1 while it is still on it.
        int end = -1;
        /// The direction in which the engine travelled this stretch.
        TravelDirection direction = TravelDirection::Forward;

        SplineSegment(Spline* spline, int entryPoint, TravelDirection direction);
        SplineSegment(const SplineSegment& input) = default;

        /// Travels `distance` from `percent` in `direction`, never back past the entry point.
        /// `moved` gets the distance covered; `loop` wraps through the seam of a closed spline.
        double Travel(double percent, float distance, TravelDirection direction, float& moved, bool loop) const;
        /// The same, starting from the exit point `end`.
        double Travel(float distance, TravelDirection direction, float& moved, bool loop) const;
        /// Travels and stops at the limit percent `max`.
        double TravelClamped(double percent, float distance, TravelDirection direction, double max, float& moved,
                             bool loop) const;

    private:
        double limitFor(TravelDirection direction) const;
    };
    using SegmentRef = std::shared_ptr<SplineSegment>;

    // ---- Scene fields ----
    /// True only on the engine's own Wagon.
    bool isEngine = false;
    /// The wagon behind; none on the last one. Set by the scene or when a coach is added.
    Ref<Wagon> back;
    /// Distance along the track to the wagon in front, world units.
    float offset = 0;
    /// The wagon's leaning body (read when a coach is added).
    Ref<Tilt> tilt;

    // ---- Set by code ----
    /// This wagon's tracer, found on its object at creation.
    Ref<SplineTracer> tracer;
    /// The wagon in front; none on the engine. Set by the chain set-up.
    Ref<Wagon> front;
    /// The stretch of track this wagon is placed on.
    SegmentRef segment;

    /// On the engine only: one new segment on the tracer's spline for the whole chain.
    void setWagon();
    /// front = frontWagon, segment = inputSegment, then the same down the chain. A `back` that
    /// leads into the chain again is cut (and logged), so every walk along it ends.
    void SetupRecursively(Wagon* frontWagon, const SegmentRef& inputSegment);
    /// ApplyOffset on this wagon and each one behind it, front to back.
    void UpdateOffset();
    /// Places this wagon `offset` behind its front wagon.
    void ApplyOffset();
    /// The first wagon of the chain (no caller in the game).
    Wagon* GetRootWagon();
    /// On the engine: clears its segment's entry point once the whole chain shares it.
    void ResetSegments();
    /// Puts the tracer on `spline` at whole-spline `percent`, facing `direction`; rebuilds only
    /// when the spline changes.
    void ApplyTracer(Spline* spline, double percent, TravelDirection direction);
    /// On the engine only: closes the current segment at `previousSplineExitPoint`, hands it
    /// back, and opens a new one on `spline` at `entryPoint`.
    void EnterSplineSegment(int previousSplineExitPoint, Spline* spline, int entryPoint, TravelDirection direction);
    /// Forward becomes backward; every other value becomes forward.
    static void InvertDirection(TravelDirection& direction);
    /// The pop-in of a new coach: a scale punch of 1/3 for 0.25 s, then scale 1.
    void tweenScale();

    void awake() override;
    static void describe(TypeBuilder<Wagon>& t);
};

}  // namespace railhop
