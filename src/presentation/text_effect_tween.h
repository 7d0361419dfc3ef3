#pragma once
// textEffectTween: the behaviour of every word template. When the word starts it punches its
// scale and its rotation for 1 s, then fades its canvas group to 0 in 0.3 s and destroys its own
// object: a word lives 1.3 s of game time.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class CanvasGroup;

class textEffectTween : public Component {
public:
    static constexpr double kPunchSeconds = 1.0;
    static constexpr double kFadeSeconds = 0.3;

    float scalePunch = 0.0f;     ///< strength of the scale punch, in every axis
    float rotationPunch = 0.0f;  ///< strength of the rotation punch about each axis, degrees

    void start() override;
    static void describe(TypeBuilder<textEffectTween>& t);

private:
    Ref<CanvasGroup> canvasGroup;  // the word's own group, looked up at start
};

}  // namespace railhop
