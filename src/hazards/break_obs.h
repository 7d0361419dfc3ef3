#pragma once
// breakObs: sits on broken-piece templates. When a copy starts, every rigid body on it and
// its children gets one upward kick: an impulse (x, y, z) in world axes with x and z whole
// numbers drawn from [0, 5) and y from [10, 15).
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class breakObs : public Component {
public:
    void start() override;
    static void describe(TypeBuilder<breakObs>&) {}
};

}  // namespace railhop
