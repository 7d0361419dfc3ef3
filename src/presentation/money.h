#pragma once
// money: the behaviour of the floating "$" label. The game manager creates the label at the
// money source's screen position and removes it 3 s later; when the label starts it grows to
// `endSize` while rising 50 canvas pixels in `moveTime` seconds, then fades its own canvas group
// to 0 in 0.8 s and destroys itself, whichever removal comes first.
//
// Trace kind "effect" {"label": text, "x", "y"}: a label started at those canvas pixels.
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class money : public Component {
public:
    static constexpr float kRise = 50.0f;        ///< canvas pixels the label rises
    static constexpr double kFadeSeconds = 0.8;

    float moveTime = 1.0f;  ///< seconds of the rise and the growth
    float endSize = 1.0f;   ///< final uniform scale

    void start() override;
    static void describe(TypeBuilder<money>& t);
};

}  // namespace railhop
