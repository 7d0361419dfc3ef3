#pragma once
// Haptic feedback: the game asks for a preset pattern; the device plays it.
//
// Every play is recorded in the trace as kind "haptic": {"preset": "medium"}. The window runner
// can attach a sink that turns plays into real vibration (a controller's rumble, a phone's motor);
// headless runs have none. The player's vibration setting turns the device off: plays are still
// recorded, only the sink is skipped.
#include <functional>
#include <span>
#include <string_view>

#include "platform/core/enum_names.h"
#include "platform/core/service.h"

namespace railhop {

class Trace;

enum class HapticPreset { Selection, Success, Warning, Failure, Light, Medium, Heavy };
template <>
struct EnumNames<HapticPreset> {
    static constexpr EnumName<HapticPreset> list[] = {
        {HapticPreset::Selection, "selection"}, {HapticPreset::Success, "success"}, {HapticPreset::Warning, "warning"},
        {HapticPreset::Failure, "failure"},     {HapticPreset::Light, "light"},     {HapticPreset::Medium, "medium"},
        {HapticPreset::Heavy, "heavy"}};
};

/// Lower-case name of a preset: "selection", "success", "warning", "failure", "light", "medium", "heavy".
const char* hapticPresetName(HapticPreset preset);
/// The preset named `name` (as hapticPresetName writes it); false when there is none.
bool hapticPresetFromName(std::string_view name, HapticPreset& out);
/// How `preset` plays on a phone's vibration motor, which can only be on or off: milliseconds
/// on, off, on, ... Taps are short pulses, firmer ones longer; success is two rising taps,
/// warning two even ones, failure three with a long last one.
std::span<const int> vibrationPattern(HapticPreset preset);

class Haptics : public Service {
public:
    using Sink = std::function<void(HapticPreset)>;

    /// Plays are recorded in `trace`, which must outlive the service (the scene's trace).
    explicit Haptics(Trace& trace) : trace_(trace) {}

    /// Plays `preset`: records it, then hands it to the sink if there is one and the device is on.
    void play(HapticPreset preset);
    /// The device backend; an empty sink plays nothing (plays are still recorded).
    void setSink(Sink sink) { sink_ = std::move(sink); }
    /// Whether plays reach the sink (the player's vibration switch); on by default.
    void setDeviceEnabled(bool enabled) { deviceEnabled_ = enabled; }
    bool deviceEnabled() const { return deviceEnabled_; }

private:
    Trace& trace_;
    Sink sink_;
    bool deviceEnabled_ = true;
};

}  // namespace railhop
