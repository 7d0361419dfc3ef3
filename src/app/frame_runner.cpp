/*
 * Runs a scene frame by frame for a window backend, which supplies the size, the input events and
 * the real time between frames. After start has set up the renderer and loaded the scene, frame
 * fits the screen, steps the scene, draws it and gathers timing figures, which finish prints. Two
 * flags join these calls: running_ ends the loop, and failed_ decides the exit code. Pointer
 * events pass through WindowSize::toCanvas to Input, and focus and minimise events meet in
 * updatePause.
 */
#include "app/frame_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/services/outline.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace railhop {
namespace {

// A frame of 0.5 s moves the game on by 0.1 s only: after a stall the game falls behind the clock
// instead of taking one large step.
constexpr double kMaxFrameSeconds = 0.1;
/// The game step of runs that do not follow the clock (screenshots, unpaced measuring runs).
constexpr double kFixedFrameSeconds = 1.0 / 60.0;
/// The mouse acts as one finger with an id no touch screen hands out.
constexpr std::int64_t kMouseFinger = -1000;

}  // namespace

// The smaller ratio makes the whole reference area fit: 1080 x 2400 pixels give min(1, 1.25) = 1.
// Both pixel sizes must be above zero, because toCanvas and fitScreen divide by the result.
float WindowSize::canvasScale() const {
    return std::min(static_cast<float>(pixelWidth) / Canvas::kReferenceWidth,
                    static_cast<float>(pixelHeight) / Canvas::kReferenceHeight);
}

// With 540 x 960 points over 1080 x 1920 pixels, the point (100, 200) becomes pixel (200, 400),
// and at scale 1 canvas position (200, 1520).
Vec2 WindowSize::toCanvas(Vec2 point) const {
    // Points grow from the top-left; canvas pixels from the bottom-left.
    const float px = point.x * static_cast<float>(pixelWidth) / static_cast<float>(std::max(pointWidth, 1));
    const float py = point.y * static_cast<float>(pixelHeight) / static_cast<float>(std::max(pointHeight, 1));
    const float scale = canvasScale();
    return Vec2{px / scale, (static_cast<float>(pixelHeight) - py) / scale};
}

FrameRunner::FrameRunner(Scene& scene, const WindowOptions& options, std::ostream& err)
    : scene_(scene), options_(options), err_(err), screenshot_(!options.screenshotPath.empty()) {
    // A time of 0.5 s is frame 30. The 1e-6 keeps a quotient a hair above 30 from rounding up to
    // 31, and a time of 0 still runs one frame.
    screenshotFrames_ =
        std::max(1, static_cast<int>(std::ceil(options.screenshotAt / kFixedFrameSeconds - 1e-6)));
}

FrameRunner::~FrameRunner() = default;

bool FrameRunner::start(bool es, WindowSize size, const std::function<void(Scene&)>& loadFirst) {
    // The run counts as failed until the last lines of start, so after an early return running()
    // is false and finish returns 1.
    running_ = false;
    failed_ = true;
    std::string error;
    renderer_.setAssetsDir(options_.assetsDir);
    if (options_.worldScale > 0.0f) renderer_.setWorldScale(options_.worldScale);
    if (!renderer_.init(options_.fontPath, es, error)) {
        err_ << "renderer: " << error << '\n';
        return false;
    }
    try {
        loadFirst(scene_);
    } catch (const std::exception& e) {
        err_ << e.what() << '\n';
        return false;
    }

    // Looked up after loadFirst, so that services added by it are found. A scene without Input
    // leaves this null, and the event methods then pass nothing on.
    input_ = scene_.findService<Input>();
    renderer_.setOutlineLookup([](const GameObject& object, OutlineLook& look) {
        const Outline* outline = object.getComponent<Outline>();
        if (!outline || !outline->enabled()) return false;
        look.color = outline->color;
        look.width = outline->width;
        look.throughGeometry = outline->mode == OutlineMode::All;
        return true;
    });
    uiDraw_.setAssetsDir(options_.assetsDir);
    if (UiSystem* ui = scene_.findService<UiSystem>()) {
        renderer_.setUiSource([this, ui](Scene& s, UiBatch& batch, Vec2) {
            uiDraw_.build(s, *ui, input_, renderer_.font(), renderer_.pictures(), batch);
        });
    }
    // The size goes to cameras and canvases before the pending starts run, so start code already
    // sees the real screen.
    size_ = size;
    fitScreen();
    scene_.runPendingStarts();
    running_ = true;
    failed_ = false;
    return true;
}

// Called at start, on a resize and before each step, which is how a canvas created in mid-run gets
// its size one frame later at most.
void FrameRunner::fitScreen() {
    // Cameras and canvases learn the drawable size; canvases made since the last frame too.
    if (auto* director = scene_.findService<CameraDirector>()) director->setScreenSize(size_.pixelWidth, size_.pixelHeight);
    else if (Camera* cam = findMainCamera(scene_)) cam->setScreenSize(size_.pixelWidth, size_.pixelHeight);
    canvases_.clear();
    scene_.findComponents(canvases_);
    const float scale = size_.canvasScale();
    if (input_) input_->setScreenScale(scale);
    const Vec2 canvasSize = Vec2(static_cast<float>(size_.pixelWidth), static_cast<float>(size_.pixelHeight)) / scale;
    // A canvas that already matches is left alone, so an unchanged window costs only the
    // comparison.
    for (Canvas* c : canvases_)
        if (c->scaleFactor() != scale || c->size() != canvasSize) c->setScreenSize(size_.pixelWidth, size_.pixelHeight);
}

void FrameRunner::resize(WindowSize size) {
    size_ = size;
    fitScreen();
}

void FrameRunner::setFocused(bool focused) {
    focused_ = focused;
    updatePause();
}

void FrameRunner::setMinimised(bool minimised) {
    minimised_ = minimised;
    updatePause();
}

// Both causes are weighed together: a window that regains focus while still minimised stays
// paused. Screenshot runs never pause here, as losing focus must not hold up their picture.
void FrameRunner::updatePause() {
    const bool pause = !screenshot_ && (!focused_ || minimised_);
    if (pause != scene_.paused()) scene_.setPaused(pause);
    // With the flag cleared, moves and the release of the old press are ignored until the button
    // goes down again.
    if (pause) mouseDown_ = false;  // the pause cancels every finger
}

bool FrameRunner::paused() const { return scene_.paused(); }

int FrameRunner::targetFrameRate() const { return scene_.time().targetFrameRate(); }

// Real input plays in real-time runs only: a screenshot shows what its script did.
bool FrameRunner::acceptsInput() const { return input_ && !screenshot_; }

void FrameRunner::pressKey(std::string_view name) {
    if (name == "escape") running_ = false;
    else if (acceptsInput()) input_->pressKey(name);
}

void FrameRunner::mouseDown(Vec2 point) {
    if (!acceptsInput() || scene_.paused()) return;
    input_->pressFinger(kMouseFinger, size_.toCanvas(point));
    mouseDown_ = true;
}

void FrameRunner::mouseMove(Vec2 point) {
    if (input_ && mouseDown_) input_->moveFinger(kMouseFinger, size_.toCanvas(point));
}

// A release may be reported twice, by the button and by the pointer leaving the canvas; the flag
// lets only the first through.
void FrameRunner::mouseUp(Vec2 point) {
    if (!input_ || !mouseDown_) return;
    input_->releaseFinger(kMouseFinger, size_.toCanvas(point));
    mouseDown_ = false;
}

void FrameRunner::fingerDown(std::int64_t finger, Vec2 point) {
    if (acceptsInput()) input_->pressFinger(finger, size_.toCanvas(point));
}

void FrameRunner::fingerMove(std::int64_t finger, Vec2 point) {
    if (acceptsInput()) input_->moveFinger(finger, size_.toCanvas(point));
}

void FrameRunner::fingerUp(std::int64_t finger, Vec2 point) {
    if (acceptsInput()) input_->releaseFinger(finger, size_.toCanvas(point));
}

void FrameRunner::fingerCancel(std::int64_t finger) {
    if (acceptsInput()) input_->cancelFinger(finger);
}

void FrameRunner::frame(double realSeconds) {
    if (!running_) return;
    // A measuring run steps like a screenshot run, so that every run of it draws the same frames.
    const double step = screenshot_ || options_.unpaced ? kFixedFrameSeconds : std::min(realSeconds, kMaxFrameSeconds);
    // A running average that moves a tenth of the way to each new time: from 16.7 ms, one frame of
    // 26.7 ms raises it to 17.7 ms. It takes the unclamped time, so stalls show.
    frameAverage_ += (realSeconds - frameAverage_) * 0.1;

    fitScreen();
    scene_.step(step);
    ++framesRun_;
    // Ending the run here does not cut the frame short: it is still drawn and counted below.
    if (scene_.quitRequested()) running_ = false;
    if (options_.maxFrames > 0 && framesRun_ >= options_.maxFrames) running_ = false;

    if (options_.showFps) {
        // The text is made before this frame's draw, so its draw count is that of the previous
        // one.
        std::snprintf(overlay_.data(), overlay_.size(), "%.1f ms  %.0f fps  %d draws", frameAverage_ * 1000.0,
                      1.0 / std::max(frameAverage_, 1e-6), renderer_.stats().drawCalls);
        renderer_.setOverlayText(overlay_.data());
    }
    const int w = size_.pixelWidth, h = size_.pixelHeight;
    renderer_.draw(scene_, w, h, Vec2(static_cast<float>(w), static_cast<float>(h)));
    // The summary covers the scene the run ends in; the first frame of each scene pays for its
    // uploads and shader compiles, so the count starts after it.
    if (scene_.buildIndex() != timedScene_) {
        timedScene_ = scene_.buildIndex();
        realTotal_ = 0.0;
        realFrames_ = 0;
        frameTimes_.clear();
        drawCallsTotal_ = 0;
        drawCallsMost_ = 0;
        particlePixelsMost_ = 0.0;
        particlesAtMost_ = 0;
    } else {
        realTotal_ += realSeconds;
        ++realFrames_;
        frameTimes_.add(realSeconds);
        const int drawn = renderer_.stats().drawCalls;
        drawCallsTotal_ += drawn;
        drawCallsMost_ = std::max(drawCallsMost_, drawn);
        // The sprite count is taken together with the pixel count, so both describe the same
        // frame; on a tie the earlier frame stays.
        if (renderer_.stats().particlePixels > particlePixelsMost_) {
            particlePixelsMost_ = renderer_.stats().particlePixels;
            particlesAtMost_ = renderer_.stats().particlesDrawn;
        }
    }

    // The pixels are read straight after the draw, before the backend could present the frame.
    if (screenshot_ && framesRun_ >= screenshotFrames_) {
        running_ = false;
        Renderer::readPixels(w, h, pixels_);
        if (!writePng(options_.screenshotPath, w, h, pixels_)) {
            err_ << "cannot write the screenshot " << options_.screenshotPath << '\n';
            failed_ = true;
            return;
        }
        err_ << "screenshot " << options_.screenshotPath << ": " << w << "x" << h << " at game time "
             << scene_.time().time() << " s, " << renderer_.stats().drawCalls << " draw calls\n";
    }
}

int FrameRunner::finish() {
    running_ = false;
    if (failed_) return 1;
    if (options_.showFps && realFrames_ > 0 && !screenshot_) {
        // The frame rate is frames over total time, not a mean of single rates. Adding half the
        // divisor rounds the draw calls to nearest: 457 over 10 frames gives 462 / 10 = 46.
        err_ << "frames " << framesRun_ << " (" << realFrames_ << " timed in \"" << scene_.sceneName()
             << "\"), average " << realTotal_ / realFrames_ * 1000.0 << " ms (" << realFrames_ / realTotal_
             << " fps) at " << size_.pixelWidth << "x" << size_.pixelHeight << ", "
             << (drawCallsTotal_ + realFrames_ / 2) / realFrames_ << " draw calls per frame (most "
             << drawCallsMost_ << ")";
        if (const std::optional<double> slow = frameTimes_.within(0.99)) err_ << ", 99 % of frames within " << *slow * 1000.0 << " ms";
        err_ << '\n';
        if (particlesAtMost_ > 0) {
            const double screen = static_cast<double>(size_.pixelWidth) * size_.pixelHeight;
            err_ << "particles at the busiest frame: " << particlesAtMost_ << " sprites, "
                 << static_cast<long long>(particlePixelsMost_) << " pixels blended ("
                 << particlePixelsMost_ / screen << " screens)\n";
        }
    }
    return 0;
}

}  // namespace railhop
