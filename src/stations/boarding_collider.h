#pragma once
// A platform's stop triggers, one for each train length: index 0 stops a train of one
// coach beside the waiting load, index 1 a train of two, index 2 a train of three or
// more. Only the one that fits the train is live. Each carries a one-shot `Triggers`.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class BoardingCollider : public Component {
public:
    /// The stop triggers for 1, 2 and 3+ coaches; scene value. `railhop validate` wants all
    /// three, each with a `Triggers`.
    std::vector<Ref<GameObject>> allTriggers;

    /// Leaves live only the trigger that fits `coaches` (none for 0 or less).
    void setBoardingTrigger(int coaches);
    /// Arms every trigger again; which one is live stays as it is.
    void falseAllTrigger();

    static void describe(TypeBuilder<BoardingCollider>& t);
    /// Scene rules: three stop triggers, each with a Triggers.
    static void checkSceneEntry(const ComponentEntryCheck& check);
};

}  // namespace railhop
