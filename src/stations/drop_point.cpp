#include "stations/drop_point.h"

#include "platform/physics/collider.h"

namespace railhop {

void dropPoint::onTriggerStay(Collider&) {}

void dropPoint::describe(TypeBuilder<dropPoint>& t) {
    t.field("done", &dropPoint::done);
}

}  // namespace railhop
