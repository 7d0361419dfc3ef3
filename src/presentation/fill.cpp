/*
 * Does all its work from start(): one tween moves the bar, and its completion switches the button
 * on.
 */
#include "presentation/fill.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_tweens.h"

namespace railhop {

void fill::start() {
    Image* image = fillImage.get();
    // Without an image there is no tween, so the button is not switched on either.
    if (!image) return;
    // tweenFill gets only the end value, so the start value is set first.
    image->setFillAmount(currentFillAmount);
    tweenFill(*this, scene().service<TweenSystem>(), *image, _fillAmount, _fillTime).onComplete([this] {
        if (GameObject* next = NextButton.get()) next->setActive(true);
    });
}

void fill::describe(TypeBuilder<fill>& t) {
    t.field("fillImage", &fill::fillImage);
    t.field("currentFillAmount", &fill::currentFillAmount);
    t.field("_fillAmount", &fill::_fillAmount);
    t.field("_fillTime", &fill::_fillTime);
    t.field("NextButton", &fill::NextButton);
}

}  // namespace railhop
