#pragma once
// Tweens of UI values: image colour and fill, canvas-group alpha, anchored height.
// Thin wrappers over the tween system's getter/setter tweens: each reads the start value when
// it starts, writes through the UI component's own setter, and dies silently with `owner` (the
// component that started it, as for every value tween), with the UI component's object, or when
// the UI component itself is gone. Durations are seconds of game time.
#include "platform/core/math.h"
#include "platform/tween/tween.h"

namespace railhop {

class CanvasGroup;
class Component;
class Image;
class UiRect;

/// Image colour to `to`.
Tween tweenColor(Component& owner, TweenSystem& tweens, Image& image, const Color& to, double duration);
/// Image fill amount to `to` (0..1).
Tween tweenFill(Component& owner, TweenSystem& tweens, Image& image, float to, double duration);
/// Canvas-group alpha to `to`.
Tween tweenAlpha(Component& owner, TweenSystem& tweens, CanvasGroup& group, float to, double duration);
/// Anchored position y to `to` (canvas pixels); x is left alone.
Tween tweenAnchoredPositionY(Component& owner, TweenSystem& tweens, UiRect& rect, float to, double duration);

}  // namespace railhop
