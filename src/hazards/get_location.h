#pragma once
// getLocation: sits on each box of a breakable wall and remembers, at scene start, where
// the box stands (parent, local position, rotation and scale) and its rigid body, so that
// Resetting can put the box back whole, kinematic and active after a burst.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class Rigidbody;

class getLocation : public Component {
public:
    /// Puts the box back: captured parent, local pose and scale; kinematic; active.
    void Resetting();

    void start() override;

    static void describe(TypeBuilder<getLocation>& t);

private:
    Vec3 pos{0, 0, 0};
    Vec3 scale{1, 1, 1};
    Quat rot{1, 0, 0, 0};
    Ref<Transform> parent;
    Ref<Rigidbody> rigidbody;
    bool captured_ = false;
};

}  // namespace railhop
