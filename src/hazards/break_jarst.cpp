#include "hazards/break_jarst.h"

namespace railhop {

void BreakJarst::onTriggerEnter(Collider&) {}

void BreakJarst::describe(TypeBuilder<BreakJarst>& t) {
    t.field("BreakJarstprefab", &BreakJarst::BreakJarstprefab);
    t.field("pos", &BreakJarst::pos);
}

}  // namespace railhop
