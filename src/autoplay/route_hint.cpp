/*
 * Picks the steering for a junction from the attempt number and the train's load, and ties the
 * hint's fields to their scene names.
 */
#include "autoplay/route_hint.h"

#include <algorithm>

#include "platform/core/types.h"
#include "platform/spline/spline_node.h"

namespace railhop {

myInput::dir RouteHint::choose(int attempt, bool full) const {
    // A full train's own branch outranks the attempt list; usual falls through to it.
    switch (whenFull) {
        case Full::left: if (full) return myInput::dir::left; break;
        case Full::none: if (full) return myInput::dir::none; break;
        case Full::right: if (full) return myInput::dir::right; break;
        case Full::usual: break;
    }
    if (onAttempt.empty()) return take;
    // Attempts below 1 count as the first; with two entries, attempt 5 gives run 4, capped to
    // index 1.
    const std::size_t run = static_cast<std::size_t>(std::max(attempt, 1)) - 1;
    return onAttempt[std::min(run, onAttempt.size() - 1)];
}

void RouteHint::describe(TypeBuilder<RouteHint>& t) {
    t.field("take", &RouteHint::take);
    t.field("onAttempt", &RouteHint::onAttempt);
    t.field("whenFull", &RouteHint::whenFull);
}

void RouteHint::checkSceneEntry(const ComponentEntryCheck& check) {
    if (!check.sibling(typeid(SplineNode)))
        check.error("a route hint goes on a junction: its object has no SplineNode, so the automatic player "
                    "would never meet it");
}

}  // namespace railhop
