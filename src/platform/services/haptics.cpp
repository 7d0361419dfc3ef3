#include "platform/services/haptics.h"

#include "platform/log/log.h"

namespace railhop {

namespace {
constexpr HapticPreset kAll[] = {HapticPreset::Selection, HapticPreset::Success, HapticPreset::Warning,
                                 HapticPreset::Failure,   HapticPreset::Light,   HapticPreset::Medium,
                                 HapticPreset::Heavy};
}

const char* hapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection: return "selection";
        case HapticPreset::Success: return "success";
        case HapticPreset::Warning: return "warning";
        case HapticPreset::Failure: return "failure";
        case HapticPreset::Light: return "light";
        case HapticPreset::Medium: return "medium";
        case HapticPreset::Heavy: return "heavy";
    }
    return "?";
}

bool hapticPresetFromName(std::string_view name, HapticPreset& out) {
    for (HapticPreset p : kAll)
        if (name == hapticPresetName(p)) {
            out = p;
            return true;
        }
    return false;
}

void Haptics::play(HapticPreset preset) {
    trace_.record("haptic", {{"preset", hapticPresetName(preset)}});
    if (sink_) sink_(preset);
}

void FieldCodec<HapticPreset>::check(const Json& v, FieldChecker& c) {
    HapticPreset p;
    if (!v.is_string() || !hapticPresetFromName(v.get<std::string>(), p))
        c.error("expected a haptic preset (selection, success, warning, failure, light, medium, heavy), got " +
                v.dump());
}

void FieldCodec<HapticPreset>::read(const Json& v, HapticPreset& out, const FieldReader&) {
    hapticPresetFromName(v.get<std::string>(), out);
}

}  // namespace railhop
