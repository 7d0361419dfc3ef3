/*
 * Places the object at start, then again in a frame whose spline or build count differs from the
 * last placement's.
 */
#include "platform/spline/spline_positioner.h"

#include "platform/core/types.h"

namespace railhop {

void SplinePositioner::start() {
    prepare();
    place();
}

void SplinePositioner::update() {
    prepare();
    const Spline* s = spline();
    if (!s) return;
    (void)s->curve();  // a moved spline counts its rebuild here
    // setPercent() records both through place(), so its placement is not repeated or signalled
    // here.
    if (s == placedSpline_ && s->buildCount() == placedBuild_) return;
    place();
    motionApplied.emit();
}

void SplinePositioner::describe(TypeBuilder<SplinePositioner>& t) {
    t.base<SplineTracer>();
    t.field("percent", &SplinePositioner::startPercent_);
}

}  // namespace railhop
