#pragma once
// TrainCamera: a smoothed look-at for a camera placed behind a target. After every frame's
// movement it turns its own object towards an aim point beside the target, a step of
// frame time (game seconds) x `speed` of the way each frame.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class TrainCamera : public Component {
public:
    Ref<Transform> target;   ///< what is followed; without one the camera stays as it is
    Vec3 offset{0, 0, 0};    ///< aim point beside the target, in the target's own axes (world units)
    float speed = 1.0f;      ///< turning rate: fraction of the way per game second

    /// trs = the component's own transform.
    void awake() override;
    /// Turns towards the aim point.
    void lateUpdate() override;
    static void describe(TypeBuilder<TrainCamera>& t);

private:
    Transform* trs = nullptr;
};

}  // namespace railhop
