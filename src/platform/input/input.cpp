/*
 * Collects finger, key and click events between frames and turns them into one steady list of
 * touches per frame. The feeding calls only append to queues; beginFrame drops the touches that
 * ended last frame, polls the sources, runs held-back and new events through apply, and works out
 * movement last. touches_ and lastPositions_ are parallel lists that must grow, shrink and shift
 * together. An event that apply refuses goes to deferred_ and blocks later events of the same
 * finger, which keeps each finger's order across frames.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/scene.h"

namespace railhop {

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    return "?";
}

namespace {
bool isOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
}  // namespace

Input::Input() {
    // Ten fingers and a few events per frame are plenty; reserving keeps the frame loop
    // free of allocations in ordinary play.
    touches_.reserve(10);
    lastPositions_.reserve(10);
    queue_.reserve(32);
    deferred_.reserve(32);
    pending_.reserve(32);
    blocked_.reserve(10);
}

Input::~Input() = default;

const Touch& Input::getTouch(int index) const {
    // The returned reference points into touches_, which beginFrame rewrites, so it is good only
    // until the next frame starts.
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("getTouch(" + std::to_string(index) + ") with " + std::to_string(touchCount()) +
                                " touches listed");
    return touches_[static_cast<std::size_t>(index)];
}

bool Input::getKeyDown(std::string_view key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

void Input::pressFinger(std::int64_t fingerId, Vec2 position) { queue_.push_back({EventKind::Press, fingerId, position}); }
void Input::moveFinger(std::int64_t fingerId, Vec2 position) { queue_.push_back({EventKind::Move, fingerId, position}); }
void Input::releaseFinger(std::int64_t fingerId) { queue_.push_back({EventKind::Release, fingerId, {0, 0}}); }
void Input::releaseFinger(std::int64_t fingerId, Vec2 position) {
    queue_.push_back({EventKind::ReleaseAt, fingerId, position});
}
void Input::cancelFinger(std::int64_t fingerId) { queue_.push_back({EventKind::Cancel, fingerId, {0, 0}}); }
void Input::pressKey(std::string_view key) { keysQueued_.emplace_back(key); }
void Input::clickNamed(std::string_view objectName) { clicksQueued_.emplace_back(objectName); }

void Input::addSource(std::unique_ptr<InputSource> source) { sources_.push_back(std::move(source)); }

void Input::setScreenScale(float screenPixelsPerCanvasPixel) {
    // The negated comparison also refuses NaN; screenToCanvas divides by this value.
    if (!(screenPixelsPerCanvasPixel > 0))
        throw std::invalid_argument("the screen scale must be above 0, not " + std::to_string(screenPixelsPerCanvasPixel));
    screenScale_ = screenPixelsPerCanvasPixel;
}

std::optional<Vec2> Input::locateElement(std::string_view name) const {
    if (!locator_) return std::nullopt;
    return locator_(name);
}

void Input::onPause(Scene&, bool paused) {
    // Regaining the player leaves the flag set, so a loss and return between two frames still
    // cancels the touches.
    if (paused) cancelAllPending_ = true;
}

// Sources keep time through the game's pause, so a script can press resume.
void Input::beforeUpdate(Scene& scene) { beginFrame(scene.time().time() + scene.time().pausedTime()); }

int Input::findTouch(std::int64_t fingerId) const {
    for (std::size_t i = 0; i < touches_.size(); ++i)
        if (touches_[i].fingerId == fingerId) return static_cast<int>(i);
    return -1;
}

// Applies one event; false when it has to wait for the next frame.
bool Input::apply(const Event& e) {
    const int index = findTouch(e.fingerId);
    Touch* touch = index >= 0 ? &touches_[static_cast<std::size_t>(index)] : nullptr;
    switch (e.kind) {
        case EventKind::Press:
            // A press during the finger's Ended or Canceled frame returns false and waits, since
            // the old touch leaves the list only at the next beginFrame.
            if (touch) return !isOver(touch->phase);  // a finger already down: ignored
            touches_.push_back({e.fingerId, TouchPhase::Began, e.position, {0, 0}, e.position * screenScale_, {0, 0}});
            lastPositions_.push_back(e.position);
            return true;
        case EventKind::Move:
            if (!touch) return true;
            if (isOver(touch->phase)) return false;
            // The phase is left alone here; beginFrame settles Moved or Stationary after all
            // events, so several moves in one frame give one delta.
            touch->position = e.position;
            return true;
        case EventKind::Release:
        case EventKind::ReleaseAt:
        case EventKind::Cancel:
            if (!touch) return true;
            // Began must stay visible for its frame, and a touch that is over cannot end again.
            // The event is retried next frame and dropped there if the finger is gone.
            if (touch->phase == TouchPhase::Began || isOver(touch->phase)) return false;
            if (e.kind == EventKind::ReleaseAt) touch->position = e.position;
            touch->phase = e.kind == EventKind::Cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            return true;
    }
    return true;
}

void Input::beginFrame(double sceneTime) {
    // Last frame's ended and cancelled touches leave the list; the others carry on.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        if (isOver(touches_[i].phase)) continue;
        // Compacts in place: kept never passes i, so no unread touch is overwritten and the
        // oldest-first order survives.
        touches_[kept] = touches_[i];
        touches_[kept].phase = TouchPhase::Stationary;
        touches_[kept].deltaPosition = {0, 0};
        lastPositions_[kept] = touches_[i].position;
        ++kept;
    }
    touches_.resize(kept);
    lastPositions_.resize(kept);

    if (cancelAllPending_) {
        for (Touch& t : touches_) t.phase = TouchPhase::Canceled;
        cancelAllPending_ = false;
    }

    // Polled before the queues are taken over below, so what a source feeds shows in this same
    // frame.
    for (auto& source : sources_) source->poll(*this, sceneTime);

    keysDown_.clear();
    keysDown_.swap(keysQueued_);
    clicks_.clear();
    clicks_.swap(clicksQueued_);

    // Events held back last frame go first, in the order they were fed.
    pending_.clear();
    pending_.insert(pending_.end(), deferred_.begin(), deferred_.end());
    pending_.insert(pending_.end(), queue_.begin(), queue_.end());
    queue_.clear();
    deferred_.clear();
    blocked_.clear();
    for (const Event& e : pending_) {
        // With press, release and press queued for one finger, the first press applies and the
        // release waits. The second press must wait too, or apply would drop it as a finger
        // already down.
        const bool waits = std::find(blocked_.begin(), blocked_.end(), e.fingerId) != blocked_.end();
        if (waits || !apply(e)) {
            if (!waits) blocked_.push_back(e.fingerId);
            deferred_.push_back(e);
        }
    }

    for (std::size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        if (t.phase != TouchPhase::Began) {
            // A touch last at x 100 and released at 130 gets delta 30 and stays Ended; a Began
            // touch keeps delta 0 even if it moved within the frame.
            t.deltaPosition = t.position - lastPositions_[i];
            if (!isOver(t.phase)) t.phase = t.deltaPosition == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        t.screenPosition = t.position * screenScale_;
        t.screenDelta = t.deltaPosition * screenScale_;
    }
}

}  // namespace railhop
