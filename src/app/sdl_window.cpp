// The desktop window backend: an SDL window with its GL context, SDL's events turned into the
// frame runner's, the clock, and the pacing (vsync, or sleeping to the game's frame rate).
// Everything else about a frame is the frame runner's.
#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "app/frame_runner.h"
#include "app/sdl_audio.h"
#include "app/window_runner.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"

namespace railhop {
namespace {

/// The SDL window and its GL context; closes both on every way out.
class GlWindow {
public:
    ~GlWindow() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdlUp_) SDL_Quit();
    }

    bool open(const WindowOptions& o, std::ostream& err) {
        // We turn fingers and the mouse into touches ourselves; SDL must not mirror one as the other.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            err << "cannot start SDL video: " << SDL_GetError() << '\n';
            return false;
        }
        sdlUp_ = true;
        // Without a screen SDL falls back to an invisible window, which would play for ever
        // unseen; that is only useful for screenshots and timed runs.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") && o.screenshotPath.empty() && o.maxFrames == 0) {
            err << "no display to open a window on (the video driver is \"" << driver
                << "\"); let the automatic player play headless instead: " << o.programPath
                << " --headless --autoplay --progress\n";
            return false;
        }
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Desktop GL 3.3 core first; GLES 3.0 where that is all there is. The renderer speaks both.
        for (bool es : {false, true}) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            window_ = SDL_CreateWindow("railhop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
            if (!window_) break;
            context_ = SDL_GL_CreateContext(window_);
            if (context_) {
                es_ = es;
                return true;
            }
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        err << "cannot open an OpenGL 3.3 or GLES 3.0 window: " << SDL_GetError() << '\n';
        return false;
    }

    bool es() const { return es_; }
    void swap() const { SDL_GL_SwapWindow(window_); }
    WindowSize size() const {
        WindowSize s;
        SDL_GL_GetDrawableSize(window_, &s.pixelWidth, &s.pixelHeight);
        SDL_GetWindowSize(window_, &s.pointWidth, &s.pointHeight);
        return s;
    }
    /// The display's refresh rate in Hz, 0 when unknown.
    int refreshRate() const {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
        return mode.refresh_rate;
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlUp_ = false;
    bool es_ = false;
};

/// Lower-case key names as the Input service expects them ("space", "a", "return", "escape").
void keyName(SDL_Keycode key, char* out, std::size_t size) {
    std::snprintf(out, size, "%s", key == SDLK_SPACE ? "space" : SDL_GetKeyName(key));
    for (char* c = out; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}

struct Pacing {
    int appliedTarget = -1;  // the target frame rate the swap interval was chosen for
    bool vsync = false;

    /// Vsync when the display is at least as fast as the game wants (or the game does not say);
    /// otherwise frames are paced by sleeping.
    void choose(const GlWindow& window, int target) {
        if (target == appliedTarget) return;
        appliedTarget = target;
        const int refresh = window.refreshRate();
        vsync = target <= 0 || (refresh > 0 && refresh >= target);
        if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0) vsync = false;
    }
};

class FrameClock {
public:
    FrameClock() : frequency_(static_cast<double>(SDL_GetPerformanceFrequency())), last_(SDL_GetPerformanceCounter()) {}
    /// Seconds since the previous call.
    double lap() {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double seconds = static_cast<double>(now - last_) / frequency_;
        last_ = now;
        return seconds;
    }
    /// Sleeps until `seconds` have passed since the last lap.
    void waitUntil(double seconds) const {
        for (;;) {
            const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last_) / frequency_;
            const double left = seconds - elapsed;
            if (left <= 0) return;
            if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
        }
    }

private:
    double frequency_;
    Uint64 last_;
};

/// Hands one SDL event to the runner.
void feed(const SDL_Event& e, const GlWindow& window, FrameRunner& runner) {
    const auto point = [](Sint32 x, Sint32 y) { return Vec2{static_cast<float>(x), static_cast<float>(y)}; };
    switch (e.type) {
        case SDL_QUIT: runner.requestQuit(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: runner.setFocused(false); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: runner.setFocused(true); break;
                case SDL_WINDOWEVENT_MINIMIZED: runner.setMinimised(true); break;
                case SDL_WINDOWEVENT_RESTORED: runner.setMinimised(false); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: runner.resize(window.size()); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat || e.key.keysym.sym == SDLK_ESCAPE) {
                char name[32];
                keyName(e.key.keysym.sym, name, sizeof name);
                runner.pressKey(name);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) runner.mouseDown(point(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION: runner.mouseMove(point(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) runner.mouseUp(point(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives fingers as fractions of the window.
            const WindowSize size = window.size();
            const Vec2 p{e.tfinger.x * static_cast<float>(size.pointWidth), e.tfinger.y * static_cast<float>(size.pointHeight)};
            const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) runner.fingerDown(id, p);
            else if (e.type == SDL_FINGERMOTION) runner.fingerMove(id, p);
            else runner.fingerUp(id, p);
            break;
        }
        default: break;
    }
}

}  // namespace

int runSceneWindow(Scene& scene, const std::function<void(Scene&)>& loadFirst, const WindowOptions& o,
                   std::ostream& err) {
    GlWindow window;
    if (!window.open(o, err)) return 1;
    // A screenshot run steps a fixed time at its own pace: nobody listens.
    std::shared_ptr<AudioOutput> sound;
    if (o.screenshotPath.empty())
        if (Audio* audio = scene.findService<Audio>()) sound = attachSdlAudio(*audio, err);
    FrameRunner runner(scene, o, err);
    if (!runner.start(window.es(), window.size(), loadFirst)) return runner.finish();

    Pacing pacing;
    if (o.unpaced) SDL_GL_SetSwapInterval(0);
    FrameClock clock;
    while (runner.running()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) feed(e, window, runner);
        if (!runner.running()) break;

        const double real = clock.lap();
        if (runner.paused()) {
            // Nothing advances; wait for the player to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            clock.lap();
            continue;
        }
        runner.frame(real);
        if (!runner.running()) break;
        window.swap();
        if (runner.realTime()) {
            const int target = runner.targetFrameRate();
            pacing.choose(window, target);
            if (!pacing.vsync && target > 0) clock.waitUntil(1.0 / target);
        }
    }
    return runner.finish();
}

}  // namespace railhop
