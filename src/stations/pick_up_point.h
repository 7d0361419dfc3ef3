#pragma once
// A marker some scenes carry at a pick-up spot; it has no fields and no behaviour.
#include "platform/core/component.h"

namespace railhop {

class pickUpPoint : public Component {
public:
};

}  // namespace railhop
