#include "hazards/switch_smoke.h"

#include "platform/physics/collider.h"

namespace railhop {

void switchSmoke::onTriggerEnter(Collider&) {}

void switchSmoke::describe(TypeBuilder<switchSmoke>& t) {
    t.field("switchIn", &switchSmoke::switchIn);
}

}  // namespace railhop
