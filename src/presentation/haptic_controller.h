#pragma once
// HapticController: plays the haptic presets the game uses.
#include "platform/core/component.h"
#include "platform/core/types.h"

namespace railhop {

class HapticController : public Component {
public:
    /// The level scene's haptics; null outside a level scene.
    static HapticController* instance;

    void HapticMedium();
    void HapticHeavy();
    void HapticSuccess();

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<HapticController>& t);
};

}  // namespace railhop
