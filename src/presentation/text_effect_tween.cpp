/*
 * Runs a word's short life as a chain of tweens begun in `start`, with the fade hung on the end of
 * the punches.
 */
#include "presentation/text_effect_tween.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/fade_out.h"

namespace railhop {

void textEffectTween::start() {
    canvasGroup = Ref<CanvasGroup>(getComponent<CanvasGroup>());
    TweenSystem& tweens = scene().service<TweenSystem>();
    tweens.punchScale(transform(), Vec3(scalePunch), kPunchSeconds, 10, 1.0f);
    // Both punches last `kPunchSeconds`, so one callback is enough to start the fade, and it is
    // attached here alone to keep the fade from starting twice.
    tweens.punchRotation(transform(), Vec3(rotationPunch), kPunchSeconds, 10, 1.0f).onComplete([this] {
        fadeOutAndDestroy(*this, canvasGroup.get(), kFadeSeconds);
    });
}

void textEffectTween::describe(TypeBuilder<textEffectTween>& t) {
    t.field("scalePunch", &textEffectTween::scalePunch);
    t.field("rotationPunch", &textEffectTween::rotationPunch);
}

}  // namespace railhop
