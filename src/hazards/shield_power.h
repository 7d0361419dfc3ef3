#pragma once
// A shield pickup on the track. The engine passing through it takes it once: a puff at
// `EffectSpawn`, the pickup shrinks away in 0.5 s, the shield goes up for 3 s
// (`gameManager::activateShield`), the effects view and the HUD's shield countdown run,
// and a medium haptic plays.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Collider;

class shieldPower : public Component {
public:
    bool trigger = false;          ///< true once taken; the wrapper's reset clears it
    Ref<GameObject> Effect;        ///< template copied at EffectSpawn (turned 90° about Y), destroyed 2 s later
    Ref<Transform> EffectSpawn;    ///< where the effect appears

    /// Arms the pickup again. Nothing in the game calls it (the wrapper clears `trigger`
    /// itself); kept bindable for scenes.
    void resetThis();

    void onTriggerEnter(Collider& other) override;
    static void describe(TypeBuilder<shieldPower>& t);
};

}  // namespace railhop
