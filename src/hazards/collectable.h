#pragma once
// The resettable wrapper on every pickup (fuel can, coin, shield). It remembers where the
// pickup lay when the scene started, and the run restart puts it back there, visible and
// armed. `gameManager::allCollectables` lists every one of a level.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class FuelPower;
class shieldPower;
class pickUpMoney;

class collectable : public Component {
public:
    /// Which pickup this is.
    enum class coll { fuelCan = 0, Money = 1, Shield = 2 };

    coll thisCollectable = coll::fuelCan;     ///< scene value
    // The pickup component of this wrapper's kind; only the one of its kind is used.
    Ref<railhop::FuelPower> fuelPower;        ///< scene value (kind fuelCan)
    Ref<railhop::shieldPower> shieldPower;    ///< scene value (kind Shield)
    Ref<railhop::pickUpMoney> pickUpMoney;    ///< scene value (kind Money)

    // Captured at scene start: the local pose and the parent to come back to.
    Vec3 pos{0, 0, 0};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    Ref<Transform> parent;

    /// Back under the captured parent at the captured local pose, active, and armed again.
    /// Called by the run restart for every entry of `gameManager::allCollectables`.
    void ResetCollectable();
    /// True while the pickup of this wrapper's kind is spent.
    bool taken() const;

    void start() override;
    static void describe(TypeBuilder<collectable>& t);
};

template <>
struct EnumNames<collectable::coll> {
    using C = collectable::coll;
    static constexpr EnumName<C> list[] = {{C::fuelCan, "fuelCan"}, {C::Money, "Money"}, {C::Shield, "Shield"}};
};

}  // namespace railhop
