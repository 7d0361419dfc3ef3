#include "stations/end_positions.h"

#include "stations/my_passengers.h"

namespace railhop {

EndPositions* EndPositions::instance = nullptr;
Transform* EndPositions::getEndPos() { return nullptr; }
Routine EndPositions::startDance() { co_return; }
void EndPositions::awake() { instance = this; }
void EndPositions::start() {}
void EndPositions::onDestroy() { if (instance == this) instance = nullptr; }

void EndPositions::describe(TypeBuilder<EndPositions>& t) {
    t.field("allPos", &EndPositions::allPos);
    t.field("index", &EndPositions::index);
    t.field("allPassenger", &EndPositions::allPassenger);
}

}  // namespace railhop
