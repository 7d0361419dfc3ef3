/*
 * Carries the engine across junctions from spline to spline and keeps the wagons coupled behind it
 * in step. Each applied motion stores the engine's percent and updates the wagon offsets; a passed
 * node is handed to its JunctionSwitch. SwitchSpline turns the stored percent into the distance
 * already run past the junction and continues by that distance on the new spline. The tracer is
 * recorded in start, so a switch before that does nothing, whereas trainRestart can look the
 * tracer up itself.
 */
#include "train/train_engine.h"

#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
#include "hazards/obstacle_detection.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_node.h"
#include "platform/spline/spline_tracer.h"
#include "stations/sit_manager.h"
#include "train/junction_switch.h"
#include "train/speed_manager.h"
#include "train/wagon.h"

namespace railhop {

namespace {
const char* directionName(TravelDirection d) { return d == TravelDirection::Backward ? "backward" : "forward"; }

nlohmann::ordered_json placeOf(SplineTracer* t) {
    nlohmann::ordered_json out;
    Spline* s = t ? t->spline() : nullptr;
    out["spline"] = s ? nlohmann::ordered_json(s->gameObject().name()) : nlohmann::ordered_json(nullptr);
    out["percent"] = t ? t->percent() : 0.0;
    out["direction"] = t ? directionName(t->direction()) : "forward";
    return out;
}
}  // namespace

void TrainEngine::awake() { _wagon = Ref<Wagon>(getComponent<Wagon>()); }

// Falls back to a component search until start has recorded the tracer, for a restart called that
// early.
SplineTracer* TrainEngine::tracer() const {
    if (SplineTracer* t = _tracer.get()) return t;
    return getComponent<SplineTracer>();
}

void TrainEngine::start() {
    _tracer = Ref<SplineTracer>(getComponent<SplineTracer>());
    SplineTracer* t = _tracer.get();
    if (!t) return;
    // Replaces the scene's value with the spline the engine is on at start, which is where
    // trainRestart returns it.
    defaultSpline = Ref<Spline>(t->spline());
    t->nodePassed.add(*this, [this](const std::vector<PassedNode>& passed) { OnJunction(passed); });
    t->motionApplied.add(*this, [this] { OnMotionApplied(); });
    if (auto* follower = dynamic_cast<SplineFollower*>(t)) {
        scene().log().write("Subscribing to follower");
        follower->beginningReached.add(*this, [this](double p) { FollowerOnBeginningReached(p); });
        follower->endReached.add(*this, [this](double p) { FollowerOnEndReached(p); });
    }
    if (!NPC)
        if (auto* report = scene().findService<StateReport>())
            report->add(*this, "train", [this](nlohmann::ordered_json& s) {
                SplineTracer* engineTracer = _tracer.get();
                s["engine"] = placeOf(engineTracer);
                nlohmann::ordered_json wagons = nlohmann::ordered_json::array();
                Wagon* engineWagon = _wagon.get();
                // Starts behind the engine, which is reported on its own, and follows the back
                // links until one is null.
                for (Wagon* w = engineWagon ? engineWagon->back.get() : nullptr; w; w = w->back.get()) {
                    nlohmann::ordered_json entry = placeOf(w->tracer.get());
                    entry["name"] = w->gameObject().name();
                    entry["offset"] = w->offset;
                    wagons.push_back(std::move(entry));
                }
                s["wagons"] = std::move(wagons);
            });
}

void TrainEngine::OnMotionApplied() {
    SplineTracer* t = _tracer.get();
    if (!t) return;
    _lastPercent = t->percent();
    if (Wagon* w = _wagon.get()) w->UpdateOffset();
}

void TrainEngine::FollowerOnBeginningReached(double lastPercent) { _lastPercent = lastPercent; }

void TrainEngine::FollowerOnEndReached(double lastPercent) { _lastPercent = lastPercent; }

void TrainEngine::OnJunction(const std::vector<PassedNode>& passed) {
    if (NPC || passed.empty()) return;
    // When one motion passes several nodes, the first in the list alone may switch the lane.
    SplineNode* node = passed.front().node;
    if (!node) return;
    if (auto* junction = node->getComponent<JunctionSwitch>()) junction->switchLane();
}

void TrainEngine::SwitchSpline(const NodeConnection& from, const NodeConnection& to) {
    SplineTracer* t = _tracer.get();
    Spline* fromSpline = from.spline.get();
    Spline* toSpline = to.spline.get();
    if (!t || !fromSpline || !toSpline) return;
    // How far the engine is recorded past the junction point on the old spline.
    const double excess =
        fromSpline->calculateLength(fromSpline->getPointPercent(from.pointIndex), t->unclipPercent(_lastPercent));
    // The excess above belongs to the old spline, so the tracer changes over only once it is
    // measured.
    t->setSpline(toSpline);
    t->rebuildImmediate();
    const double entry = t->clipPercent(toSpline->getPointPercent(to.pointIndex));
    const Vec3 fromForward = fromSpline->evaluateAtPoint(from.pointIndex).forward;
    const Vec3 toForward = toSpline->evaluateAtPoint(to.pointIndex).forward;
    // Opposed tangents mean the new spline's points run the other way: (0,0,1) against (0,0,-1)
    // gives -1, and the direction flips so the train keeps its heading. At a right angle the
    // product is 0 and the direction stays.
    if (glm::dot(fromForward, toForward) < 0.0f) {
        TravelDirection d = t->direction();
        Wagon::InvertDirection(d);
        t->setDirection(d);
    }
    // With an excess of 0.5 the engine lands 0.5 units beyond the junction, in the direction
    // settled just above; without it a switch would pull the train back to the junction point.
    t->setPercent(t->travel(entry, excess, t->direction()));
    if (Wagon* w = _wagon.get()) {
        w->EnterSplineSegment(from.pointIndex, t->spline(), to.pointIndex, t->direction());
        w->UpdateOffset();
    }
}

void TrainEngine::trainRestart() {
    SplineTracer* t = tracer();
    if (!t) return;
    // A percent is relative to a spline, so the spline is put back first.
    t->setSpline(defaultSpline.get());
    t->setPercent(startPoint);
    if (Wagon* w = _wagon.get()) w->setWagon();
    if (SitManager* seats = sitManager.get()) seats->counter = 0;
    if (gameManager::instance && UpgradeSystem::instance)
        gameManager::instance->upgradeFuel(UpgradeSystem::instance->trainSpeed);
    // Undoes the disabling by setSpeed or StopImmediately, which restartThing leaves in place.
    t->setEnabled(true);
    if (SpeedManager::instance) SpeedManager::instance->restartThing();
    if (SitManager* seats = sitManager.get()) seats->onWagon = 0;
    // The member has the same name as its class and hides it here, hence the fully qualified type.
    if (::railhop::obstacleDetection* ray = obstacleDetection.get()) ray->detect = false;
}

void TrainEngine::setNewWagon() {
    if (Wagon* w = _wagon.get()) w->setWagon();
}

void TrainEngine::describe(TypeBuilder<TrainEngine>& t) {
    t.field("NPC", &TrainEngine::NPC);
    t.field("defaultSpline", &TrainEngine::defaultSpline);
    t.field("sitManager", &TrainEngine::sitManager);
    t.field("startPoint", &TrainEngine::startPoint);
    t.field("shield", &TrainEngine::shield);
    t.field("obstacleDetection", &TrainEngine::obstacleDetection);
    t.op("trainRestart", &TrainEngine::trainRestart);
    t.op("setNewWagon", &TrainEngine::setNewWagon);
}

void TrainEngine::checkSceneEntry(const ComponentEntryCheck& check) {
    const Json* tracerEntry = check.sibling(typeid(SplineTracer));
    if (!tracerEntry) {
        // Without a tracer entry there is no spline to look at, so the check ends here and the
        // Wagon rule is not reached.
        check.error("the engine's object has no spline follower or positioner");
        return;
    }
    const auto spline = tracerEntry->find("spline");
    if (spline == tracerEntry->end() || spline->is_null())
        check.error("the engine's spline tracer has no spline");
    if (!check.sibling(typeid(Wagon))) check.error("the engine's object has no Wagon");
}

}  // namespace railhop
