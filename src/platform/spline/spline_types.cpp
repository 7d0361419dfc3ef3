/*
 * Fills the caller's ComponentTypes with the spline components, pairing each class with a text
 * name spelled exactly like the class; no state is kept here between calls.
 */
#include "platform/spline/spline_types.h"

#include "platform/core/types.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_node.h"
#include "platform/spline/spline_positioner.h"
#include "platform/spline/spline_tracer.h"

namespace railhop {

void registerSplineTypes(ComponentTypes& types) {
    types.add<Spline>("Spline");
    types.add<SplineNode>("SplineNode");
    types.add<SplineTracer>("SplineTracer");
    types.add<SplinePositioner>("SplinePositioner");
    types.add<SplineFollower>("SplineFollower");
}

}  // namespace railhop
