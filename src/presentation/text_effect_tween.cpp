#include "presentation/text_effect_tween.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_tweens.h"

namespace railhop {

void textEffectTween::start() {
    canvasGroup = Ref<CanvasGroup>(getComponent<CanvasGroup>());
    TweenSystem& tweens = scene().service<TweenSystem>();
    tweens.punchScale(transform(), Vec3(scalePunch), kPunchSeconds, 10, 1.0f);
    tweens.punchRotation(transform(), Vec3(rotationPunch), kPunchSeconds, 10, 1.0f).onComplete([this] { fadeAndGo(); });
}

void textEffectTween::fadeAndGo() {
    CanvasGroup* group = canvasGroup.get();
    if (!group) {
        // A word without a group cannot fade; it still goes on time.
        scene().destroy(gameObject(), kFadeSeconds);
        return;
    }
    tweenAlpha(*this, scene().service<TweenSystem>(), *group, 0.0f, kFadeSeconds).onComplete([this] {
        scene().destroy(gameObject());
    });
}

void textEffectTween::describe(TypeBuilder<textEffectTween>& t) {
    t.field("scalePunch", &textEffectTween::scalePunch);
    t.field("rotationPunch", &textEffectTween::rotationPunch);
}

}  // namespace railhop
