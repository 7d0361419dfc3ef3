#pragma once
// A platform's marker pin. It bobs between its rest height and 1 below (0.6 s each way,
// for ever) from scene start; when boarding starts at its platform it flips over, shoots
// up 3 and shrinks away (1.0 s), then hides. The run restart brings it back.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"

namespace railhop {

class pinAnim : public Component {
public:
    // Saved at scene start: the rest pose.
    Vec3 pos{0, 0, 0};             ///< world position
    Vec3 scale{1, 1, 1};           ///< local scale
    Quat rot{1, 0, 0, 0};          ///< world rotation

    /// One leg of the bob: world height down by 1 in 0.6 s, then goUp.
    void goDown();
    /// Flip (roll 180°, 0.5 s), rise 3 (0.5 s), shrink to nothing (1.0 s), then hide.
    void startAnim();
    /// Active again at the rest pose.
    void resetPin();

    void start() override;
    static void describe(TypeBuilder<pinAnim>& t);

private:
    void goUp();
};

}  // namespace railhop
