#pragma once
// Registers the spline components with the run's component types:
// Spline, SplineNode, SplineTracer (a base, not creatable), SplinePositioner, SplineFollower.
#include "platform/core/describe.h"

namespace railhop {

/// Adds every spline component type to `types`.
void registerSplineTypes(ComponentTypes& types);

}  // namespace railhop
