/*
 * Maps presets to names and vibration timings, and plays them. A play writes its trace entry first
 * and then passes the preset itself, not its timings, to the sink.
 */
#include "platform/services/haptics.h"

#include "platform/log/log.h"

namespace railhop {

const char* hapticPresetName(HapticPreset preset) {
    const std::string_view name = EnumText<HapticPreset>::nameOf(preset);
    return name.empty() ? "?" : name.data();  // the names are literals: NUL-terminated
}

// `out` is written only on a match, so the caller's value survives an unknown name.
bool hapticPresetFromName(std::string_view name, HapticPreset& out) {
    const HapticPreset* found = EnumText<HapticPreset>::find(name);
    if (found) out = *found;
    return found != nullptr;
}

// The arrays are static, so the span outlives the call. Failure reads on 36, off 60, on 36, off
// 60, on 70: 262 ms in all.
std::span<const int> vibrationPattern(HapticPreset preset) {
    static constexpr int selection[] = {8};
    static constexpr int light[] = {12};
    static constexpr int medium[] = {22};
    static constexpr int heavy[] = {40};
    static constexpr int success[] = {14, 70, 24};
    static constexpr int warning[] = {28, 90, 28};
    static constexpr int failure[] = {36, 60, 36, 60, 70};
    switch (preset) {
        case HapticPreset::Selection: return selection;
        case HapticPreset::Light: return light;
        case HapticPreset::Medium: return medium;
        case HapticPreset::Heavy: return heavy;
        case HapticPreset::Success: return success;
        case HapticPreset::Warning: return warning;
        case HapticPreset::Failure: return failure;
    }
    // Reached only by a value outside the enum.
    return medium;
}

void Haptics::play(HapticPreset preset) {
    // Built only when someone reads it: a buzz comes with most hits and pickups while playing.
    if (trace_.enabled()) trace_.record("haptic", {{"preset", hapticPresetName(preset)}});
    if (sink_ && deviceEnabled_) sink_(preset);
}

}  // namespace railhop
