#pragma once
// A goods item waiting on a platform in a goods level: one box on its own rigid body and
// collider. It flies straight from the platform onto the next goods point of the train
// (0.5 s, squashing and stretching over 0.65 s and spinning), flies to the next end place
// when delivered (1.0 s, paying at once), tumbles off when thrown out, and comes back to
// its platform pose for the run restart.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class Collider;
class Rigidbody;
class SitManager;

class Goods : public Component {
public:
    // Saved at scene start: the platform pose the reset comes back to.
    Vec3 pos{0, 0, 0};
    Quat rot{1, 0, 0, 0};
    Ref<Transform> parent;

    /// Boarding jump onto the next goods point of `_currentWagon`; `t` has no effect on goods.
    void GoToTrain(Transform* t, SitManager* _currentWagon);
    /// Delivery jump to the next end place; pays PriceForGoods × the multiplier at once.
    void Exit();
    /// Layer 11, every body of the item under physics, detached. `onCamera` changes nothing.
    void throwThisGood(bool onCamera);
    /// Run restart: kinematic, back under the saved parent at the saved local pose
    /// (scale and layer are left alone).
    void resetGoods();
    /// Animation event: detach from the parent.
    void parentNull();

    void start() override;
    static void describe(TypeBuilder<Goods>& t);

private:
    Ref<Rigidbody> rb_;            // the item's own rigid body, found at scene start
    Ref<Collider> collider_;       // the item's own collider, found at scene start
};

}  // namespace railhop
