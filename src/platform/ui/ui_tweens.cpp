#include "platform/ui/ui_tweens.h"

#include "platform/core/game_object.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"

namespace railhop {

// Getters fall back to the end value when the component is gone, so a dead target holds still.

Tween tweenColor(TweenSystem& tweens, Image& image, const Color& to, double duration) {
    Ref<Image> ref(&image);
    return tweens
        .colorTo([ref, to] { return ref ? ref->color : to; },
                 [ref](const Color& c) {
                     if (ref) ref->color = c;
                 },
                 to, duration)
        .setTarget(image.gameObject());
}

Tween tweenFill(TweenSystem& tweens, Image& image, float to, double duration) {
    Ref<Image> ref(&image);
    return tweens
        .floatTo([ref, to] { return ref ? ref->fillAmount() : to; },
                 [ref](float v) {
                     if (ref) ref->setFillAmount(v);
                 },
                 to, duration)
        .setTarget(image.gameObject());
}

Tween tweenAlpha(TweenSystem& tweens, CanvasGroup& group, float to, double duration) {
    Ref<CanvasGroup> ref(&group);
    return tweens
        .floatTo([ref, to] { return ref ? ref->alpha : to; },
                 [ref](float v) {
                     if (ref) ref->alpha = v;
                 },
                 to, duration)
        .setTarget(group.gameObject());
}

Tween tweenAnchoredPositionY(TweenSystem& tweens, UiRect& rect, float to, double duration) {
    Ref<UiRect> ref(&rect);
    return tweens
        .floatTo([ref, to] { return ref ? ref->anchoredPosition().y : to; },
                 [ref](float v) {
                     if (ref) ref->setAnchoredPositionY(v);
                 },
                 to, duration)
        .setTarget(rect.gameObject());
}

}  // namespace railhop
