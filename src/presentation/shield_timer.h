#pragma once
// shieldTimer: the radial countdown shown while a shield is up.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/types.h"

namespace railhop {

class Image;

class shieldTimer : public Component {
public:
    /// Radial image whose fill shows the remaining shield time.
    Ref<Image> Timer;

    /// Shows the countdown from full to empty over 3 s.
    void showShieldTimer();

    static void describe(TypeBuilder<shieldTimer>& t);
};

}  // namespace railhop
