#pragma once
// Haptic feedback: the game asks for a preset pattern; the device plays it.
//
// Every play is recorded in the trace as kind "haptic": {"preset": "medium"}. The window runner
// can attach a sink that turns plays into real vibration (a controller's rumble, a phone's motor);
// headless runs have none.
#include <functional>
#include <string_view>

#include "platform/core/service.h"
#include "platform/core/types.h"

namespace railhop {

class Trace;

enum class HapticPreset { Selection, Success, Warning, Failure, Light, Medium, Heavy };

/// Lower-case name of a preset: "selection", "success", "warning", "failure", "light", "medium", "heavy".
const char* hapticPresetName(HapticPreset preset);
/// The preset named `name` (as hapticPresetName writes it); false when there is none.
bool hapticPresetFromName(std::string_view name, HapticPreset& out);

class Haptics : public Service {
public:
    using Sink = std::function<void(HapticPreset)>;

    /// Plays are recorded in `trace`, which must outlive the service (the scene's trace).
    explicit Haptics(Trace& trace) : trace_(trace) {}

    /// Plays `preset`: records it, then hands it to the sink if there is one.
    void play(HapticPreset preset);
    /// The device backend; an empty sink plays nothing (plays are still recorded).
    void setSink(Sink sink) { sink_ = std::move(sink); }

private:
    Trace& trace_;
    Sink sink_;
};

/// Presets in scene files are written by name: "medium".
template <>
struct FieldCodec<HapticPreset> {
    static const char* kind() { return "haptic preset"; }
    static void check(const Json& v, FieldChecker& c);
    static void read(const Json& v, HapticPreset& out, const FieldReader&);
    static void copy(const HapticPreset& from, HapticPreset& to, const FieldRemap&) { to = from; }
    static Json write(const HapticPreset& v) { return hapticPresetName(v); }
};

}  // namespace railhop
