/*
 * Keeps the wagons of a train spaced along the track the engine travelled, also while the train
 * lies across two splines. UpdateOffset walks from front to back, and ApplyOffset measures each
 * wagon's spacing back from the tracer of the wagon in front, so the order matters: each step
 * reads the position the step before it has just set. The wagons share SplineSegment records and
 * compare them by pointer; a wagon whose record differs from its front's is still on an older
 * stretch. EnterSplineSegment opens a record at the engine, ApplyOffset passes old ones down the
 * chain, and ResetSegments lifts the entry limit once a single record is left.
 */
#include "train/wagon.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/memory/block_recycler.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_tracer.h"
#include "platform/tween/tween.h"
#include "train/tilt.h"

namespace railhop {

// ---- SplineSegment ----

Wagon::SplineSegment::SplineSegment(Spline* spline_, int entryPoint, TravelDirection direction_)
    : spline(spline_), start(entryPoint), end(-1), direction(direction_) {}

// The entry point is the limit whichever way d points; without one, the limit is the natural end
// of the spline in that direction.
double Wagon::SplineSegment::limitFor(TravelDirection d) const {
    if (start >= 0 && spline) return spline->getPointPercent(start);
    return d == TravelDirection::Forward ? 1.0 : 0.0;
}

double Wagon::SplineSegment::Travel(double percent, float distance, TravelDirection d, float& moved, bool loop) const {
    return TravelClamped(percent, distance, d, limitFor(d), moved, loop);
}

double Wagon::SplineSegment::Travel(float distance, TravelDirection d, float& moved, bool loop) const {
    // The end index is set when EnterSplineSegment closes the segment, so this overload serves a
    // wagon whose front is already on a newer one.
    const double exitPercent = spline ? spline->getPointPercent(end) : 0.0;
    return TravelClamped(exitPercent, distance, d, limitFor(d), moved, loop);
}

double Wagon::SplineSegment::TravelClamped(double percent, float distance, TravelDirection d, double max, float& moved,
                                           bool loop) const {
    moved = 0.0f;
    const Spline* s = spline.get();
    if (!s) return percent;
    double leg = 0.0;
    double result = s->travel(percent, distance, d, leg);
    moved += static_cast<float>(leg);
    // Stopped at an end of a closed spline: carry on from the other end, counting that leg too.
    if (moved < distance && loop) {
        if (d == TravelDirection::Backward && approximately(static_cast<float>(result), 0.0f)) {
            result = s->travel(1.0, distance - moved, TravelDirection::Backward, leg);
            moved += static_cast<float>(leg);
        } else if (d == TravelDirection::Forward && approximately(static_cast<float>(result), 1.0f)) {
            result = s->travel(0.0, distance - moved, TravelDirection::Forward, leg);
            moved += static_cast<float>(leg);
        }
    }
    // The clamp applies only when the trip began on the near side of max. Going backward from 0.5
    // with max 0.4, a trip that would reach 0.3 returns 0.4, and moved loses the length between
    // 0.3 and 0.4, so the caller can see how much distance is still owed.
    if (d == TravelDirection::Forward && percent <= max && result > max) {
        moved -= static_cast<float>(s->calculateLength(result, max));
        return max;
    }
    if (d == TravelDirection::Backward && percent >= max && result < max) {
        moved -= static_cast<float>(s->calculateLength(max, result));
        return max;
    }
    return result;
}

// ---- Wagon ----

void Wagon::awake() {
    tracer = Ref<SplineTracer>(getComponent<SplineTracer>());
    setWagon();
}

void Wagon::setWagon() {
    if (!isEngine) return;
    SplineTracer* t = tracer.get();
    if (!t) return;
    // With no entry point yet, wagons may be placed as far back as the start of the spline.
    SetupRecursively(nullptr, std::make_shared<SplineSegment>(t->spline(), -1, t->direction()));
}

void Wagon::SetupRecursively(Wagon* frontWagon, const SegmentRef& inputSegment) {
    // Handed on down the chain without deep recursion. A chain whose `back` leads to a wagon
    // already in it (a scene error) is cut there, so no walk along it can run for ever.
    std::vector<const Wagon*> linked;
    Wagon* previous = frontWagon;
    for (Wagon* w = this; w; w = w->back.get()) {
        w->front = Ref<Wagon>(previous);
        w->segment = inputSegment;
        linked.push_back(w);
        previous = w;
        // Looks one link ahead, so a looping link is cut before the walk can follow it.
        if (Wagon* next = w->back.get(); next && std::find(linked.begin(), linked.end(), next) != linked.end()) {
            scene().log().write("Wagon chain of " + gameObject().name() + " loops back at " + w->gameObject().name() +
                                "; cut there");
            w->back.reset();
        }
    }
}

void Wagon::UpdateOffset() {
    for (Wagon* w = this; w; w = w->back.get()) w->ApplyOffset();
}

void Wagon::ApplyOffset() {
    // The engine is moved by its own tracer; its turn only checks whether the entry limit can go.
    if (isEngine) {
        ResetSegments();
        return;
    }
    Wagon* f = front.get();
    if (!f || !f->segment || !segment) return;
    SplineTracer* frontTracer = f->tracer.get();
    if (!frontTracer) return;
    const SplineSegment& frontSegment = *f->segment;
    // Segments measure in whole-spline percents, while the tracer reports within its clip range;
    // ApplyTracer converts back.
    const double p0 = frontTracer->unclipPercent(frontTracer->percent());
    TravelDirection back1 = frontSegment.direction;
    InvertDirection(back1);
    float moved = 0.0f;
    double percent = frontSegment.Travel(p0, offset, back1, moved, frontSegment.spline && frontSegment.spline->isClosed());

    // With offset 3, a moved of 3 means the spacing fits. A moved of 1.2 means the entry point
    // lies 1.2 behind the front wagon, and the other 1.8 must come from our own segment.
    if (approximately(moved, offset)) {
        // The whole spacing fits behind the front wagon on its segment.
        if (segment != f->segment) {
            // Our old segment goes to the wagon behind before we take the front's; the other way
            // round, that wagon would get the new one and lose the stretch it is still on.
            if (Wagon* b = back.get()) b->segment = segment;
            segment = f->segment;
        }
        ApplyTracer(frontSegment.spline.get(), percent, frontTracer->direction());
        return;
    }
    // The front wagon has crossed onto a newer segment: count the rest back from our own
    // segment's exit point (or stop at the limit when we already share its segment).
    Spline* spline = frontSegment.spline.get();
    if (segment != f->segment) {
        TravelDirection back2 = segment->direction;
        InvertDirection(back2);
        float movedOwn = 0.0f;
        percent = segment->Travel(offset - moved, back2, movedOwn, segment->spline && segment->spline->isClosed());
        spline = segment->spline.get();
    }
    ApplyTracer(spline, percent, segment->direction);
}

Wagon* Wagon::GetRootWagon() {
    Wagon* w = this;
    while (Wagon* f = w->front.get()) w = f;
    return w;
}

// Runs at the head of UpdateOffset, before the wagons are placed, so a wagon that joins the shared
// segment in this pass lifts the limit only in the next one.
void Wagon::ResetSegments() {
    if (!segment) return;
    for (Wagon* w = back.get(); w; w = w->back.get())
        if (w->segment != segment) return;
    segment->start = -1;
}

void Wagon::ApplyTracer(Spline* spline, double percent, TravelDirection direction) {
    SplineTracer* t = tracer.get();
    if (!t) return;
    if (t->spline() != spline) {
        t->setSpline(spline);
        t->rebuildImmediate();
    }
    t->setDirection(direction);
    t->setPercent(t->clipPercent(percent));
}

void Wagon::EnterSplineSegment(int previousSplineExitPoint, Spline* spline, int entryPoint, TravelDirection direction) {
    if (!isEngine) return;
    if (Wagon* b = back.get()) {
        // The record is shared, so the exit point written here is seen by each wagon still holding
        // it.
        if (segment) segment->end = previousSplineExitPoint;
        b->segment = segment;
    }
    // A junction passed while the level runs: the segment's block is one of an earlier one.
    segment = std::allocate_shared<SplineSegment>(recycled::Allocator<SplineSegment>{}, spline, entryPoint, direction);
}

void Wagon::InvertDirection(TravelDirection& direction) { direction = inverted(direction); }

void Wagon::tweenScale() {
    Transform& t = transform();
    scene().service<TweenSystem>()
        .punchScale(t, Vec3(1.0f / 3.0f), 0.25, 10, 1.0f)
        .onComplete([&t] { t.setLocalScale(Vec3(1.0f)); });
}

void Wagon::describe(TypeBuilder<Wagon>& t) {
    t.field("isEngine", &Wagon::isEngine);
    t.field("back", &Wagon::back);
    t.field("offset", &Wagon::offset);
    t.field("tilt", &Wagon::tilt);
    t.op("tweenScale", &Wagon::tweenScale);
}

}  // namespace railhop
