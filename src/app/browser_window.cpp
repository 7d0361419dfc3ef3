// The phone-browser backend: a WebGL 2 context on the page's canvas, the page's touch, mouse,
// key, resize and visibility events turned into the frame runner's, the browser's frame
// callback as the loop, and the page's hooks: trace lines it can read, saved progress handed
// to the origin's storage after every write, the mix played through Web Audio (web_audio.cpp),
// haptics played on the vibration motor, the screen kept on while the game wants it, and the
// world's render scale following the frame times. The page's side is src/app/web/page.js (and
// audio.js for the sound).
//
// The browser calls our frames after runSceneWindow has returned, so everything a run needs
// lives on the heap for as long as the page (window_runner.cpp keeps the runtime there too).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "app/frame_runner.h"
#include "app/web_audio.h"
#include "app/window_runner.h"
#include "app/world_scale.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/settings.h"
#include "platform/services/haptics.h"
#include "platform/services/screen_wake.h"

// The page's functions (page.js), reached from here only.
EM_JS(void, pageTraceLine, (const char* text, int length), { railhopPage.traceLine(UTF8ToString(text, length)); });
EM_JS(void, pageSaveFilesChanged, (), { railhopPage.persistSaves(); });
EM_JS(void, pageRunStarted, (), { railhopPage.runStarted(); });
EM_JS(void, pageRunEnded, (int code), { railhopPage.runEnded(code); });
EM_JS(void, pageVibrate, (const int* pattern, int count), {
    railhopPage.vibrate(Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + count)));
});
EM_JS(void, pageKeepAwake, (int on), { railhopPage.keepAwake(on !== 0); });
EM_JS(void, pageWorldScaleChanged, (double scale), { railhopPage.worldScaleChanged(scale); });

namespace railhop {
namespace {

constexpr const char* kCanvas = "#canvas";
/// A frame callback this much earlier than the game's frame interval still runs a frame, so a
/// 60 Hz display is never halved by jitter when the game asks for 60.
constexpr double kPacingSlackMilliseconds = 2.0;
/// The display's frame interval the browser's frame callback comes at (phones: 60 Hz or more).
constexpr double kDisplayFrameMilliseconds = 1000.0 / 60.0;

/// Every trace event as the same line a trace file gets, handed to the page as it happens.
class PageTraceSink : public TraceSink {
public:
    void event(std::uint64_t frame, double time, double real, std::string_view kind,
               const nlohmann::json& fields) override {
        const std::string line = traceLine(frame, time, real, kind, fields);
        pageTraceLine(line.data(), static_cast<int>(line.size()));
    }
};

/// The canvas's size in CSS pixels (the unit of touches) and in device pixels (what is drawn);
/// the drawing buffer is made to match.
WindowSize fitCanvas() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    WindowSize size;
    size.pointWidth = std::max(1, static_cast<int>(std::lround(cssWidth)));
    size.pointHeight = std::max(1, static_cast<int>(std::lround(cssHeight)));
    size.pixelWidth = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    size.pixelHeight = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    emscripten_set_canvas_element_size(kCanvas, size.pixelWidth, size.pixelHeight);
    return size;
}

/// Lower-case key names as the Input service expects them ("space", "a", "return").
std::string keyName(const char* key) {
    const std::string k = key;
    if (k == " ") return "space";
    if (k == "Enter") return "return";
    std::string name;
    for (char c : k) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

class BrowserRun {
public:
    // The options are copied: the caller's may be gone by the next frame.
    BrowserRun(Scene& scene, const WindowOptions& options, std::ostream& err)
        : scene_(scene), options_(options), runner_(scene, options_, err),
          scale_(emscripten_get_device_pixel_ratio()) {}

    bool open(std::ostream& err) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        attributes.alpha = false;
        attributes.depth = true;
        attributes.stencil = true;
        attributes.antialias = false;
        attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        context_ = emscripten_webgl_create_context(kCanvas, &attributes);
        if (context_ <= 0 || emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
            err << "this browser offers no WebGL 2 context on the page's canvas\n";
            return false;
        }
        return true;
    }

    bool start(const std::function<void(Scene&)>& loadFirst) {
        scene_.trace().addSink(std::make_shared<PageTraceSink>());
        if (Audio* audio = scene_.findService<Audio>()) attachWebAudio(*audio);
        if (!runner_.start(true, fitCanvas(), loadFirst)) return false;
        if (auto* prefs = scene_.findService<PrefStore>()) {
            prefs->setFileChangedHook([] { pageSaveFilesChanged(); });
            pageSaveFilesChanged();  // a damaged store may have been moved aside while opening
        }
        if (auto* settings = scene_.findService<Settings>()) settings->setFileChangedHook([] { pageSaveFilesChanged(); });
        if (auto* haptics = scene_.findService<Haptics>()) {
            haptics->setSink([](HapticPreset preset) {
                const auto pattern = vibrationPattern(preset);
                pageVibrate(pattern.data(), static_cast<int>(pattern.size()));
            });
        }
        wake_ = scene_.findService<ScreenWake>();
        // ?scale= fixes the world's scale; otherwise it follows the frame times.
        if (options_.worldScale <= 0.0f) runner_.setWorldScale(scale_.scale());
        pageWorldScaleChanged(runner_.worldScale());
        listen();
        lastFrame_ = emscripten_get_now();
        emscripten_set_main_loop_arg(&BrowserRun::frameCallback, this, 0, false);
        pageRunStarted();
        return true;
    }

    int end() {
        emscripten_cancel_main_loop();
        const int code = runner_.finish();
        pageRunEnded(code);
        return code;
    }

private:
    void listen() {
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &BrowserRun::onResize);
        emscripten_set_visibilitychange_callback(this, false, &BrowserRun::onVisibility);
        emscripten_set_touchstart_callback(kCanvas, this, false, &BrowserRun::onTouch);
        emscripten_set_touchmove_callback(kCanvas, this, false, &BrowserRun::onTouch);
        emscripten_set_touchend_callback(kCanvas, this, false, &BrowserRun::onTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, false, &BrowserRun::onTouch);
        emscripten_set_mousedown_callback(kCanvas, this, false, &BrowserRun::onMouse);
        emscripten_set_mousemove_callback(kCanvas, this, false, &BrowserRun::onMouse);
        emscripten_set_mouseup_callback(kCanvas, this, false, &BrowserRun::onMouse);
        emscripten_set_mouseleave_callback(kCanvas, this, false, &BrowserRun::onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &BrowserRun::onKey);
    }

    static void frameCallback(void* self) { static_cast<BrowserRun*>(self)->frame(); }

    void frame() {
        const double now = emscripten_get_now();
        if (!runner_.running()) {
            end();
            return;
        }
        followScreenWake();
        if (runner_.paused()) {
            lastFrame_ = now;  // the pause is not a long frame
            return;
        }
        // The browser calls at the display's rate; a game that asks for fewer frames skips some.
        const int target = runner_.realTime() ? runner_.targetFrameRate() : 0;
        if (target > 0 && now - lastFrame_ < 1000.0 / target - kPacingSlackMilliseconds) return;
        runner_.frame((now - lastFrame_) / 1000.0);
        followFrameTime(now - lastFrame_, target);
        lastFrame_ = now;
        if (!runner_.running()) end();
    }

    /// The page holds the screen awake exactly while the game wants it and is not paused.
    void followScreenWake() {
        const bool hold = wake_ && wake_->shouldHold();
        if (hold == holdingWake_) return;
        holdingWake_ = hold;
        pageKeepAwake(hold ? 1 : 0);
    }

    /// The frame time steers the world's scale, and nothing else: the game never sees it.
    void followFrameTime(double milliseconds, int target) {
        if (options_.worldScale > 0.0f) return;
        const double due = target > 0 ? std::max(kDisplayFrameMilliseconds, 1000.0 / target) : kDisplayFrameMilliseconds;
        scale_.frameTook(milliseconds, due);
        if (scale_.scale() == runner_.worldScale()) return;
        runner_.setWorldScale(scale_.scale());
        pageWorldScaleChanged(runner_.worldScale());
    }

    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
        static_cast<BrowserRun*>(self)->runner_.resize(fitCanvas());
        return false;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        // Hidden is the application pause: the store is synced and handed to the page to keep.
        auto* run = static_cast<BrowserRun*>(self);
        run->runner_.setMinimised(e->hidden != 0);
        run->followScreenWake();  // no frames come while hidden: let go now, and ask again when shown
        return false;
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        FrameRunner& runner = static_cast<BrowserRun*>(self)->runner_;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vec2 p{static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
            switch (type) {
                case EMSCRIPTEN_EVENT_TOUCHSTART: runner.fingerDown(t.identifier, p); break;
                case EMSCRIPTEN_EVENT_TOUCHMOVE: runner.fingerMove(t.identifier, p); break;
                case EMSCRIPTEN_EVENT_TOUCHEND: runner.fingerUp(t.identifier, p); break;
                default: runner.fingerCancel(t.identifier); break;
            }
        }
        return true;  // no scrolling, zooming or mouse events made up from the touch
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        FrameRunner& runner = static_cast<BrowserRun*>(self)->runner_;
        const Vec2 p{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (e->button == 0) runner.mouseDown(p);
                break;
            case EMSCRIPTEN_EVENT_MOUSEMOVE: runner.mouseMove(p); break;
            default: runner.mouseUp(p); break;  // the button went up, or the pointer left the canvas
        }
        return true;
    }

    static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* self) {
        // A page is left, not quit: Escape is not the browser's to take.
        if (e->repeat || std::string(e->key) == "Escape") return false;
        const std::string name = keyName(e->key);
        static_cast<BrowserRun*>(self)->runner_.pressKey(name);
        return name == "space";  // the page must not scroll
    }

    Scene& scene_;
    const WindowOptions options_;
    FrameRunner runner_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    double lastFrame_ = 0.0;  // milliseconds of the page's clock
    WorldScaleChooser scale_;
    ScreenWake* wake_ = nullptr;
    bool holdingWake_ = false;
};

}  // namespace

int runSceneWindow(Scene& scene, const std::function<void(Scene&)>& loadFirst, const WindowOptions& o,
                   std::ostream& err) {
    // Kept for the page's life: the browser's callbacks point at it.
    auto* run = new BrowserRun(scene, o, err);
    if (!run->open(err) || !run->start(loadFirst)) return run->end();
    return 0;
}

}  // namespace railhop
