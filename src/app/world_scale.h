#pragma once
// The world's render scale in the phone browser (dynamic resolution): where a frame costs too
// much at the screen's full pixels, the world is drawn at fewer and stretched, the UI staying
// sharp (Renderer::setWorldScale). The scale starts from the device-pixel ratio and then follows
// the frame times: down a step when frames are missed, up a step after a long calm, and after a
// rise that had to be taken back the calm it takes grows, so the scale settles instead of
// swinging. It never goes below Renderer::kMinWorldScale.
//
// Only the drawing follows it: the frame times never reach the game's state, its clock or its
// trace, so a run plays the same at every scale.

namespace railhop {

class WorldScaleChooser {
public:
    /// A world pixel for at most this many CSS pixels: a DPR 1 screen starts at full scale,
    /// a DPR 2 or 3 one at the floor.
    static constexpr double kStartPixelsPerPoint = 1.5;
    static constexpr float kStep = 0.05f;
    /// Frames looked at together.
    static constexpr int kWindowFrames = 60;
    /// Missed frames in a window that take the scale down a step.
    static constexpr int kMissedToFall = 3;
    /// Windows without a missed frame before a rise, at first and at most.
    static constexpr int kCalmWindowsToRise = 3;
    static constexpr int kMostCalmWindowsToRise = 48;

    explicit WorldScaleChooser(double devicePixelRatio);

    /// One frame ran `milliseconds` after the previous one, where `expectedMilliseconds` was
    /// due (the display's interval, or the game's longer one). Gaps far beyond a missed frame
    /// (a load, the page hidden) say nothing about drawing and are left out.
    void frameTook(double milliseconds, double expectedMilliseconds);
    float scale() const { return scale_; }

private:
    float scale_;
    int frames_ = 0;
    int missed_ = 0;
    int calmWindows_ = 0;
    int calmWindowsToRise_ = kCalmWindowsToRise;
    bool justRose_ = false;  // the last change was a rise, and no calm window has followed yet
};

}  // namespace railhop
