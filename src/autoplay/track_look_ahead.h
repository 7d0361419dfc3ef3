#pragma once
// The automatic player's eyes on the track: what lies ahead of the engine, read from where
// things are and what they visibly do (positions, the way they move, a barrier arm's swing),
// never from the game managers' own bookkeeping.
//
//   TrackLookAhead look;
//   look.scan(scene);                        // after each scene load: the crossings and movers
//   TrackLookAhead::Verdict v = look.judge(train, dt);
//   if (v.threat != Threat::none) release;   // holding on would meet v.what
//
// The test, every frame: follow the engine's spline ahead and predict, over the next few
// seconds, where the engine would be if the screen stayed held, and where every car and the
// other train will be at their present speeds. Holding is unsafe when the two come closer than
// `moverClearance`, or when a crossing ahead is closed (its arm down or on the way down) and
// one more frame of holding would leave the train unable to stop `crossingGap` short of it.
// At a junction the view follows the branch the engine will take: the switch's roots read
// with the steering the player will have there (its route hint, else the swipe in force).
//
// Units: world units, seconds of game time, world units per second (squared).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "train/my_input.h"

namespace railhop {

class GameObject;
class Scene;
class SplineFollower;
class SplineTracer;
class jarst_slagboun;
class SplineNode;

class TrackLookAhead {
public:
    /// How far ahead the track is followed, world units.
    static constexpr double kViewDistance = 80.0;
    /// Spacing of the points followed along the track, world units.
    static constexpr double kSampleStep = 1.0;
    /// How far ahead in time the engine and the movers are predicted, seconds.
    static constexpr double kHorizon = 4.0;
    static constexpr double kHorizonStep = 0.1;
    /// Closest a car or the other train may come to the engine (centre to centre): the engine's
    /// obstacle ray reaches 3 units ahead, the bodies add their half lengths.
    static constexpr float kMoverClearance = 6.0f;
    /// A closed crossing is one within this distance of the track (its arm across it).
    static constexpr float kCrossingReach = 8.0f;
    /// Where the engine stops before a closed crossing: this far short of the arm.
    static constexpr double kCrossingGap = 4.5;
    /// Junctions followed through in one view, at most (a loop of junctions ends the view).
    static constexpr int kMaxSwitches = 4;

    /// Branches chosen ahead of time, by junction node: they win over route hints.
    using Route = std::map<const SplineNode*, myInput::dir>;

    /// The engine as the player feels it.
    struct Train {
        SplineTracer* engine = nullptr;
        double speed = 0;         ///< current speed along the track
        double acceleration = 1;  ///< speed gained per second while held, lost while coasting
        double maxSpeed = 10;
        int run = 1;                               ///< the run of the level, for route hints
        bool full = false;                         ///< the load counter shows the train full
        myInput::dir steering = myInput::dir::none;  ///< the swipe in force now
        const Route* route = nullptr;                ///< a planned route, if any (not owned)
    };

    enum class Threat { none, closedCrossing, car, otherTrain };
    struct Verdict {
        Threat threat = Threat::none;
        const GameObject* what = nullptr;  ///< the crossing, car or train; null for none
        double distance = 0;               ///< along the track to it (crossings), or centre to centre
        double alongTrack = 0;             ///< along the track to where holding on would meet it
    };

    /// The next junction node ahead of the engine on its spline.
    struct Junction {
        SplineNode* node = nullptr;  ///< null: none within the view
        double distance = 0;         ///< along the track, world units
    };

    /// A way to a place on the track: the branches to take and how far it is.
    struct Plan {
        Route route;
        double distance = -1;  ///< along the track to the first point within reach; < 0: no way
    };

    /// Finds the level's crossing barriers, cars and the other train (call after every load).
    void scan(Scene& scene);
    /// The shortest way ahead of `engine` to a track point that `reached` accepts, trying every
    /// branch at up to kPlanSwitches junctions, up to `maxDistance` along the track.
    static Plan planRoute(SplineTracer& engine, const std::function<bool(const Vec3&)>& reached, double maxDistance);
    /// Along the track ahead of `train`'s engine (steered as judge would), the distance to the
    /// first point `reached` accepts, up to `maxDistance`; < 0: none.
    static double distanceTo(const Train& train, const std::function<bool(const Vec3&)>& reached, double maxDistance);
    /// Junctions whose branch a plan chooses, at most.
    static constexpr int kPlanSwitches = 5;
    /// Like judge, but only the cars and the other train: would holding on meet one of them?
    Verdict moverAhead(const Train& train);
    /// Would holding the screen for one more frame of `dt` seconds be safe? Fills the view first.
    Verdict judge(const Train& train, double dt);
    /// The nearest junction node ahead of the engine on its current spline (within the view).
    Junction nextJunction(SplineTracer& engine) const;
    /// The steering the player will have at `node`: the planned route's branch, else its route
    /// hint's, else `train.steering`.
    static myInput::dir plannedSteering(const SplineNode& node, const Train& train);

    /// A short name of a threat for the trace ("closed crossing", "car", "other train").
    static const char* threatName(Threat threat);

private:
    struct Mover {
        Ref<SplineFollower> follower;
        Threat kind = Threat::car;
    };
    /// Walks the track ahead of `engine` in kSampleStep steps for up to `distance`, choosing at
    /// each of at most `switches` junctions by `steer`; `visit` sees each point and may stop the
    /// walk by returning false.
    static void walkTrack(SplineTracer& engine, double distance, int switches,
                          const std::function<myInput::dir(const SplineNode&)>& steer,
                          const std::function<bool(const Vec3&)>& visit);
    void followTrack(const Train& train);
    Vec3 trackPointAt(double distance) const;
    bool crossingTooClose(const Train& train, double dt, Verdict& out) const;
    bool moverInTheWay(const Train& train, Verdict& out) const;

    std::vector<Ref<jarst_slagboun>> crossings_;
    std::vector<Mover> movers_;
    std::vector<Vec3> track_;  // points ahead of the engine, kSampleStep apart, from the engine
};

}  // namespace railhop
