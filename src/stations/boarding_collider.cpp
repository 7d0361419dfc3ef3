#include "stations/boarding_collider.h"

namespace railhop {

void BoardingCollider::setBoardingTrigger(int) {}
void BoardingCollider::falseAllTrigger() {}

void BoardingCollider::describe(TypeBuilder<BoardingCollider>& t) {
    t.field("allTriggers", &BoardingCollider::allTriggers);
    t.op("setBoardingTrigger", &BoardingCollider::setBoardingTrigger);
    t.op("falseAllTrigger", &BoardingCollider::falseAllTrigger);
}

}  // namespace railhop
