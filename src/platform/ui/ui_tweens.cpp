#include "platform/ui/ui_tweens.h"

#include "platform/core/game_object.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"

namespace railhop {

// Getters fall back to the end value when the component is gone, so a dead target holds still.

Tween tweenColor(TweenSystem& tweens, Image& image, const Color& to, double duration) {
    Ref<Image> ref(&image);
    return tweens
        .colorTo([ref, to] {
                     const Image* p = ref.get();
                     return p ? p->color : to;
                 },
                 [ref](const Color& c) {
                     if (Image* p = ref.get()) p->color = c;
                 },
                 to, duration)
        .setTarget(image.gameObject());
}

Tween tweenFill(TweenSystem& tweens, Image& image, float to, double duration) {
    Ref<Image> ref(&image);
    return tweens
        .floatTo([ref, to] {
                     const Image* p = ref.get();
                     return p ? p->fillAmount() : to;
                 },
                 [ref](float v) {
                     if (Image* p = ref.get()) p->setFillAmount(v);
                 },
                 to, duration)
        .setTarget(image.gameObject());
}

Tween tweenAlpha(TweenSystem& tweens, CanvasGroup& group, float to, double duration) {
    Ref<CanvasGroup> ref(&group);
    return tweens
        .floatTo([ref, to] {
                     const CanvasGroup* p = ref.get();
                     return p ? p->alpha : to;
                 },
                 [ref](float v) {
                     if (CanvasGroup* p = ref.get()) p->alpha = v;
                 },
                 to, duration)
        .setTarget(group.gameObject());
}

Tween tweenAnchoredPositionY(TweenSystem& tweens, UiRect& rect, float to, double duration) {
    Ref<UiRect> ref(&rect);
    return tweens
        .floatTo([ref, to] {
                     const UiRect* p = ref.get();
                     return p ? p->anchoredPosition().y : to;
                 },
                 [ref](float v) {
                     if (UiRect* p = ref.get()) p->setAnchoredPositionY(v);
                 },
                 to, duration)
        .setTarget(rect.gameObject());
}

}  // namespace railhop
