#pragma once
// The hazard tour: a way for the automatic player to play a level that drives into every hazard
// on purpose instead of avoiding it, so that tests meet the hazards that a careful run never
// touches. Hazards are found by their components, not by names or places, so the tour keeps
// working when a level is re-tuned.
//
// The visits of a level, in this order:
//   1. every hazard that ends a run (a wall across the track, a static obstacle, a level
//      crossing's cars, the other train), without a shield: the run is lost and the player
//      restarts it in place (TRY AGAIN);
//   2. the same hazards with the shield up: walls and obstacles break, the other train lets
//      the train be, the train crosses while a car is on its way (the car turns solid if they
//      touch; it may also stop for the train), and the run goes on to the next visit it can
//      reach;
//   3. every hazard that only costs load (side walls, breakable barriers).
// Then the player plays the rest of the level as it always does, to the completed panel.
//
// Each visit is one run's aim: the route to the hazard is planned over every branch of the
// junctions ahead (TrackLookAhead::planRoute) and steered to; other hazards on the way are
// avoided as usual. A hazard that has gone for good by its turn (broken earlier) is skipped.
// "With the shield" means the tour raises it itself (gameManager::activateShield, what a shield
// pickup does) kShieldDistance short of the hazard: the only game operation the automatic
// player ever calls, and only on the tour.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class GameObject;
class Scene;

class HazardTour {
public:
    enum class Kind { centreWall, obstacle, crossing, otherTrain, sideWall, barrier };

    struct Visit {
        Kind kind = Kind::centreWall;
        Ref<GameObject> target;  ///< the hazard's object (a crossing: its barrier arm's)
        bool shielded = false;
        std::string name;        ///< the object's name, for the trace
    };

    /// Along the track, how far short of a shielded visit's hazard the shield goes up (the
    /// shield lasts 3 s; at top speed this is about one second).
    static constexpr double kShieldDistance = 12.0;
    /// Along the track, where a crossing visit stops coming on and waits: the engine's ray
    /// (3 units) does not reach the road's near lane from there.
    static constexpr double kCrossingWait = 2.5;
    /// A car this close (flat) to where its road crosses the track is on the track.
    static constexpr float kCarOnTrack = 3.5f;
    /// A track point this close (flat distance) to a hazard reaches it.
    static constexpr float kReach = 3.0f;
    /// How far ahead a route is looked for, world units.
    static constexpr double kRouteLength = 900.0;

    /// The visits of the level in `scene`, in tour order.
    static std::vector<Visit> listVisits(Scene& scene);
    /// Where the train can meet the hazard of `visit`: its place (a crossing: where its road
    /// crosses the track; the other train: every point of its own track, 2 units apart).
    static std::vector<Vec3> meetingPoints(const Visit& visit);
    /// A point of the player's track that reaches one of `points` (within kReach, flat).
    static bool reaches(const Vec3& trackPoint, const std::vector<Vec3>& points);
    /// The hazard is still there to be met: its object is there and active.
    static bool stillThere(const Visit& visit);
    /// Whether `object` is the hazard of `visit` or part of it (a crossing's cars and arm).
    static bool partOf(const Visit& visit, const GameObject* object);
    /// A crossing's car is on the track now, where the road crosses it (within kCarOnTrack).
    static bool carOnTrack(const Visit& visit);
    /// A short name of a kind for the trace ("centreWall", "crossing", ...).
    static const char* kindName(Kind kind);
    /// The hazard ends a run when met without a shield.
    static bool endsRun(Kind kind);
};

}  // namespace railhop
