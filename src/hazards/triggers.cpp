#include "hazards/triggers.h"

#include "hazards/pickup_effects.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace railhop {

void Triggers::onTriggerEnter(Collider& other) {
    if (Trigger || !isEngine(other)) return;
    Trigger = true;
    if (EndSeq) gameObject().setActive(false);
    if (scene().trace().enabled()) scene().trace().record("event", {{"trigger", gameObject().name()}});
    OnEvent.invoke();
}

void Triggers::describe(TypeBuilder<Triggers>& t) {
    t.field("OnEvent", &Triggers::OnEvent);
    t.field("EndSeq", &Triggers::EndSeq);
    t.field("Trigger", &Triggers::Trigger);
}

}  // namespace railhop
