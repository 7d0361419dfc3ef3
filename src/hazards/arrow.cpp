#include "hazards/arrow.h"

#include "platform/physics/collider.h"

namespace railhop {

void arrow::REsetThis() {}
void arrow::onTriggerEnter(Collider&) {}

void arrow::describe(TypeBuilder<arrow>& t) {
    t.field("trigger", &arrow::trigger);
    t.op("REsetThis", &arrow::REsetThis);
}

}  // namespace railhop
