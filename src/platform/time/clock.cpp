#include "platform/time/clock.h"

#include <algorithm>

namespace railhop {

void GameClock::beginFrame(double frameSeconds) {
    frameSeconds = std::max(0.0, frameSeconds);
    unscaledDeltaTime_ = frameSeconds;
    deltaTime_ = frameSeconds * timeScale_;
    unscaledTime_ += unscaledDeltaTime_;
    time_ += deltaTime_;
    ++frameCount_;
}

void GameClock::setTimeScale(double scale) {
    timeScale_ = std::max(0.0, scale);
}

}  // namespace railhop
