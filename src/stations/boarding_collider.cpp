/*
 * Keeps at most one stop trigger of a platform active, chosen by the train's coach count, and
 * re-arms them all on request. `setBoardingTrigger` changes only which object is active and
 * `falseAllTrigger` only the one-shot flags, so neither does the other's work.
 */
#include "stations/boarding_collider.h"

#include <string>

#include "hazards/triggers.h"
#include "platform/core/types.h"

namespace railhop {

void BoardingCollider::setBoardingTrigger(int coaches) {
    for (const Ref<GameObject>& trigger : allTriggers)
        if (trigger) trigger->setActive(false);
    // −1 stands for no stop. One coach gives index 0, two give 1, and five give 2, as does any
    // count from 3 up.
    int live = -1;
    if (coaches == 1) live = 0;
    else if (coaches == 2) live = 1;
    else if (coaches >= 3) live = 2;
    // The bounds and null tests leave every trigger off when the list is too short or the slot is
    // empty.
    if (live >= 0 && live < static_cast<int>(allTriggers.size()) && allTriggers[live]) allTriggers[live]->setActive(true);
}

void BoardingCollider::falseAllTrigger() {
    for (const Ref<GameObject>& trigger : allTriggers)
        if (trigger)
            if (auto* t = trigger->getComponent<Triggers>()) t->Trigger = false;
}

// A wrong count does not end the check: the listed triggers are still tested one by one, so a
// single run reports both kinds of mistake.
void BoardingCollider::checkSceneEntry(const ComponentEntryCheck& check) {
    const auto triggers = check.entry.find("allTriggers");
    const std::size_t count = triggers == check.entry.end() ? 0 : triggers->size();
    if (count != 3)
        check.error("allTriggers: a platform needs its three stop triggers (for trains of 1, 2 and 3 or more "
                    "coaches); found " + std::to_string(count));
    if (triggers == check.entry.end()) return;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view id, type;
        const Json& ref = (*triggers)[i];
        if (!ref.is_string() || !parseReference(ref.get_ref<const std::string&>(), id, type)) continue;
        if (!check.objectHas(id, typeid(Triggers)))
            check.error("allTriggers[" + std::to_string(i) + "]: " + inQuotes(std::string(id)) +
                        " has no Triggers, so that stop would never fire");
    }
}

void BoardingCollider::describe(TypeBuilder<BoardingCollider>& t) {
    t.field("allTriggers", &BoardingCollider::allTriggers);
    t.op("setBoardingTrigger", &BoardingCollider::setBoardingTrigger);
    t.op("falseAllTrigger", &BoardingCollider::falseAllTrigger);
}

}  // namespace railhop
