/*
 * Picks the branch for the main engine from the steering direction at the moment switchLane is
 * called, and hands the change of spline to TrainEngine. The roots are tried in list order, so
 * that order decides between branches of the same direction. A separate check looks in the raw
 * scene entry for the connections switchLane relies on.
 */
#include "train/junction_switch.h"

#include "flow/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_tracer.h"
#include "train/train_engine.h"

namespace railhop {

namespace {
// A missing key and a null spline both count as unset; pointIndex is not looked at.
bool connectionSet(const Json& connection) {
    if (!connection.is_object()) return false;
    const auto spline = connection.find("spline");
    return spline != connection.end() && !spline->is_null();
}
}  // namespace

void JunctionSwitch::selectRoot::describe(TypeBuilder<selectRoot>& t) {
    t.field("Direction", &selectRoot::Direction);
    t.field("connection", &selectRoot::connection);
}

void JunctionSwitch::switchLane() {
    const myInput* input = myInput::instance;
    const gameManager* game = gameManager::instance;
    TrainEngine* engine = game ? game->mainEngine.get() : nullptr;
    if (!input || !engine || !engine->tracer()) return;
    const myInput::dir steering = input->TrainTiltDirection;  // read once
    int decidedBy = -1;
    for (std::size_t i = 0; i < Roots.size(); ++i) {
        const selectRoot& root = Roots[i];
        if (root.Direction != steering) continue;
        decidedBy = static_cast<int>(i);
        if (root.connection.spline.get() == engine->tracer()->spline()) break;  // stays on its spline
        // There is no break here: if roots 0 and 2 both match and neither is on the engine's
        // spline when reached, both switches are requested and the trace gives root 2. The spline
        // is read anew for each root because a switch may have changed it.
        engine->SwitchSpline(currentConnection, root.connection);
    }
    Trace& trace = scene().trace();
    if (trace.enabled()) {
        const Spline* now = engine->tracer()->spline();
        // Written even when no root matched, then with root -1.
        trace.record("junction", {{"node", gameObject().name()},
                                  {"steering", EnumText<myInput::dir>::nameOf(steering)},
                                  {"root", decidedBy},
                                  {"spline", now ? Json(now->gameObject().name()) : Json(nullptr)}});
    }
}

void JunctionSwitch::describe(TypeBuilder<JunctionSwitch>& t) {
    t.field("Roots", &JunctionSwitch::Roots);
    t.field("currentConnection", &JunctionSwitch::currentConnection);
    t.op("switchLane", &JunctionSwitch::switchLane);
}

void JunctionSwitch::checkSceneEntry(const ComponentEntryCheck& check) {
    const auto current = check.entry.find("currentConnection");
    if (current == check.entry.end() || !connectionSet(*current))
        check.error("field \"currentConnection\": a junction switch needs the connection trains arrive by");
    const auto roots = check.entry.find("Roots");
    // A missing or non-array Roots raises no error here.
    if (roots == check.entry.end() || !roots->is_array()) return;
    for (std::size_t i = 0; i < roots->size(); ++i) {
        const Json& root = (*roots)[i];
        const auto connection = root.is_object() ? root.find("connection") : root.end();
        // A root that is not an object is reported like one without a connection.
        if (!root.is_object() || connection == root.end() || !connectionSet(*connection))
            check.error("field \"Roots\"[" + std::to_string(i) + "].connection: a root needs the connection of its branch");
    }
}

}  // namespace railhop
