// Haptic patterns: each operation plays the pattern in its own slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_test.h"
#include "platform/prefs/settings.h"
#include "platform/services/haptics.h"
#include "presentation/haptic_controller.h"
#include "presentation/register_types.h"

namespace railhop {
namespace {

class HapticsTest : public GameTest {
protected:
    // The component types must be registered before a test loads a scene that names
    // HapticController.
    HapticsTest() { registerPresentationTypes(types()); }
    // Reads the plays back from the trace in the order they were made, as preset names.
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const Json& line : traceLines("haptic")) out.push_back(line["preset"]);
        return out;
    }
};

TEST_F(HapticsTest, EachOperationPlaysItsSlot) {
    load(R"({"objects": [{"id": "h", "components": [{"type": "HapticController"}]}]})");
    HapticController& h = component<HapticController>("h");
    // Loading the scene is enough to set the shared instance; no frame has to run first.
    EXPECT_EQ(HapticController::instance, &h);
    h.HapticSuccess();
    h.HapticFailure();
    h.HapticMedium();
    h.HapticHeavy();
    EXPECT_EQ(played(), (std::vector<std::string>{"success", "failure", "medium", "heavy"}));
}

TEST_F(HapticsTest, TheSlotsAreSceneData) {
    // Each slot gets a preset other than its default, so a slot that ignored the scene data would
    // show. A preset is not tied to the slot of the same name: here the heavy slot plays "medium".
    load(R"({"objects": [{"id": "h", "components": [{"type": "HapticController", "typeSuccess": "light",
      "typeFailure": "warning", "typeMedium": "selection", "typeHeavy": "medium"}]}]})");
    HapticController& h = component<HapticController>("h");
    h.HapticSuccess();
    h.HapticFailure();
    h.HapticMedium();
    h.HapticHeavy();
    EXPECT_EQ(played(), (std::vector<std::string>{"light", "warning", "selection", "medium"}));
}

TEST_F(HapticsTest, VibrationOffKeepsThePlaysButNoneReachesTheDevice) {
    load(R"({"objects": [{"id": "h", "components": [{"type": "HapticController"}]}]})");
    std::vector<HapticPreset> device;
    // The sink stands in for the device and records what gets through to it.
    service<Haptics>().setSink([&](HapticPreset p) { device.push_back(p); });
    HapticController& h = component<HapticController>("h");
    h.HapticSuccess();
    // Switched off and on again between plays to show that the setting is looked at on each play.
    // The trace keeps all four, while the device gets the first and the last.
    service<Settings>().set(Setting::vibration, false);
    h.HapticMedium();
    h.HapticHeavy();
    service<Settings>().set(Setting::vibration, true);
    h.HapticFailure();
    EXPECT_EQ(played(), (std::vector<std::string>{"success", "medium", "heavy", "failure"}));
    EXPECT_EQ(device, (std::vector<HapticPreset>{HapticPreset::Success, HapticPreset::Failure}));
}

}  // namespace
}  // namespace railhop
