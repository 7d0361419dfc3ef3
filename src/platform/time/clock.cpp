/*
 * Advances the clock frame by frame, keeping real, paused and game time as separate compensated
 * sums.
 */
#include "platform/time/clock.h"

#include <algorithm>

namespace railhop {
namespace {
// Kahan summation: adds `value` to `sum`, keeping the lost low bits in `carry`.
void addCompensated(double& sum, double& carry, double value) {
    const double y = value - carry;
    const double t = sum + y;
    // t - sum is what was really added; its excess over y comes off the next value.
    carry = (t - sum) - y;
    sum = t;
}
}  // namespace

void GameClock::beginFrame(double frameSeconds) {
    frameSeconds = std::max(0.0, frameSeconds);
    unscaledDeltaTime_ = frameSeconds;
    addCompensated(unscaledTime_, unscaledCarry_, unscaledDeltaTime_);
    if (paused_) {
        deltaTime_ = 0.0;
        addCompensated(pausedTime_, pausedCarry_, frameSeconds);
        return;
    }
    deltaTime_ = frameSeconds * timeScale_;
    addCompensated(time_, timeCarry_, deltaTime_);
    // A time scale of 0 still counts the frame; only a pause skips this.
    ++frameCount_;
}

void GameClock::setTimeScale(double scale) {
    timeScale_ = std::max(0.0, scale);
}

}  // namespace railhop
