#include "hazards/break_obs.h"

namespace railhop {

void breakObs::start() {}

}  // namespace railhop
