#include "presentation/shield_timer.h"

#include "platform/ui/ui_graphics.h"

namespace railhop {

void shieldTimer::showShieldTimer() {}

void shieldTimer::describe(TypeBuilder<shieldTimer>& t) { t.field("Timer", &shieldTimer::Timer); }

}  // namespace railhop
