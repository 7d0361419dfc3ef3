#pragma once
// A player that touches the screen at random: taps, holds, releases and swipes anywhere on
// the canvas, buttons and panels included, each drawn from its own seeded stream. It plays
// nothing on purpose, so a soak over many seeds explores what a careful player never does
// (a tap on a panel as it slides in, a swipe during boarding, a hold through a crash); the
// same seed gives the same touches, so any run it finds can be replayed.
//
//   RandomPlayer::attach(scene, seed);   // before the first frame
//
// Each gesture is a trace line of kind "random-player": {"do": "tap"|"hold"|"swipe", "x", "y"}
// (canvas pixels), and {"do": "swipe"} also has "dx", the canvas pixels it moves sideways.
#include <cstdint>

#include "autoplay/screen_controls.h"
#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/random/random.h"

namespace railhop {

class Scene;

class RandomPlayer : public InputSource {
public:
    /// Canvas size the touches spread over (the input's reference portrait screen).
    static constexpr float kCanvasWidth = 1080.0f;
    static constexpr float kCanvasHeight = 1920.0f;

    /// Adds a random player to `scene`'s Input service (which must be there already).
    static void attach(Scene& scene, std::uint64_t seed);
    RandomPlayer(Scene& scene, std::uint64_t seed);

    void poll(Input& input, double sceneTime) override;

private:
    void begin(Input& input, double now);
    Vec2 anywhere();
    void record(const char* what, Vec2 at, float dx = 0.0f);

    Scene& scene_;
    Random random_;
    ScreenControls screen_;
    bool down_ = false;
    Vec2 at_{0, 0};
    Vec2 step_{0, 0};       // canvas pixels a frame while swiping
    int movesLeft_ = 0;     // frames of swipe still to move
    double upAt_ = 0;       // when the finger lifts
    double nextAt_ = 0;     // when the next gesture starts
};

}  // namespace railhop
