#pragma once
// A fuel can on the track. The engine passing through it (collider tagged "Engine") takes
// it once: a puff, the can shrinks away in 0.5 s, and a fifth of `gameManager::maxFuel` is
// added (the tank may go past its capacity), with the effects view, the "refuel" word and
// a medium haptic. Spent until `resetThis`.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Collider;

class FuelPower : public Component {
public:
    bool trigger = false;          ///< true once taken; cleared by resetThis
    Ref<GameObject> Effect;        ///< template copied at the can (turned 90° about Y), destroyed 2 s later

    /// Arms the can again (the wrapper restores its pose and active flag).
    void resetThis();

    void onTriggerEnter(Collider& other) override;
    static void describe(TypeBuilder<FuelPower>& t);
};

}  // namespace railhop
