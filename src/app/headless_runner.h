#pragma once
// Runs a scene without a window for a given number of seconds of frame time.
#include <optional>
#include <ostream>
#include <string>

#include "app/runtime.h"

namespace railhop {

struct HeadlessOptions {
    /// Scene file to run; empty: `level` or build index 0.
    std::string scenePath;
    std::optional<int> level;
    /// Seconds of frame time to run (frames = round(seconds / dt)).
    double seconds = 10.0;
    /// Frame duration in seconds.
    double dt = 1.0 / 60.0;
    /// State snapshot written at the end; empty: none.
    std::string statePath;
};

/// The state snapshot: scene, frame, times, time scale, the game's pause, saved progress (and
/// what later modules add).
nlohmann::ordered_json stateSnapshot(Scene& scene);
inline nlohmann::ordered_json stateSnapshot(Runtime& runtime) { return stateSnapshot(runtime.scene()); }

/// Runs frames until `seconds` have passed or the scene asks to quit. Returns the exit code:
/// 0 done, 1 the scene (or a later load) failed with the errors on `err`, or the automatic
/// player gave up or had not finished when the time ran out (it says which on `err`).
int runHeadless(Runtime& runtime, const HeadlessOptions& options, std::ostream& err);

}  // namespace railhop
