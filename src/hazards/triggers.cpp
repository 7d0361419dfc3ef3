/*
 * Raises a scene event once when the engine enters, and checks during scene validation that the
 * event's platform bindings name platforms that exist. At run time `Trigger` is the latch; the
 * static check reads only the scene's JSON entries and needs no live objects.
 */
#include "hazards/triggers.h"

#include <string>

#include "hazards/pickup_effects.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "stations/platform_manager.h"

namespace railhop {

void Triggers::onTriggerEnter(Collider& other) {
    if (Trigger || !isEngine(other)) return;
    // Set before the listeners run, so a listener that clears `Trigger` to re-arm is not
    // overwritten afterwards.
    Trigger = true;
    if (EndSeq) gameObject().setActive(false);
    if (scene().trace().enabled()) scene().trace().record("event", {{"trigger", gameObject().name()}});
    OnEvent.invoke();
}

void Triggers::checkSceneEntry(const ComponentEntryCheck& check) {
    const auto event = check.entry.find("OnEvent");
    if (event == check.entry.end() || !event->is_array()) return;
    for (std::size_t i = 0; i < event->size(); ++i) {
        const Json& binding = (*event)[i];
        // Other operations, and bindings with a missing or malformed target or argument, are
        // passed over here without a report.
        if (!binding.is_object() || binding.value("op", "") != "setPlatformInt") continue;
        const auto target = binding.find("target");
        const auto arg = binding.find("arg");
        std::string_view id, type;
        if (target == binding.end() || !target->is_string() || arg == binding.end() || !arg->is_number_integer() ||
            !parseReference(target->get_ref<const std::string&>(), id, type))
            continue;
        const Json* manager = check.componentOf(id, typeid(platformManager));
        if (!manager) continue;
        const auto things = manager->find("things");
        // A missing or non-array `things` counts as 0 platforms, so any index is then reported.
        // With 3 platforms, 0 to 2 pass and 3 is an error.
        const long long platforms = things == manager->end() || !things->is_array() ? 0 : static_cast<long long>(things->size());
        const long long index = arg->get<long long>();
        if (index < 0 || index >= platforms)
            check.error("OnEvent[" + std::to_string(i) + "]: setPlatformInt(" + std::to_string(index) +
                        ") names a platform that the platformManager on " + inQuotes(std::string(id)) + " does not list (it has " +
                        std::to_string(platforms) + (platforms == 1 ? " platform)" : " platforms)"));
    }
}

void Triggers::describe(TypeBuilder<Triggers>& t) {
    t.field("OnEvent", &Triggers::OnEvent);
    t.field("EndSeq", &Triggers::EndSeq);
    t.field("Trigger", &Triggers::Trigger);
}

}  // namespace railhop
