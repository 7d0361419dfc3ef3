#pragma once
// newObstacleDetection: a marker component with no fields and no behaviour; level data
// may carry it.
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class newObstacleDetection : public Component {
public:
    static void describe(TypeBuilder<newObstacleDetection>&) {}
};

}  // namespace railhop
