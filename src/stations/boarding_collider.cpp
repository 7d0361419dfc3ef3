#include "stations/boarding_collider.h"

#include "hazards/triggers.h"

namespace railhop {

void BoardingCollider::setBoardingTrigger(int coaches) {
    for (const Ref<GameObject>& trigger : allTriggers)
        if (trigger) trigger->setActive(false);
    int live = -1;
    if (coaches == 1) live = 0;
    else if (coaches == 2) live = 1;
    else if (coaches >= 3) live = 2;
    if (live >= 0 && live < static_cast<int>(allTriggers.size()) && allTriggers[live]) allTriggers[live]->setActive(true);
}

void BoardingCollider::falseAllTrigger() {
    for (const Ref<GameObject>& trigger : allTriggers)
        if (trigger)
            if (auto* t = trigger->getComponent<Triggers>()) t->Trigger = false;
}

void BoardingCollider::describe(TypeBuilder<BoardingCollider>& t) {
    t.field("allTriggers", &BoardingCollider::allTriggers);
    t.op("setBoardingTrigger", &BoardingCollider::setBoardingTrigger);
    t.op("falseAllTrigger", &BoardingCollider::falseAllTrigger);
}

}  // namespace railhop
