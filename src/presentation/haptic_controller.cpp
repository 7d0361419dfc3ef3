#include "presentation/haptic_controller.h"

#include "platform/core/scene.h"
#include "platform/services/haptics.h"

namespace railhop {

HapticController* HapticController::instance = nullptr;

namespace {
void play(Scene& scene, HapticPreset preset) {
    if (auto* haptics = scene.findService<Haptics>()) haptics->play(preset);
}
}  // namespace

void HapticController::awake() { instance = this; }

void HapticController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void HapticController::HapticMedium() { play(scene(), HapticPreset::Medium); }
void HapticController::HapticHeavy() { play(scene(), HapticPreset::Heavy); }
void HapticController::HapticSuccess() { play(scene(), HapticPreset::Success); }

void HapticController::describe(TypeBuilder<HapticController>& t) {
    t.op("HapticMedium", &HapticController::HapticMedium);
    t.op("HapticHeavy", &HapticController::HapticHeavy);
    t.op("HapticSuccess", &HapticController::HapticSuccess);
}

}  // namespace railhop
