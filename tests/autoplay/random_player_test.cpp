// The random player: every kind of gesture, anywhere on the canvas, the same touches for the
// same seed and others for another seed, and the game's own random numbers left alone.
#include "autoplay/random_player.h"
#include "platform/core/types.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace railhop {
namespace {

struct Played {
    std::vector<std::string> touches;  // "phase x y" of every touch of every frame
    int taps = 0, holds = 0, swipes = 0;
    bool insideCanvas = true;
    std::uint64_t gameDraw = 0;  // the scene's next random number after the run
};

// Ten minutes of frames of one random player on its own input.
Played play(std::uint64_t seed) {
    ComponentTypes types;
    Scene scene(types, 99);
    Input input;
    input.addSource(std::make_unique<RandomPlayer>(scene, seed));
    Played out;
    std::map<std::int64_t, int> downFor;  // frames each finger has been down
    std::map<std::int64_t, bool> moved;
    for (int frame = 0; frame < 36000; ++frame) {
        input.beginFrame(frame / 60.0);
        for (int i = 0; i < input.touchCount(); ++i) {
            const Touch& t = input.getTouch(i);
            out.touches.push_back(std::string(touchPhaseName(t.phase)) + " " + std::to_string(t.position.x) + " " +
                                  std::to_string(t.position.y));
            out.insideCanvas = out.insideCanvas && t.position.x >= 0 && t.position.x <= RandomPlayer::kCanvasWidth &&
                               t.position.y >= 0 && t.position.y <= RandomPlayer::kCanvasHeight;
            if (t.phase == TouchPhase::Began) {
                downFor[t.fingerId] = 0;
                moved[t.fingerId] = false;
            }
            if (t.phase == TouchPhase::Moved) moved[t.fingerId] = true;
            ++downFor[t.fingerId];
            if (t.phase != TouchPhase::Ended) continue;
            if (moved[t.fingerId])
                ++out.swipes;
            else if (downFor[t.fingerId] <= 2)
                ++out.taps;
            else if (downFor[t.fingerId] > 60)
                ++out.holds;
        }
    }
    out.gameDraw = scene.random().next();
    return out;
}

TEST(RandomPlayer, TapsHoldsAndSwipesAnywhereTheSameForTheSameSeed) {
    const Played first = play(7);
    EXPECT_GT(first.taps, 20);
    EXPECT_GT(first.holds, 20) << "holds of a second and more";
    EXPECT_GT(first.swipes, 10);
    EXPECT_TRUE(first.insideCanvas);

    const Played again = play(7);
    EXPECT_EQ(again.touches, first.touches);
    const Played other = play(8);
    EXPECT_NE(other.touches, first.touches);
    EXPECT_EQ(other.gameDraw, first.gameDraw) << "the player draws from its own stream, not the game's";
}

}  // namespace
}  // namespace railhop
