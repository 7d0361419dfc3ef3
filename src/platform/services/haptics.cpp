#include "platform/services/haptics.h"

#include "platform/log/log.h"

namespace railhop {

const char* hapticPresetName(HapticPreset preset) {
    const std::string_view name = EnumText<HapticPreset>::nameOf(preset);
    return name.empty() ? "?" : name.data();  // the names are literals: NUL-terminated
}

bool hapticPresetFromName(std::string_view name, HapticPreset& out) {
    const HapticPreset* found = EnumText<HapticPreset>::find(name);
    if (found) out = *found;
    return found != nullptr;
}

void Haptics::play(HapticPreset preset) {
    // Built only when someone reads it: a buzz comes with most hits and pickups while playing.
    if (trace_.enabled()) trace_.record("haptic", {{"preset", hapticPresetName(preset)}});
    if (sink_ && deviceEnabled_) sink_(preset);
}

}  // namespace railhop
