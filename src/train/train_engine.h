#pragma once
// TrainEngine: the engine of a train, beside its own Wagon (isEngine) and its spline follower.
// After every move of the follower it places the wagons; at a junction node it lets the
// node's JunctionSwitch choose the branch and performs the change of spline; it restarts the
// train for a new run and re-links the chain when a coach is added. The other train is built
// the same way with NPC set: it ignores junctions.
//
// Lifecycle
//   awake   finds its own Wagon.
//   start   finds the tracer, records its spline as defaultSpline, subscribes to its events
//           (owned subscriptions: they go with the engine)
//           (and logs "Subscribing to follower" when it is a follower); the player's engine
//           adds the state section "train".
//
// Trace kind "junction" {node, root, spline}: written by JunctionSwitch when it switches.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Spline;
class SplineTracer;
class SitManager;
class obstacleDetection;
class Wagon;
struct NodeConnection;
struct PassedNode;

class TrainEngine : public Component {
public:
    // ---- Scene fields ----
    /// The other train: junction nodes are ignored.
    bool NPC = false;
    /// The spline a restarted run begins on; recorded from the tracer at scene start.
    Ref<Spline> defaultSpline;
    /// The seat registry whose counters the restart clears.
    Ref<SitManager> sitManager;
    /// Percent on defaultSpline where a restarted run begins.
    float startPoint = 0.045f;
    /// The shield visual of the shield power-up.
    Ref<GameObject> shield;
    /// The forward obstacle ray, re-armed by the restart.
    Ref<::railhop::obstacleDetection> obstacleDetection;

    // ---- Follower events ----
    /// Records the percent and places every wagon.
    void OnMotionApplied();
    void FollowerOnBeginningReached(double lastPercent);
    void FollowerOnEndReached(double lastPercent);
    /// Hands the first passed node to its JunctionSwitch (the NPC train does nothing).
    void OnJunction(const std::vector<PassedNode>& passed);

    /// Moves the engine from spline `from` to spline `to` at a junction, carrying over the
    /// distance it is past the junction point, flipping its direction when the splines run
    /// opposite ways there; then places every wagon.
    void SwitchSpline(const NodeConnection& from, const NodeConnection& to);
    /// Back to startPoint on defaultSpline with a fresh chain, full fuel, the follower enabled.
    void trainRestart();
    /// Re-links the chain after a coach was added.
    void setNewWagon();

    /// The engine's tracer (found at scene start; before that, looked up on its object).
    SplineTracer* tracer() const;
    /// The engine's own Wagon.
    Wagon* wagon() const { return _wagon.get(); }
    /// The last recorded percent (tracer's clip range).
    double lastPercent() const { return _lastPercent; }

    void awake() override;
    void start() override;
    static void describe(TypeBuilder<TrainEngine>& t);
    /// Scene rules: the engine's object needs a tracer with a spline and a Wagon.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    Ref<SplineTracer> _tracer;
    double _lastPercent = 0.0;
    Ref<Wagon> _wagon;
};

}  // namespace railhop
