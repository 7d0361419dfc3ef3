#pragma once
// Touches and keys of the current frame.
//
// Contents
//   TouchPhase, Touch   one finger as the game sees it in one frame
//   InputSource         something that feeds events at the start of a frame (an input script)
//   Input               the scene service: the game reads it, the window backend and sources feed it
//
// Coordinates are canvas pixels: a 1080 x 1920 portrait reference, origin at the bottom-left
// corner, the same axes as the cameras' screen points. The window backend divides its screen
// pixels by the canvas scale factor before it feeds them here, and tells Input that factor
// (setScreenScale), so every touch also carries its position and movement in screen pixels
// (the two differ in a window smaller than the reference; gestures are judged in screen pixels).
//
// Frame rules (applied in beforeUpdate, so the app adds Input as the first service):
// - A finger pressed shows as Began in the frame the press is applied, then Moved in each frame
//   whose position differs from the last frame's, Stationary otherwise.
// - A released (or cancelled) finger stays listed in that frame with the phase Ended (Canceled)
//   and is gone in the next frame.
// - Touches are listed oldest first: touch 0 is the oldest finger still listed.
// - Every touch is seen as Began in at least one frame: a release or cancel fed in the same frame
//   as its press waits for the next frame (so does anything fed after it for that finger).
// - Keys are down only in the frame in which their press is applied.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/service.h"

namespace railhop {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// Lower-case name of a phase ("began", "moved", ...), for messages and traces.
const char* touchPhaseName(TouchPhase phase);

/// One finger in the current frame.
struct Touch {
    std::int64_t fingerId = 0;           ///< stable while the finger is down
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};                 ///< canvas pixels from the bottom-left
    Vec2 deltaPosition{0, 0};            ///< canvas pixels moved since the last frame (0 when Began)
    Vec2 screenPosition{0, 0};           ///< screen pixels from the bottom-left
    Vec2 screenDelta{0, 0};              ///< screen pixels moved since the last frame (0 when Began)
};

class Input;

/// A feeder of events that is asked for them at the start of every frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Feeds `input` the events due by `sceneTime`: the game time of the frame being started,
    /// plus the real time spent in the game's pause (GameClock::pausedTime), so that it runs on
    /// while the game is paused.
    virtual void poll(Input& input, double sceneTime) = 0;
};

class Input : public Service {
public:
    Input();
    ~Input() override;

    // ---- What the game reads. ----

    /// Number of touches listed this frame (ended and cancelled ones of this frame included).
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// Touch `index` (0 = the oldest finger); `index` must be below touchCount().
    const Touch& getTouch(int index) const;
    /// True in the frame in which `key` ("space", "escape", "a", ...) was pressed.
    bool getKeyDown(std::string_view key) const;

    // ---- What the UI reads. ----

    /// Names of UI objects clicked by a script in this frame, in order.
    const std::vector<std::string>& namedClicks() const { return clicks_; }

    // ---- What the window backend and sources call. Applied at the start of the next frame. ----

    /// A finger touched the screen at `position`. A press of a finger already down is ignored.
    void pressFinger(std::int64_t fingerId, Vec2 position);
    /// A finger moved to `position`. Ignored for a finger that is not down.
    void moveFinger(std::int64_t fingerId, Vec2 position);
    /// A finger left the screen where it last was.
    void releaseFinger(std::int64_t fingerId);
    /// A finger left the screen at `position` (a last move and the release in one event).
    void releaseFinger(std::int64_t fingerId, Vec2 position);
    /// The system took the finger away (a gesture, an interruption): no click, no tap.
    void cancelFinger(std::int64_t fingerId);
    /// A key went down.
    void pressKey(std::string_view key);
    /// A click on the UI object named `objectName` (scripts): the UI presses and releases it.
    void clickNamed(std::string_view objectName);

    /// Adds a source that is polled at the start of every frame, before queued events apply.
    void addSource(std::unique_ptr<InputSource> source);

    // ---- Screen pixels and named places. ----

    /// Screen pixels per canvas pixel (the canvas scale factor), set by the window backend;
    /// default 1 (the 1080 x 1920 reference screen, and headless runs).
    void setScreenScale(float screenPixelsPerCanvasPixel);
    float screenScale() const { return screenScale_; }
    /// Canvas point of a screen point (both from the bottom-left).
    Vec2 screenToCanvas(Vec2 screenPoint) const { return screenPoint / screenScale_; }

    /// Where a named UI element's centre is now, in canvas pixels, or nothing when no active
    /// element has that name. The engine's setup points this at the UI.
    using ElementLocator = std::function<std::optional<Vec2>(std::string_view name)>;
    void setElementLocator(ElementLocator locator) { locator_ = std::move(locator); }
    std::optional<Vec2> locateElement(std::string_view name) const;

    /// The application lost or regained the player: on losing it every finger down is cancelled
    /// at the start of the next frame, so nothing stays held while nobody holds it.
    void onPause(Scene& scene, bool paused) override;
    /// Starts the frame: drops last frame's ended touches, polls sources, applies the queue.
    void beforeUpdate(Scene& scene) override;

    /// Starts a frame at `sceneTime` without a scene (what beforeUpdate does).
    void beginFrame(double sceneTime);

private:
    enum class EventKind { Press, Move, Release, ReleaseAt, Cancel };
    struct Event {
        EventKind kind;
        std::int64_t fingerId;
        Vec2 position;
    };
    int findTouch(std::int64_t fingerId) const;
    bool apply(const Event& event);

    std::vector<Touch> touches_;          // this frame's touches, oldest first
    std::vector<Vec2> lastPositions_;     // position of each touch at the end of the last frame
    std::vector<Event> queue_;            // fed since the last frame
    std::vector<Event> deferred_;         // kept for the next frame
    std::vector<Event> pending_;          // scratch: the events being applied this frame
    std::vector<std::int64_t> blocked_;   // fingers whose further events wait this frame
    std::vector<std::string> keysQueued_;
    std::vector<std::string> keysDown_;
    std::vector<std::string> clicksQueued_;
    std::vector<std::string> clicks_;
    std::vector<std::unique_ptr<InputSource>> sources_;
    ElementLocator locator_;
    float screenScale_ = 1.0f;
    bool cancelAllPending_ = false;
};

}  // namespace railhop
