/*
 * Binds one value of a UI component to the tween system through a getter and a setter. Each public
 * function supplies only the two accessors; the shared template guards against the component's
 * death, picks the colour or float tween from the value's type, and ties the tween to the
 * component's object.
 */
#include "platform/ui/ui_tweens.h"

#include <type_traits>

#include "platform/core/game_object.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"

namespace railhop {

namespace {

// One value of a UI component, tweened through `read` and `write` while the component lives.
// The getter falls back to the end value when the component is gone, so a dead target holds still.
template <class C, class V, class Read, class Write>
Tween tweenValue(Component& owner, TweenSystem& tweens, C& component, const V& to, double duration, Read read, Write write) {
    // Both lambdas outlive this call, so they copy this Ref instead of capturing the component by
    // reference.
    Ref<C> ref(&component);
    auto get = [ref, to, read] {
        const C* p = ref.get();
        return p ? read(*p) : to;
    };
    auto set = [ref, write](const V& v) {
        if (C* p = ref.get()) write(*p, v);
    };
    Tween tween;
    // Chosen at compile time, so only the matching call is instantiated; a V other than Color goes
    // to floatTo.
    if constexpr (std::is_same_v<V, Color>)
        tween = tweens.colorTo(owner, get, set, to, duration);
    else
        tween = tweens.floatTo(owner, get, set, to, duration);
    return tween.setTarget(component.gameObject());
}

}  // namespace

Tween tweenColor(Component& owner, TweenSystem& tweens, Image& image, const Color& to, double duration) {
    return tweenValue(
        owner, tweens, image, to, duration, [](const Image& i) { return i.color; },
        [](Image& i, const Color& c) { i.color = c; });
}

Tween tweenFill(Component& owner, TweenSystem& tweens, Image& image, float to, double duration) {
    return tweenValue(
        owner, tweens, image, to, duration, [](const Image& i) { return i.fillAmount(); },
        [](Image& i, float v) { i.setFillAmount(v); });
}

Tween tweenAlpha(Component& owner, TweenSystem& tweens, CanvasGroup& group, float to, double duration) {
    return tweenValue(
        owner, tweens, group, to, duration, [](const CanvasGroup& g) { return g.alpha; },
        [](CanvasGroup& g, float v) { g.alpha = v; });
}

// Each write reads the current x again, so x may be changed by other code while the tween runs.
Tween tweenAnchoredPositionY(Component& owner, TweenSystem& tweens, UiRect& rect, float to, double duration) {
    return tweenValue(
        owner, tweens, rect, to, duration, [](const UiRect& r) { return r.anchoredPosition().y; },
        [](UiRect& r, float v) { r.setAnchoredPositionY(v); });
}

}  // namespace railhop
