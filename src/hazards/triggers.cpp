#include "hazards/triggers.h"

#include "platform/physics/collider.h"

namespace railhop {

void Triggers::onTriggerEnter(Collider&) {}

void Triggers::describe(TypeBuilder<Triggers>& t) {
    t.field("OnEvent", &Triggers::OnEvent);
    t.field("EndSeq", &Triggers::EndSeq);
    t.field("Trigger", &Triggers::Trigger);
}

}  // namespace railhop
