/*
 * Keeps the position as a whole-spline percent and converts to and from clip-range percents at the
 * public calls. Queries, travel and setters that depend on the percent run prepare() first, which
 * reads the start percent once and then does a pending rebuild. place() turns the stored percent
 * into a transform and does not prepare, so its callers must.
 */
#include "platform/spline/spline_tracer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/core/types.h"

namespace railhop {

void SplineTracer::describe(TypeBuilder<SplineTracer>& t) {
    t.field("spline", &SplineTracer::spline_);
    t.field("direction", &SplineTracer::direction_);
    t.field("faceDirection", &SplineTracer::faceDirection_);
    t.field("clipFrom", &SplineTracer::clipFrom_);
    t.field("clipTo", &SplineTracer::clipTo_);
}

void SplineTracer::setSpline(Spline* spline) {
    if (spline_.get() == spline) return;
    spline_ = Ref<Spline>(spline);
    rebuildPending_ = true;
    // Lets a follower see, in the middle of its events, that a handler changed the spline.
    ++changes_;
}

void SplineTracer::rebuildImmediate() {
    rebuildPending_ = false;
    // Must come before the clamp below, which needs clipFrom_ <= clipTo_.
    normaliseClip();
    if (Spline* s = spline_.get()) (void)s->curve();
    wholePercent_ = std::clamp(wholePercent_, clipFrom_, clipTo_);
}

void SplineTracer::prepare() {
    if (!percentTaken_) {
        percentTaken_ = true;
        normaliseClip();
        // Start percent 0.5 in the range 0.2 to 0.6 gives 0.2 + 0.5 × 0.4 = 0.4.
        wholePercent_ = unclipPercent(std::clamp(startPercent_, 0.0, 1.0));
    }
    if (rebuildPending_) rebuildImmediate();
}

double SplineTracer::percent() {
    prepare();
    return clipPercent(wholePercent_);
}

double SplineTracer::splinePercent() {
    prepare();
    return wholePercent_;
}

void SplineTracer::setPercent(double percent) {
    prepare();
    // The outer clamp keeps rounding in the conversion from leaving the range.
    wholePercent_ = std::clamp(unclipPercent(std::clamp(percent, 0.0, 1.0)), clipFrom_, clipTo_);
    ++changes_;
    place();
}

SplineSample SplineTracer::currentSample() {
    prepare();
    Spline* s = spline_.get();
    return s ? s->evaluate(wholePercent_) : SplineSample{};
}

void SplineTracer::setClipRange(double from, double to) {
    prepare();
    clipFrom_ = from;
    clipTo_ = to;
    normaliseClip();
    wholePercent_ = std::clamp(wholePercent_, clipFrom_, clipTo_);
}

void SplineTracer::normaliseClip() {
    clipFrom_ = std::clamp(clipFrom_, 0.0, 1.0);
    clipTo_ = std::clamp(clipTo_, 0.0, 1.0);
    if (clipFrom_ > clipTo_) std::swap(clipFrom_, clipTo_);
}

double SplineTracer::clipPercent(double splinePercent) const {
    const double span = clipTo_ - clipFrom_;
    // A range of zero width has no inside to measure, so it reads as 0.0 instead of dividing by
    // zero.
    return span > 0.0 ? (splinePercent - clipFrom_) / span : 0.0;
}

double SplineTracer::unclipPercent(double clippedPercent) const {
    return clipFrom_ + clippedPercent * (clipTo_ - clipFrom_);
}

double SplineTracer::travel(double start, double distance, TravelDirection direction, double& moved) {
    prepare();
    // Set before the early return, so without a spline the caller reads 0 moved and gets its start
    // back.
    moved = 0.0;
    Spline* s = spline_.get();
    if (!s) return start;
    const double whole = s->curve().travel(unclipPercent(start), distance, direction, moved, clipFrom_, clipTo_);
    return clipPercent(whole);
}

double SplineTracer::travel(double start, double distance, TravelDirection direction) {
    double moved = 0.0;
    return travel(start, distance, direction, moved);
}

void SplineTracer::place() {
    Spline* s = spline_.get();
    if (!s) return;
    const SplineSample sample = s->evaluate(wholePercent_);
    // Only the facing is reversed; up stays, so a backward tracer turns round without rolling
    // over.
    const bool backward = faceDirection_ && direction_ == TravelDirection::Backward;
    const Vec3 facing = backward ? -sample.forward : sample.forward;
    transform().setPositionAndRotation(sample.position, lookRotation(facing, sample.up));
    placedSpline_ = s;
    placedBuild_ = s->buildCount();
}

}  // namespace railhop
