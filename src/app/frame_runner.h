#pragma once
// The window's frame loop without the window: what every window backend (the desktop one over
// SDL, the phone browser's) shares. The backend owns the window, the GL context and the clock;
// it turns its own events into the calls below and runs the loop (the browser's runs one pass
// of it per frame callback):
//
//   runner.start(...)                           once the context is current
//   while (runner.running()):
//       feed the backend's events               resize, focus, keys, mouse, fingers, quit
//       runner.paused()?  wait for an event, and skip the frame
//       runner.frame(real seconds since the last frame)
//       if runner.running(): present the frame, and pace it when runner.realTime()
//   runner.finish()
//
// One frame: scene.step(frame time) with the real frame time clamped to 0.1 s (1/60 s in
// screenshot runs, so a screenshot with an input script is the same image on every run), the
// frame-time overlay, the draw, and in a screenshot run the picture written at its frame.
// While the window is minimised or has lost focus the scene is paused and does not advance.
//
// Pointer positions come in window points from the top-left corner, the unit the backend
// gets them in; the runner turns them into canvas pixels for Input.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/frame_times.h"
#include "app/window_runner.h"
#include "platform/core/math.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_draw.h"

namespace railhop {

class Scene;
class Input;
class Canvas;

/// The window's size as its backend reports it.
struct WindowSize {
    int pixelWidth = 0;   ///< drawable pixels: what is rendered (more than points on high-DPI screens)
    int pixelHeight = 0;
    int pointWidth = 0;   ///< window points: the unit pointer positions come in
    int pointHeight = 0;

    /// The canvas's 1080 x 1920 reference fitted into the drawable (the smaller of the two ratios).
    float canvasScale() const;
    /// A position in window points from the top-left corner, in canvas pixels from the bottom-left.
    Vec2 toCanvas(Vec2 point) const;
};

class FrameRunner {
public:
    /// `scene` and `options` must outlive the runner; messages go to `err`. The runner's renderer
    /// holds GL objects: destroy the runner while the backend's context is still current.
    FrameRunner(Scene& scene, const WindowOptions& options, std::ostream& err);
    ~FrameRunner();
    FrameRunner(const FrameRunner&) = delete;
    FrameRunner& operator=(const FrameRunner&) = delete;

    /// Call once the backend's GL context is current: sets up the renderer (`es`: the GLSL ES
    /// dialect), fills the scene with `loadFirst` (it may throw; the message goes to `err`) and
    /// fits it to `size`. False when the renderer or the scene failed: the run is over (exit code 1).
    bool start(bool es, WindowSize size, const std::function<void(Scene&)>& loadFirst);

    // ---- Events from the backend, applied to the next frame. ----

    /// The drawable or the window changed size.
    void resize(WindowSize size);
    /// The window gained or lost the keyboard focus; without it the scene pauses.
    void setFocused(bool focused);
    /// The window was minimised (hidden) or restored; while minimised the scene pauses.
    void setMinimised(bool minimised);
    /// The player closed the window.
    void requestQuit() { running_ = false; }
    /// A key went down (lower-case names as Input knows them: "space", "a"); "escape" quits.
    void pressKey(std::string_view name);
    /// The mouse's main button acts as one finger: down, drag, up.
    void mouseDown(Vec2 point);
    void mouseMove(Vec2 point);
    void mouseUp(Vec2 point);
    /// Fingers of a touch screen, `finger` being the backend's stable id while it is down.
    void fingerDown(std::int64_t finger, Vec2 point);
    void fingerMove(std::int64_t finger, Vec2 point);
    void fingerUp(std::int64_t finger, Vec2 point);
    /// The system took the finger away (a browser gesture, an interruption): no tap, no click.
    void fingerCancel(std::int64_t finger);

    // ---- The loop. ----

    /// False once the run is over: a quit, Esc, the scene's own quit, the frame limit, the
    /// screenshot written, or a failure.
    bool running() const { return running_; }
    /// The application pause holds: the backend waits for events instead of running frames.
    bool paused() const;
    /// False in screenshot and unpaced runs: frames run back to back at a fixed step.
    bool realTime() const { return !screenshot_ && !options_.unpaced; }
    /// The frame rate the game asks for, 0 when it does not say (as fast as the display).
    int targetFrameRate() const;
    /// The world's share of the drawable's pixels along each side (Renderer::setWorldScale);
    /// the UI, the cameras, the canvases and the input keep the full size.
    void setWorldScale(float scale) { renderer_.setWorldScale(scale); }
    float worldScale() const { return renderer_.worldScale(); }
    /// Steps and draws one frame; `realSeconds` is the real time since the previous frame.
    void frame(double realSeconds);
    /// Ends the run: with the frame-time overlay on, prints the summary. Returns the exit code:
    /// 0, or 1 when the run failed (the message is already on `err`).
    int finish();

private:
    void fitScreen();
    void updatePause();
    bool acceptsInput() const;

    Scene& scene_;
    const WindowOptions& options_;
    std::ostream& err_;
    Renderer renderer_;
    UiDrawList uiDraw_;
    Input* input_ = nullptr;
    WindowSize size_;
    std::vector<Canvas*> canvases_;
    const bool screenshot_;
    int screenshotFrames_ = 1;
    int framesRun_ = 0;
    bool running_ = true;
    bool failed_ = false;
    bool focused_ = true;
    bool minimised_ = false;
    bool mouseDown_ = false;
    double frameAverage_ = 1.0 / 60.0;  // smoothed real frame time, for the overlay
    int timedScene_ = -2;               // build index whose frames the summary times
    double realTotal_ = 0.0;            // real time of that scene's frames after its first
    int realFrames_ = 0;
    FrameTimes frameTimes_;             // the timed frames' real times
    long long drawCallsTotal_ = 0;
    int drawCallsMost_ = 0;
    double particlePixelsMost_ = 0.0;  // the busiest timed frame's particle fill, and its sprites
    int particlesAtMost_ = 0;
    std::array<char, 96> overlay_{};
    std::vector<std::uint8_t> pixels_;
};

}  // namespace railhop
