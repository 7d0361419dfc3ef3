#include "app/window_runner.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_draw.h"
#include "platform/services/outline.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace railhop {
namespace {

constexpr double kMaxFrameSeconds = 0.1;
constexpr double kScreenshotFrameSeconds = 1.0 / 60.0;
/// The mouse acts as one finger with an id no touch screen hands out.
constexpr std::int64_t kMouseFinger = -1000;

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
            err << "no screen to open a window on (the video driver is \"" << driver
                << "\"): play on a desktop, run with --headless, or take a --screenshot\n";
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

    SDL_Window* window() const { return window_; }
    bool es() const { return es_; }
    void drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
    void windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }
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

/// The canvas's reference area fitted into the window.
float canvasScale(int pixelW, int pixelH) {
    return std::min(static_cast<float>(pixelW) / Canvas::kReferenceWidth,
                    static_cast<float>(pixelH) / Canvas::kReferenceHeight);
}

/// Lower-case key names as the Input service expects them ("space", "a", "return").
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

}  // namespace

int runSceneWindow(Scene& scene, const std::function<void(Scene&)>& loadFirst, const WindowOptions& o,
                   std::ostream& err) {
    GlWindow window;
    if (!window.open(o, err)) return 1;
    Renderer renderer;
    std::string error;
    if (!renderer.init(o.fontPath, window.es(), error)) {
        err << "renderer: " << error << '\n';
        return 1;
    }

    try {
        loadFirst(scene);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }

    Input* input = scene.findService<Input>();
    UiSystem* ui = scene.findService<UiSystem>();
    UiDrawList uiDraw;
    renderer.setOutlineLookup([](const GameObject& object, OutlineLook& look) {
        const Outline* outline = object.getComponent<Outline>();
        if (!outline || !outline->enabled()) return false;
        look.color = outline->color;
        look.width = outline->width;
        look.throughGeometry = outline->mode == OutlineMode::All;
        return true;
    });
    if (ui) renderer.setUiSource([&](Scene& s, UiBatch& batch, Vec2) { uiDraw.build(s, *ui, input, renderer.font(), batch); });

    const bool screenshot = !o.screenshotPath.empty();
    const int screenshotFrames = std::max(1, static_cast<int>(std::ceil(o.screenshotAt / kScreenshotFrameSeconds - 1e-6)));
    int framesRun = 0;

    int pixelW = 0, pixelH = 0, pointW = 0, pointH = 0;
    std::vector<Canvas*> canvases;
    // Canvases and cameras learn the drawable size; touches are fed in canvas pixels.
    auto syncScreen = [&] {
        window.drawableSize(pixelW, pixelH);
        window.windowSize(pointW, pointH);
        if (auto* director = scene.findService<CameraDirector>()) director->setScreenSize(pixelW, pixelH);
        else if (Camera* cam = findMainCamera(scene)) cam->setScreenSize(pixelW, pixelH);
        canvases.clear();
        scene.findComponents(canvases);
        const float scale = canvasScale(pixelW, pixelH);
        if (input) input->setScreenScale(scale);
        for (Canvas* c : canvases)
            if (c->scaleFactor() != scale || c->size() != Vec2(static_cast<float>(pixelW), static_cast<float>(pixelH)) / scale)
                c->setScreenSize(pixelW, pixelH);
    };
    auto toCanvas = [&](float pointX, float pointY) {
        // SDL gives points from the top-left; canvas pixels grow from the bottom-left.
        const float px = pointX * static_cast<float>(pixelW) / static_cast<float>(std::max(pointW, 1));
        const float py = pointY * static_cast<float>(pixelH) / static_cast<float>(std::max(pointH, 1));
        const float scale = canvasScale(pixelW, pixelH);
        return Vec2{px / scale, (static_cast<float>(pixelH) - py) / scale};
    };

    bool focused = true, minimised = false, mouseDown = false, running = true;
    auto updatePause = [&] {
        const bool paused = !screenshot && (!focused || minimised);
        if (paused != scene.paused()) scene.setPaused(paused);
        if (paused && mouseDown) mouseDown = false;  // the pause cancels every finger
    };

    Pacing pacing;
    FrameClock clock;
    double frameAverage = 1.0 / 60.0;
    double realTotal = 0.0;
    int realFrames = 0;
    char overlay[96];
    std::vector<std::uint8_t> pixels;
    syncScreen();
    scene.runPendingStarts();

    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
                        case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
                        case SDL_WINDOWEVENT_RESTORED: minimised = false; break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED: syncScreen(); break;
                        default: break;
                    }
                    updatePause();
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_ESCAPE) {
                        running = false;
                    } else if (input && !screenshot && !e.key.repeat) {
                        char name[32];
                        keyName(e.key.keysym.sym, name, sizeof name);
                        input->pressKey(name);
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (input && !screenshot && e.button.button == SDL_BUTTON_LEFT && !scene.paused()) {
                        input->pressFinger(kMouseFinger, toCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                        mouseDown = true;
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (input && mouseDown)
                        input->moveFinger(kMouseFinger, toCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (input && mouseDown && e.button.button == SDL_BUTTON_LEFT) {
                        input->releaseFinger(kMouseFinger, toCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                        mouseDown = false;
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    if (!input || screenshot) break;
                    const Vec2 p = toCanvas(e.tfinger.x * static_cast<float>(pointW), e.tfinger.y * static_cast<float>(pointH));
                    const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
                    if (e.type == SDL_FINGERDOWN) input->pressFinger(id, p);
                    else if (e.type == SDL_FINGERMOTION) input->moveFinger(id, p);
                    else input->releaseFinger(id, p);
                    break;
                }
                default: break;
            }
        }
        if (!running) break;

        const double real = clock.lap();
        if (scene.paused()) {
            // Nothing advances; wait for the player to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            clock.lap();
            continue;
        }
        const double frame = screenshot ? kScreenshotFrameSeconds : std::min(real, kMaxFrameSeconds);
        frameAverage += (real - frameAverage) * 0.1;

        syncScreen();
        scene.step(frame);
        ++framesRun;
        if (scene.quitRequested()) running = false;
        if (o.maxFrames > 0 && framesRun >= o.maxFrames) running = false;

        if (o.showFps) {
            std::snprintf(overlay, sizeof overlay, "%.1f ms  %.0f fps  %d draws", frameAverage * 1000.0,
                          1.0 / std::max(frameAverage, 1e-6), renderer.stats().drawCalls);
            renderer.setOverlayText(overlay);
        }
        renderer.draw(scene, pixelW, pixelH, Vec2(static_cast<float>(pixelW), static_cast<float>(pixelH)));

        if (screenshot && framesRun >= screenshotFrames) {
            Renderer::readPixels(pixelW, pixelH, pixels);
            if (!writePng(o.screenshotPath, pixelW, pixelH, pixels)) {
                err << "cannot write the screenshot " << o.screenshotPath << '\n';
                return 1;
            }
            err << "screenshot " << o.screenshotPath << ": " << pixelW << "x" << pixelH << " at game time "
                << scene.time().time() << " s, " << renderer.stats().drawCalls << " draw calls\n";
            return 0;
        }
        SDL_GL_SwapWindow(window.window());

        if (!screenshot) {
            const int target = scene.time().targetFrameRate();
            pacing.choose(window, target);
            if (!pacing.vsync && target > 0) clock.waitUntil(1.0 / target);
        }
        if (framesRun > 1) {  // the first frame pays for uploads and shader compiles
            realTotal += real;
            ++realFrames;
        }
    }
    if (o.showFps && realFrames > 0)
        err << "frames " << framesRun << ", average " << realTotal / realFrames * 1000.0 << " ms (" << realFrames / realTotal
            << " fps) at " << pixelW << "x" << pixelH << ", " << renderer.stats().drawCalls << " draw calls per frame\n";
    return 0;
}

int runWindow(Runtime& runtime, const WindowOptions& o, std::ostream& err) {
    return runSceneWindow(
        runtime.scene(),
        [&](Scene&) {
            if (!o.scenePath.empty())
                runtime.loadSceneFile(o.scenePath);
            else if (o.level)
                runtime.startLevel(*o.level);
            else
                runtime.loadSceneFile(runtime.options().assetsDir + "/scenes/sandbox.json");
        },
        o, err);
}

int runWindowGame(const RunOptions& options, const WindowOptions& window, std::ostream& err) {
    RunOptions o = options;
    o.screenWidth = window.width;
    o.screenHeight = window.height;
    Runtime runtime(o);
    return runWindow(runtime, window, err);
}

}  // namespace railhop
