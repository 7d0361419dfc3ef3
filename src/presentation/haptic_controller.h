#pragma once
// HapticController: plays one of four preset patterns of the haptics library, each from its own
// slot (scene data). The game asks for medium (crash, purchases, boarding, pick-ups, side hits),
// heavy (a wall burst against the shield) and success (unloading at the end platform).
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/services/haptics.h"

namespace railhop {

class HapticController : public Component {
public:
    /// The level scene's haptics, set at creation; null outside a level scene.
    static HapticController* instance;

    // Preset slots, scene fields by preset name ("success", "medium", ...).
    HapticPreset typeSuccess = HapticPreset::Success;
    HapticPreset typeFailure = HapticPreset::Failure;
    HapticPreset typeMedium = HapticPreset::Medium;
    HapticPreset typeHeavy = HapticPreset::Heavy;

    /// Each plays the pattern in the slot of the same name.
    void HapticSuccess();
    void HapticFailure();
    void HapticMedium();
    void HapticHeavy();

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<HapticController>& t);
};

}  // namespace railhop
