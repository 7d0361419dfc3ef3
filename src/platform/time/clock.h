#pragma once
// The game clock: frame duration, global time scale, totals and the frame counter.
//
// Game time is frame time multiplied by the time scale; everything that waits or
// animates (delayed calls, routines, tweens, physics) runs on game time. Unscaled
// values are the raw frame times, for the trace and for things that must not slow
// down in slow motion.
//
// The game's pause is a factor of its own, apart from the time scale: while paused a
// frame has no game time and does not count, so game time and the frame count stand
// still (routines waiting a frame hold too) while unscaled time runs on. Whatever eases
// the time scale (the slow-motion ramp) runs on game time, so it holds as well and goes
// on from where it was at the resume.
#include <cstdint>

namespace railhop {

class GameClock {
public:
    /// Fixed physics step in game seconds.
    static constexpr double kFixedStep = 0.02;

    /// Starts a new frame that lasted `frameSeconds` of real (unscaled) time.
    void beginFrame(double frameSeconds);

    /// Game seconds of the current frame (frame time × time scale, 0 while paused).
    double deltaTime() const { return deltaTime_; }
    /// Real seconds of the current frame.
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Game seconds since the run began, including the current frame.
    double time() const { return time_; }
    /// Real seconds since the run began, including the current frame.
    double unscaledTime() const { return unscaledTime_; }
    /// Real seconds of the frames begun while paused. Game time plus this is a clock that runs
    /// on through the pause: input scripts and the automatic player keep time by it.
    double pausedTime() const { return pausedTime_; }
    /// Frames begun so far, not counting those begun while paused; the first frame is 1 (0
    /// before the first frame).
    std::uint64_t frameCount() const { return frameCount_; }

    /// Global time scale; 1 is normal speed, 0 stops game time. Negative values are clamped to 0.
    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale);

    /// The game's pause (not the application's): game time stops until it is lifted. The time
    /// scale is left as it is.
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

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
    double pausedTime_ = 0.0;
    double pausedCarry_ = 0.0;
    std::uint64_t frameCount_ = 0;
    double timeScale_ = 1.0;
    bool paused_ = false;
    int targetFrameRate_ = 0;
};

/// Tolerance for comparing accumulated game times, so that a wait of 0.5 s at
/// 60 fps resumes after exactly 30 frames despite rounding in the sum.
inline constexpr double kTimeEpsilon = 1e-9;

}  // namespace railhop
