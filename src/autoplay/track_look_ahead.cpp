/*
 * Predicts the track ahead of the engine and judges whether holding on would run it into a closed
 * crossing or another vehicle. One stepping walk along the splines, which asks a callback how to
 * steer at junctions and hands its points to a visitor, serves the threat checks, the route search
 * and the distance query. The threat checks store the walk's points first, then compare them with
 * the crossings and movers gathered by the last scan, so a scan has to come before them. The walk
 * moves its own copy of the engine's position and direction.
 */
#include "autoplay/track_look_ahead.h"

#include <algorithm>
#include <cmath>

#include "autoplay/route_hint.h"
#include "hazards/car_obstacle.h"
#include "hazards/jarst_slagboun.h"
#include "hazards/npc_train.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_node.h"
#include "train/junction_switch.h"

namespace railhop {
namespace {

/// Distance along the track after `t` seconds from speed `v`: held (up to `vmax`) or coasting.
double distanceHeld(double v, double a, double vmax, double t) {
    // The acceleration must be above zero; callers clamp it. From speed 10 with acceleration 5 and
    // top speed 20, the top is reached after 2 s, so 4 s cover 20 + 10 + 40 = 70. A start above
    // the top speed is treated as the top speed.
    const double toTop = std::max(vmax - v, 0.0) / a;
    if (t <= toTop) return v * t + 0.5 * a * t * t;
    return v * toTop + 0.5 * a * toTop * toTop + vmax * (t - toTop);
}

double distanceCoasting(double v, double a, double t) {
    // Slows at the same rate as holding speeds up, and stays put once at rest: from speed 10 at
    // rate 5, 1 s covers 7.5 and anything from 2 s on covers 10.
    const double toRest = v / a;
    if (t >= toRest) return v * v / (2.0 * a);
    return v * t - 0.5 * a * t * t;
}

// Height is ignored, so a bridge and the road below it count as close.
float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

const char* TrackLookAhead::threatName(Threat threat) {
    switch (threat) {
        case Threat::none: return "none";
        case Threat::closedCrossing: return "closed crossing";
        case Threat::car: return "car";
        case Threat::otherTrain: return "other train";
    }
    return "none";
}

// Rebuilds both lists from the components present now; what appears later is not seen until the
// next scan. The entries are Refs that get checked at each use, because an object may be gone by
// then. A car without a road spline, or a train without a follower, has no path to predict and is
// left out.
void TrackLookAhead::scan(Scene& scene) {
    crossings_.clear();
    movers_.clear();
    std::vector<jarst_slagboun*> arms;
    scene.findComponents(arms);
    for (jarst_slagboun* arm : arms) crossings_.emplace_back(arm);
    std::vector<carObstacle*> cars;
    scene.findComponents(cars);
    for (carObstacle* car : cars)
        if (SplineFollower* road = car->spline.get()) movers_.push_back({Ref<SplineFollower>(road), Threat::car});
    std::vector<NPCTrain*> trains;
    scene.findComponents(trains);
    for (NPCTrain* train : trains)
        if (auto* follower = train->gameObject().getComponent<SplineFollower>())
            movers_.push_back({Ref<SplineFollower>(follower), Threat::otherTrain});
    track_.reserve(static_cast<std::size_t>(kViewDistance / kSampleStep) + 2);
}

// The first source that knows the node wins: the planned route, then the junction's own hint, then
// the train's general steering. A planned none is still an answer and hides the hint.
myInput::dir TrackLookAhead::plannedSteering(const SplineNode& node, const Train& train) {
    if (train.route)
        if (const auto planned = train.route->find(&node); planned != train.route->end()) return planned->second;
    if (const RouteHint* hint = node.gameObject().getComponent<RouteHint>()) return hint->choose(train.run, train.full);
    return train.steering;
}

namespace {

/// The first junction node on `spline` past `from` and up to `to` in the direction of travel.
const Spline::NodeAtPoint* nodeCrossed(const Spline& spline, double from, double to, bool forward) {
    const Spline::NodeAtPoint* best = nullptr;
    double bestPct = 0;
    for (const Spline::NodeAtPoint& n : spline.nodes()) {
        if (!n.node) continue;
        const double pct = spline.getPointPercent(n.pointIndex);
        // The start is excluded and the end included, so a node lying exactly where one step ends
        // and the next begins is met once. Going forward from 0.2 to 0.3, a node at 0.2 is passed
        // over and one at 0.3 is taken.
        const bool crossed = forward ? (pct > from && pct <= to) : (pct < from && pct >= to);
        if (!crossed) continue;
        if (!best || (forward ? pct < bestPct : pct > bestPct)) best = &n, bestPct = pct;
    }
    return best;
}

}  // namespace

// Visits the starting point, then one point per step, until the visitor returns false, the
// distance is used up or the line ends. Only real changes of spline use up switchesLeft; once it
// is zero, junctions are no longer looked at and steer is not called again.
void TrackLookAhead::walkTrack(SplineTracer& engine, double distance, int switchesLeft,
                               const std::function<myInput::dir(const SplineNode&)>& steer,
                               const std::function<bool(const Vec3&)>& visit) {
    Spline* spline = engine.spline();
    if (!spline) return;
    double at = engine.splinePercent();
    TravelDirection direction = engine.direction();
    if (!visit(spline->position(at))) return;
    const auto samples = static_cast<std::size_t>(distance / kSampleStep);
    for (std::size_t taken = 0; taken < samples; ++taken) {
        double moved = 0;
        const double next = spline->travel(at, kSampleStep, direction, moved);
        const Spline::NodeAtPoint* node =
            switchesLeft > 0 ? nodeCrossed(*spline, at, next, direction == TravelDirection::Forward) : nullptr;
        const JunctionSwitch* junction = node ? node->node->gameObject().getComponent<JunctionSwitch>() : nullptr;
        if (junction) {
            // The switch's rule, as the engine will meet it: the first matching root on the
            // spline it is on keeps it there; a matching root elsewhere moves it there.
            const myInput::dir steering = steer(*node->node);
            // Each matching root is compared with the spline chosen so far, not with the one the
            // walk came from. On A, matching roots B then C end on C, while A then B stay on A
            // because the loop stops at once.
            const Spline* onto = spline;
            const NodeConnection* entry = nullptr;
            for (const JunctionSwitch::selectRoot& root : junction->Roots) {
                if (root.Direction != steering) continue;
                if (root.connection.spline.get() == onto) break;
                onto = root.connection.spline.get();
                entry = &root.connection;
            }
            Spline* from = junction->currentConnection.spline.get();
            if (entry && entry->spline && from) {
                --switchesLeft;
                Spline* to = entry->spline.get();
                const double nodePct = spline->getPointPercent(node->pointIndex);
                // The part of the step left beyond the node is spent on the new spline, which
                // keeps the samples evenly spaced: with a step of 1 and the node 0.3 ahead, 0.7
                // remains.
                const double excess = std::max(kSampleStep - spline->calculateLength(at, nodePct), 0.0);
                const Vec3 fromForward = from->evaluateAtPoint(junction->currentConnection.pointIndex).forward;
                const Vec3 toForward = to->evaluateAtPoint(entry->pointIndex).forward;
                // The two splines may run in opposite senses. When their forward vectors oppose,
                // the percent has to change the other way for the train to keep going on rather
                // than back.
                if (glm::dot(fromForward, toForward) < 0.0f)
                    direction = direction == TravelDirection::Forward ? TravelDirection::Backward : TravelDirection::Forward;
                spline = to;
                at = spline->travel(spline->getPointPercent(entry->pointIndex), excess, direction);
                if (!visit(spline->position(at))) return;
                continue;
            }
        }
        // Tested after the junction, so a switch at the very end of a spline can still carry the
        // walk on. A last step of at least half length counts as a full sample; a shorter one is
        // dropped.
        if (moved < kSampleStep * 0.5) return;  // the end of the line
        at = next;
        if (!visit(spline->position(at))) return;
    }
}

// Leaves the engine's own position at index 0 and index i at i steps along, which the distance
// sums below depend on. An engine without a spline leaves the list empty.
void TrackLookAhead::followTrack(const Train& train) {
    track_.clear();
    const std::size_t samples = static_cast<std::size_t>(kViewDistance / kSampleStep) + 1;
    walkTrack(
        *train.engine, kViewDistance, kMaxSwitches, [&](const SplineNode& node) { return plannedSteering(node, train); },
        [&](const Vec3& point) {
            track_.push_back(point);
            return track_.size() < samples;
        });
}

TrackLookAhead::Plan TrackLookAhead::planRoute(SplineTracer& engine, const std::function<bool(const Vec3&)>& reached,
                                               double maxDistance) {
    Plan best;
    // Every choice at the first k junctions met (none after them), shortest k first; a choice
    // list longer than the junctions its walk met adds nothing.
    std::vector<myInput::dir> choices;
    const myInput::dir options[] = {myInput::dir::none, myInput::dir::left, myInput::dir::right};
    // Goes depth first, extending one shared choice list and undoing each addition on the way
    // back. Choices are used in the order junctions are met, so {none, left} passes the first
    // without steering and turns left at the second.
    std::function<void(int)> tryChoices = [&](int depth) {
        Route route;
        int met = 0;
        double along = 0;
        bool found = false;
        walkTrack(
            engine, maxDistance, kPlanSwitches + 1,
            [&](const SplineNode& node) {
                const myInput::dir d = met < static_cast<int>(choices.size()) ? choices[static_cast<std::size_t>(met)]
                                                                              : myInput::dir::none;
                ++met;
                route.emplace(&node, d);
                return d;
            },
            [&](const Vec3& point) {
                // The assignment marks the target as found and its negation returns false, which
                // ends the walk. Since along grows only after a miss, a target reached at the
                // fourth point is three steps away, and one at the start is at 0.
                if (reached(point)) return !(found = true);
                along += kSampleStep;
                return best.distance < 0 || along < best.distance;  // no longer than the best so far
            });
        // A negative distance means no plan yet. Equal lengths keep the earlier plan, and none is
        // tried first, so needless steering is not preferred.
        if (found && (best.distance < 0 || along < best.distance)) best = {std::move(route), along};
        // With no junction met beyond the current list, a longer list would repeat the same walk.
        // This also holds when the best distance cut the walk short, as whatever lies past the cut
        // cannot be shorter.
        if (depth >= kPlanSwitches || met <= depth) return;
        for (myInput::dir d : options) {
            choices.push_back(d);
            tryChoices(depth + 1);
            choices.pop_back();
        }
    };
    tryChoices(0);
    return best;
}

// Follows the steering the train is set to use instead of searching for a route. Gives 0 when the
// starting point already qualifies and -1 when nothing does within the distance. The engine must
// not be null.
double TrackLookAhead::distanceTo(const Train& train, const std::function<bool(const Vec3&)>& reached,
                                  double maxDistance) {
    double along = 0;
    bool found = false;
    walkTrack(
        *train.engine, maxDistance, kMaxSwitches, [&](const SplineNode& node) { return plannedSteering(node, train); },
        [&](const Vec3& point) {
            if (reached(point)) return !(found = true);
            along += kSampleStep;
            return true;
        });
    return found ? along : -1.0;
}

// Looks at movers alone, without the crossings that judge puts first.
TrackLookAhead::Verdict TrackLookAhead::moverAhead(const Train& train) {
    Verdict verdict;
    if (!train.engine) return verdict;
    followTrack(train);
    if (!track_.empty()) moverInTheWay(train, verdict);
    return verdict;
}

// Blends the two samples around the distance: 2.5 steps lies midway between samples 2 and 3.
// Distances past the end stay on the last point. The track must not be empty, or the size minus
// one would wrap around.
Vec3 TrackLookAhead::trackPointAt(double distance) const {
    const double index = std::clamp(distance / kSampleStep, 0.0, static_cast<double>(track_.size() - 1));
    const auto low = static_cast<std::size_t>(index);
    const std::size_t high = std::min(low + 1, track_.size() - 1);
    return glm::mix(track_[low], track_[high], static_cast<float>(index - static_cast<double>(low)));
}

// A closed crossing takes precedence; movers are checked only when no crossing calls for a stop.
TrackLookAhead::Verdict TrackLookAhead::judge(const Train& train, double dt) {
    Verdict verdict;
    if (!train.engine) return verdict;
    followTrack(train);
    if (track_.empty()) return verdict;
    if (crossingTooClose(train, dt, verdict)) return verdict;
    moverInTheWay(train, verdict);
    return verdict;
}

bool TrackLookAhead::crossingTooClose(const Train& train, double dt, Verdict& out) const {
    const double a = std::max(train.acceleration, 1e-3);
    const double nextSpeed = std::min(train.speed + a * dt, train.maxSpeed);
    // The room needed if the train holds for one more frame and brakes afterwards. At speed 10,
    // acceleration 5, dt 0.1 and a top speed of 20, that is 1 + 0.025 + 10.5 * 10.5 / 10 = 12.05.
    const double stopping = train.speed * dt + 0.5 * a * dt * dt + nextSpeed * nextSpeed / (2.0 * a);
    for (const Ref<jarst_slagboun>& ref : crossings_) {
        const jarst_slagboun* arm = ref.get();
        if (!arm || !arm->gameObject().activeInHierarchy()) continue;
        const auto state = arm->armState();
        if (state != jarst_slagboun::ArmState::Lowering && state != jarst_slagboun::ArmState::Down) continue;
        const Vec3 where = arm->stick ? arm->stick->position() : arm->transform().position();
        std::size_t nearest = 0;
        float best = flatDistance(track_[0], where);
        for (std::size_t i = 1; i < track_.size(); ++i) {
            const float d = flatDistance(track_[i], where);
            if (d < best) best = d, nearest = i;
        }
        // An arm this far from its nearest sample stands on some other track.
        if (best > kCrossingReach) continue;
        const double along = static_cast<double>(nearest) * kSampleStep;
        // Already at the arm: stopping on the crossing helps nobody, so the train drives off it.
        if (along < kCrossingGap * 0.5) continue;
        // The train could still stop short of the gap after another frame of holding, so there is
        // no need to act yet.
        if (along - kCrossingGap > stopping) continue;
        out = {Threat::closedCrossing, &arm->gameObject(), along, along - kCrossingGap};
        return true;
    }
    return false;
}

// Plays both futures, holding and coasting, in fixed time steps against each mover, and reports
// the first mover in scan order that holding would meet and coasting would avoid or meet later.
bool TrackLookAhead::moverInTheWay(const Train& train, Verdict& out) const {
    const double a = std::max(train.acceleration, 1e-3);
    const int steps = static_cast<int>(std::lround(kHorizon / kHorizonStep));
    for (const Mover& mover : movers_) {
        SplineFollower* follower = mover.follower.get();
        if (!follower || !follower->isActiveAndEnabled()) continue;
        Spline* road = follower->spline();
        if (!road) continue;
        const double start = follower->splinePercent();
        const double speed = follower->followSpeed();
        // The first moment holding on would bring the two too close, and whether coasting would too.
        int heldMeets = -1, coastMeets = -1;
        for (int j = 0; j <= steps && (heldMeets < 0 || coastMeets < 0); ++j) {
            const double t = j * kHorizonStep;
            // The mover is taken to keep its present speed and direction on its present spline,
            // always measured from its current position so that errors do not add up.
            const Vec3 there = road->position(road->travel(start, speed * t, follower->direction()));
            if (heldMeets < 0 &&
                flatDistance(trackPointAt(distanceHeld(train.speed, a, train.maxSpeed, t)), there) < kMoverClearance)
                heldMeets = j;
            if (coastMeets < 0 && flatDistance(trackPointAt(distanceCoasting(train.speed, a, t)), there) < kMoverClearance)
                coastMeets = j;
            // Any later meeting while holding would be dropped below anyway, so the remaining
            // steps cannot change the result.
            if (heldMeets < 0 && coastMeets >= 0) break;  // coasting fares no better than holding
        }
        if (heldMeets < 0) continue;
        // When coasting meets it as soon, holding is no worse: the train is not the one closing in.
        if (coastMeets >= 0 && coastMeets <= heldMeets) continue;
        // The first distance is the straight flat gap between the two right now; the second is how
        // far along the track the train would be at the meeting.
        out = {mover.kind, &follower->gameObject(), flatDistance(track_.front(), follower->transform().position()),
               distanceHeld(train.speed, a, train.maxSpeed, heldMeets * kHorizonStep)};
        return true;
    }
    return false;
}

// Searches only the spline the engine is on, not those beyond a switch, and counts any node there,
// with or without a JunctionSwitch. The node stays null when none lies ahead within view.
TrackLookAhead::Junction TrackLookAhead::nextJunction(SplineTracer& engine) const {
    Junction next;
    Spline* spline = engine.spline();
    if (!spline) return next;
    const double at = engine.splinePercent();
    const bool forward = engine.direction() == TravelDirection::Forward;
    constexpr double kPassed = 1e-9;
    for (const Spline::NodeAtPoint& n : spline->nodes()) {
        SplineNode* node = n.node.get();
        if (!node) continue;
        const double pct = spline->getPointPercent(n.pointIndex);
        // The small margin makes a node the engine is standing on count as passed, despite
        // rounding in the percent.
        if (forward ? pct <= at + kPassed : pct >= at - kPassed) continue;
        const double distance = spline->calculateLength(at, pct);
        if (distance > kViewDistance) continue;
        if (!next.node || distance < next.distance) next = {node, distance};
    }
    return next;
}

}  // namespace railhop
