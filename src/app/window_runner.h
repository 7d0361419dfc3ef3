#pragma once
// Plays a scene in a window: the options, and the entry points of a window run.
//
// A window run has two halves: the frame runner (app/frame_runner.h), which steps, draws,
// pauses and takes screenshots the same way everywhere, and a thin backend that owns the
// window, its GL context, the clock and the pacing, and turns its events into the runner's.
// The desktop backend is SDL (app/sdl_window.cpp, which implements runSceneWindow); the phone
// browser's is app/browser_window.cpp, over emscripten's HTML5 API.
//
// The backend is the only place in the program that reads a clock.
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/runtime.h"

namespace railhop {

struct WindowOptions {
    int width = 540;              ///< window size in screen points; the drawable may be larger (high DPI)
    int height = 960;
    bool fullscreen = false;      ///< full screen at the desktop's resolution
    bool showFps = false;         ///< small frame-time overlay at the top-left
    /// Frames back to back: no vsync and no wait for the game's target frame rate, and the game
    /// steps a fixed 1/60 s a frame, so that every run draws the same frames; for measuring
    /// what a frame costs.
    bool unpaced = false;
    /// PNG to write and exit; empty: play normally. The run uses a fixed frame time of 1/60 s.
    std::string screenshotPath;
    /// Game time of the screenshot, seconds: frames run until this time is reached (at least one).
    double screenshotAt = 0.0;
    /// Scene file to play; empty: `level`, or the sandbox when neither is given.
    std::string scenePath;
    std::optional<int> level;
    /// Stop after this many frames (0: no limit); with showFps a summary goes to the error stream.
    int maxFrames = 0;
    /// How the program was started (argv[0]): the no-display message names the headless command with it.
    std::string programPath = "railhop";
    /// Font for every text, DejaVu Sans from fonts-dejavu-core.
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// Folder that model and picture files are named relative to; runWindow sets the runtime's.
    std::string assetsDir;
    /// The world drawn at this share of the drawable's pixels along each side (0.75 to 1), the
    /// UI at all of them; 0: the backend's choice (the desktop draws at 1, the browser follows
    /// the device-pixel ratio and the frame times, app/world_scale.h).
    float worldScale = 0.0f;
};

/// Opens the window, calls `loadFirst` (which fills `scene`; it may throw, the message goes to
/// `err`) and plays until the window closes, Esc is pressed, the scene asks to quit, or the
/// screenshot is written. Returns 0 on success, 1 on a failure (message on `err`).
/// Implemented by the window backend. The browser's returns as soon as the page plays (0), or
/// with 1 when it cannot: its frames run afterwards, so there `scene` and `err` must live as
/// long as the page (runWindowGame sees to that); it keeps a copy of `window`.
int runSceneWindow(Scene& scene, const std::function<void(Scene&)>& loadFirst, const WindowOptions& window,
                   std::ostream& err);

/// Opens the window and plays the runtime's scene (loading the one the options name) until the
/// window closes, Esc is pressed, the scene asks to quit, or the screenshot is written.
/// Returns 0 on success, 1 when the window, the renderer or the scene failed (message on `err`).
int runWindow(Runtime& runtime, const WindowOptions& window, std::ostream& err);

/// Builds the runtime for a window (the canvas at the window's size) and runs it.
int runWindowGame(const RunOptions& options, const WindowOptions& window, std::ostream& err);

}  // namespace railhop
