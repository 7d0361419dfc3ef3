#include "autoplay/random_player.h"

#include <algorithm>
#include <memory>

#include "platform/core/scene.h"
#include "platform/ui/ui_system.h"

namespace railhop {
namespace {

// A finger id of its own, apart from the careful player's and the window's.
constexpr std::int64_t kFinger = 70101;

// Its stream is the seed's, not the scene's: the game's own draws stay as they would be.
std::uint64_t streamOf(std::uint64_t seed) { return seed * 0x9e3779b97f4a7c15ull + 0x72616e646f6dull; }

}  // namespace

void RandomPlayer::attach(Scene& scene, std::uint64_t seed) {
    scene.service<Input>().addSource(std::make_unique<RandomPlayer>(scene, seed));
}

RandomPlayer::RandomPlayer(Scene& scene, std::uint64_t seed) : scene_(scene), random_(streamOf(seed)) {}

Vec2 RandomPlayer::anywhere() {
    return {random_.range(0.0f, kCanvasWidth), random_.range(0.0f, kCanvasHeight)};
}

void RandomPlayer::record(const char* what, Vec2 at, float dx) {
    Trace& trace = scene_.trace();
    if (!trace.enabled()) return;
    Json line = {{"do", what}, {"x", at.x}, {"y", at.y}};
    if (dx != 0.0f) line["dx"] = dx;
    trace.record("random-player", line);
}

void RandomPlayer::poll(Input& input, double now) {
    if (down_) {
        if (movesLeft_ > 0) {
            at_ = glm::clamp(at_ + step_, Vec2(0.0f), Vec2(kCanvasWidth, kCanvasHeight));
            input.moveFinger(kFinger, at_);
            --movesLeft_;
        } else if (now >= upAt_) {
            input.releaseFinger(kFinger);
            down_ = false;
            nextAt_ = now + random_.range(0.0f, 1.5f);
        }
        return;
    }
    if (now >= nextAt_) begin(input, now);
}

void RandomPlayer::begin(Input& input, double now) {
    const float pick = random_.value();
    if (pick < 0.4f) {
        // A tap: half of them on a button a finger would reach now, so panels get answered
        // (at once, late, or by the wrong button) as often as the screen around them.
        at_ = anywhere();
        if (random_.value() < 0.5f)
            if (UiSystem* ui = scene_.findService<UiSystem>()) {
                screen_.read(scene_, *ui);
                const auto& buttons = screen_.tappable();
                if (!buttons.empty()) at_ = buttons[static_cast<std::size_t>(random_.range(0, static_cast<int>(buttons.size())))].centre;
            }
        upAt_ = now;  // lifted the next frame
        record("tap", at_);
    } else if (pick < 0.8f) {
        at_ = anywhere();
        upAt_ = now + random_.range(0.1f, 6.0f);
        record("hold", at_);
    } else {
        at_ = anywhere();
        movesLeft_ = random_.range(2, 9);
        const float dx = random_.range(-600.0f, 600.0f);
        step_ = Vec2(dx, random_.range(-80.0f, 80.0f)) / static_cast<float>(movesLeft_);
        upAt_ = now + random_.range(0.0f, 3.0f);
        record("swipe", at_, dx);
    }
    input.pressFinger(kFinger, at_);
    down_ = true;
}

}  // namespace railhop
