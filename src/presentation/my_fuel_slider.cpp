/*
 * Turns a fuel amount into the bar's fill fraction and sets the gauge's opacity, skipping
 * whichever part is not there.
 */
#include "presentation/my_fuel_slider.h"

#include "platform/core/game_object.h"
#include "platform/core/types.h"
#include "platform/ui/ui_graphics.h"

namespace railhop {

void myFuelSlider::start() { canvasGroup = Ref<CanvasGroup>(getComponent<CanvasGroup>()); }

void myFuelSlider::fillSliderAmount(float a) {
    // With maxValue 120, an amount of 30 fills 0.25 of the bar. A maxValue of 0 gives an empty bar
    // instead of a division by zero.
    if (Image* image = fillImage.get()) image->setFillAmount(maxValue != 0.0f ? a / maxValue : 0.0f);
}

void myFuelSlider::setCanvasGroup(float a) {
    // Looks the group up here too, so a call made before start() still takes effect.
    if (!canvasGroup) canvasGroup = Ref<CanvasGroup>(getComponent<CanvasGroup>());
    if (CanvasGroup* group = canvasGroup.get()) group->setAlpha(a);
}

float myFuelSlider::getSliderValue() const {
    const Image* image = fillImage.get();
    return image ? image->fillAmount() : 0.0f;
}

void myFuelSlider::describe(TypeBuilder<myFuelSlider>& t) {
    t.field("fillImage", &myFuelSlider::fillImage);
    t.field("maxValue", &myFuelSlider::maxValue);
}

}  // namespace railhop
