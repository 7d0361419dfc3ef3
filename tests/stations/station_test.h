#pragma once
// LevelTest on the stations test levels: a straight track with one platform (six passengers,
// or six goods and their carrier) beside a one-coach stop at z 40, a drop point at z 110 (off
// until a test arms it), and the end platform with three unloading triggers from z 150.
#include <string>

#include "level_test.h"
#include "platform/core/game_object.h"
#include "platform/spline/spline_follower.h"
#include "stations/platform_manager.h"
#include "stations/sit_manager.h"
#include "stations/train_manager.h"
#include "train/speed_manager.h"

namespace railhop {

class StationTest : public LevelTest {
protected:
    /// `prefix` followed by `n` ("p" and 3 make "p3"); built up in steps, since g++ 12 warns
    /// falsely on a literal plus a temporary string in optimised builds.
    static std::string numbered(const char* prefix, long long n) {
        std::string out(prefix);
        out += std::to_string(n);
        return out;
    }
    static std::string scenePath(const char* file) {
        return std::string(RAILHOP_SOURCE_DIR) + "/tests/stations/scenes/" + file;
    }
    void loadPassengerLevel() { loadFile(scenePath("passenger-level.json")); }
    void loadGoodsLevel() { loadFile(scenePath("goods-level.json")); }

    TrainManager& train() { return component<TrainManager>("stations"); }
    platformManager& platforms() { return component<platformManager>("stations"); }
    SitManager& places() { return component<SitManager>("stations"); }
    SpeedManager& speed() { return component<SpeedManager>("game"); }
    /// The engine's follow speed, world units per second.
    float engineSpeed() { return component<SplineFollower>("engine").followSpeed(); }
    Vec3 positionOf(const char* id) { return object(id).transform().position(); }

    /// Holds the hold control until the train has stopped at a platform (or `limit` s passed).
    /// Returns the game time of the stop.
    double driveToTheStop(double limit = 20.0) {
        hold();
        for (double t = 0; t < limit; t += timeStep()) {
            frames(1);
            if (!speed().canMove) return scene().time().time();
        }
        ADD_FAILURE() << "the train never stopped";
        return -1;
    }
    /// Holds the hold control from now on (a finger left down by an earlier scene is lifted first).
    void hold() {
        if (holding_) release("HoldPad");
        press("HoldPad");
        holding_ = true;
    }
    /// True when the engine stands still over `seconds`.
    bool standsStill(double seconds) {
        const Vec3 before = positionOf("engine");
        simulate(seconds);
        return glm::length(positionOf("engine") - before) < 1e-4f;
    }

private:
    bool holding_ = false;
};

}  // namespace railhop
