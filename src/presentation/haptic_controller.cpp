/*
 * Routes each haptic request through one local helper that hands the preset from the matching slot
 * to the scene's Haptics service, and does nothing when the scene has no such service.
 */
#include "presentation/haptic_controller.h"

#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {

HapticController* HapticController::instance = nullptr;

namespace {
void play(Scene& scene, HapticPreset preset) {
    if (auto* haptics = scene.findService<Haptics>()) haptics->play(preset);
}
}  // namespace

void HapticController::awake() { instance = this; }

// Clears the pointer only while it still names this controller. If another one has run awake() in
// the meantime, the pointer is already its own and must survive this destruction.
void HapticController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void HapticController::HapticSuccess() { play(scene(), typeSuccess); }
void HapticController::HapticFailure() { play(scene(), typeFailure); }
void HapticController::HapticMedium() { play(scene(), typeMedium); }
void HapticController::HapticHeavy() { play(scene(), typeHeavy); }

void HapticController::describe(TypeBuilder<HapticController>& t) {
    t.field("typeSuccess", &HapticController::typeSuccess);
    t.field("typeFailure", &HapticController::typeFailure);
    t.field("typeMedium", &HapticController::typeMedium);
    t.field("typeHeavy", &HapticController::typeHeavy);
    t.op("HapticSuccess", &HapticController::HapticSuccess);
    t.op("HapticFailure", &HapticController::HapticFailure);
    t.op("HapticMedium", &HapticController::HapticMedium);
    t.op("HapticHeavy", &HapticController::HapticHeavy);
}

}  // namespace railhop
