#include "hazards/get_location.h"

#include "platform/physics/rigidbody.h"

namespace railhop {

void getLocation::Resetting() {}
void getLocation::start() {}

void getLocation::describe(TypeBuilder<getLocation>& t) { t.op("Resetting", &getLocation::Resetting); }

}  // namespace railhop
