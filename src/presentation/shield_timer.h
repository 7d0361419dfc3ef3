#pragma once
// shieldTimer: the radial countdown shown while a shield is up. Each showing pops the timer in
// (a 0.2 s punch of its scale, then scale 1) and empties the fill over the shield's 3 s; when
// the fill is empty the timer shrinks to scale 0 in 0.2 s and stays active, invisible.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Image;

class shieldTimer : public Component {
public:
    /// Radial image whose fill shows the remaining shield time.
    Ref<Image> Timer;

    /// Seconds of a shield, the same as the game manager keeps it up.
    static constexpr double kShieldSeconds = 3.0;

    /// Shows the countdown from full to empty over 3 s.
    void showShieldTimer();

    static void describe(TypeBuilder<shieldTimer>& t);
};

}  // namespace railhop
