#pragma once
// A tracer that stands where it is put: at its start percent from the scene, then wherever
// setPercent places it (the wagons of a train are positioners placed by the engine).
// If its spline moves or changes shape, it follows in its next frame and raises motion applied.
//
// Scene fields: the tracer's (spline_tracer.h), plus
//   percent   float   where it stands, clip-range percent (default 0)
#include "platform/spline/spline_tracer.h"

namespace railhop {

class SplinePositioner : public SplineTracer {
public:
    void start() override;
    void update() override;

    static void describe(TypeBuilder<SplinePositioner>& t);
};

}  // namespace railhop
