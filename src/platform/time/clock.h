#pragma once
// The game clock: frame duration, global time scale, totals and the frame counter.
//
// Game time is frame time multiplied by the time scale; everything that waits or
// animates (delayed calls, routines, tweens, physics) runs on game time. Unscaled
// values are the raw frame times, for the trace and for things that must not slow
// down in slow motion.
#include <cstdint>

namespace railhop {

class GameClock {
public:
    /// Fixed physics step in game seconds.
    static constexpr double kFixedStep = 0.02;

    /// Starts a new frame that lasted `frameSeconds` of real (unscaled) time.
    void beginFrame(double frameSeconds);

    /// Game seconds of the current frame (frame time × time scale).
    double deltaTime() const { return deltaTime_; }
    /// Real seconds of the current frame.
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Game seconds since the run began, including the current frame.
    double time() const { return time_; }
    /// Real seconds since the run began, including the current frame.
    double unscaledTime() const { return unscaledTime_; }
    /// Frames begun so far; the first frame is 1 (0 before the first frame).
    std::uint64_t frameCount() const { return frameCount_; }

    /// Global time scale; 1 is normal speed, 0 stops game time. Negative values are clamped to 0.
    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale);

    /// Frame rate the game asks for; recorded here, honoured by the window runner. 0 means "as fast as the display".
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    double deltaTime_ = 0.0;
    double unscaledDeltaTime_ = 0.0;
    // Totals are summed with compensation, so that 300 frames of 1/60 s make exactly 5 s.
    double time_ = 0.0;
    double timeCarry_ = 0.0;
    double unscaledTime_ = 0.0;
    double unscaledCarry_ = 0.0;
    std::uint64_t frameCount_ = 0;
    double timeScale_ = 1.0;
    int targetFrameRate_ = 0;
};

/// Tolerance for comparing accumulated game times, so that a wait of 0.5 s at
/// 60 fps resumes after exactly 30 frames despite rounding in the sum.
inline constexpr double kTimeEpsilon = 1e-9;

}  // namespace railhop
