#pragma once
// A small level for the hazard tests: a straight track along +z, the player's engine on it
// driving at a steady speed (no finger needed), a game manager, the speed control, a HUD
// with a health bar and a haptics controller. Each test adds its hazards as extra objects.
#include <string>
#include <vector>

#include "game_test.h"

#include "flow/game_manager.h"
#include "platform/spline/spline_follower.h"

namespace railhop {

/// Layer the engine's forward ray sees; hazards elsewhere are only touched, never seen.
inline constexpr int kRayLayer = 9;

class HazardsTest : public GameTest {
protected:
    /// Metres of track before the engine meets something placed at z.
    static constexpr float kEngineHalfLength = 1.5f;

    HazardsTest();

    /// Loads the level with `extra` objects (scene-file objects). The engine starts at z = 0
    /// facing +z at `speed` world units per second; the track runs to z = 200.
    void loadLevel(const std::vector<Json>& extra, float speed = 8.0f);

    /// Game seconds since the run began (frame time × time scale: slow motion stretches it).
    double gameTime() { return scene().time().time(); }
    /// Runs frames until the game time has reached `t` (slow motion takes more frames).
    void runUntilGameTime(double t);

    gameManager& game() { return component<gameManager>("game"); }
    SplineFollower& engineFollower() { return component<SplineFollower>("engine"); }
    float engineZ() { return object("engine").transform().position().z; }
    /// Number of crash sequences run so far.
    std::size_t crashes() const { return traceLines("crash").size(); }
    /// The "hit" trace events so far.
    std::vector<Json> hits() const { return traceLines("hit"); }
    bool logged(const std::string& line) const;
    /// Live copies of the test effect template (hit effects, blasts).
    int liveEffects();
};

/// A vector as scene files write it.
Json vec(const Vec3& v);

/// A trigger box of `size` at `position` carrying one component of `type` with `fields`.
Json triggerBox(const std::string& id, const Vec3& position, const Vec3& size, const std::string& type,
                Json fields = Json::object(), int layer = 0);

// ---- A road crossing the track far ahead of the engine, for cars. ----

inline constexpr int kRoadLayer = 10;
inline constexpr float kRoadZ = 40.0f;

/// The road's spline (id "road"): x from -40 to 40 at z = kRoadZ.
Json roadLine();
/// A car on the road at `x`, heading for +x at the road speed, watching 4 units ahead for
/// anything on the road's layer.
Json roadCarAt(const std::string& id, float x);
/// A static box on the road at `x` (id "blocker") that cars see.
Json roadBlockerAt(float x);

}  // namespace railhop
