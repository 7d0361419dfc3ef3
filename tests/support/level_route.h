#pragma once
// One scripted way through each of the five levels, shared by the level benchmark and the
// level allocation test: a save that has bought seven more coaches (8 in all) with the
// tutorials seen, a finger held from the first frame, and on the way a swipe to the goods
// branch in level 2, a swipe to the main line once level 3's first platform has boarded, and a
// wait for the other train in levels 4 and 5. 90 s of frames finish every level along it.
#include <cstddef>
#include <vector>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"

namespace railhop {

class LevelRoute {
public:
    static constexpr int kCoaches = 8;
    static constexpr double kDt = 1.0 / 60.0;
    static constexpr int kFrames = 5400;

    /// Writes the save the route is played with into `scene`'s store.
    static void writeSave(Scene& scene) {
        PrefStore& prefs = scene.service<PrefStore>();
        prefs.setInt("_coach", kCoaches);
        prefs.setInt("_capacityLevel", kCoaches);
        prefs.setInt("_CapacityForPassenger", 4 * kCoaches);
        prefs.setInt("_CapacityForGoods", 6 * kCoaches);
        prefs.setInt("tut1", 1);
        prefs.setInt("tut2", 1);
    }

    /// The route of `level`, to be played from its first frame.
    explicit LevelRoute(int level) : touches_(touchesOf(level)) {}

    /// Presses the finger; call once the level is loaded and started.
    void begin(Scene& scene) {
        next_ = 0;
        scene.service<Input>().pressFinger(0, Vec2{540, 1300});
    }
    /// Does what the finger does before frame `frame` (counted from 0) is stepped.
    void beforeFrame(Scene& scene, int frame) {
        Input& input = scene.service<Input>();
        for (; next_ < touches_.size() && touches_[next_].at <= frame * kDt; ++next_) {
            const Touch& t = touches_[next_];
            if (t.what == Touch::Move) input.moveFinger(0, Vec2{t.x, 1300});
            if (t.what == Touch::Lift) input.releaseFinger(0);
            if (t.what == Touch::Press) input.pressFinger(0, Vec2{t.x, 1300});
        }
    }
    /// Lifts the finger at the end of the route.
    void end(Scene& scene) { scene.service<Input>().releaseFinger(0); }

private:
    // What the finger does on the way, by time since the level's start.
    struct Touch {
        double at;
        enum { Move, Lift, Press } what;
        float x;
    };
    static std::vector<Touch> touchesOf(int level) {
        if (level == 2) return {{0.2, Touch::Move, 390}, {0.3, Touch::Move, 240}};
        if (level == 3) return {{10.0, Touch::Move, 690}, {10.1, Touch::Move, 840}};
        if (level == 4) return {{29.2, Touch::Lift, 0}, {33.5, Touch::Press, 540}};
        if (level == 5) return {{37.8, Touch::Lift, 0}, {43.6, Touch::Press, 540}};
        return {};
    }

    std::vector<Touch> touches_;
    std::size_t next_ = 0;
};

}  // namespace railhop
