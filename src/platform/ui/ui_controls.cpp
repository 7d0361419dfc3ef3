/*
 * Turns clicks, slider values and held pointers into scene events and a fill bar's anchor. A
 * button tests its own flag, its active state and the canvas groups above it at the moment of the
 * click. The hold control keeps the ids of the pointers that are down, and raises its events as
 * that list leaves empty or returns to it.
 */
#include "platform/ui/ui_controls.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/types.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"

namespace railhop {

bool Button::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupsAllowInteraction(gameObject());
}

bool Button::click() {
    if (!isInteractable()) return false;
    onClick.invoke();
    return true;
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick);
    t.op("setInteractable", &Button::setInteractable);
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    // Written as a negation so that a NaN range also gives 0, as do equal or reversed limits.
    if (!(range > 0)) return 0.0f;
    return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

void Slider::applyToFill() const {
    if (UiRect* bar = fillRect.get()) bar->anchorMax.x = normalizedValue();
}

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("value", &Slider::value);
    t.field("fillRect", &Slider::fillRect);
    t.op("setValue", &Slider::setValue);
}

void HoldControl::pointerDown(std::int64_t pointerId) {
    // A repeated down must not add a second entry, or one pointerUp would leave the control
    // pressed.
    if (std::find(pointers_.begin(), pointers_.end(), pointerId) != pointers_.end()) return;
    pointers_.push_back(pointerId);
    if (pointers_.size() == 1) onPress.invoke();
}

void HoldControl::pointerUp(std::int64_t pointerId) {
    auto it = std::find(pointers_.begin(), pointers_.end(), pointerId);
    if (it == pointers_.end()) return;
    pointers_.erase(it);
    if (pointers_.empty()) onRelease.invoke();
}

void HoldControl::releaseAll() {
    if (pointers_.empty()) return;
    // Cleared before the event, so a listener already sees pressed() as false.
    pointers_.clear();
    onRelease.invoke();
}

void HoldControl::onApplicationPause(bool paused) {
    if (paused) releaseAll();
}

void HoldControl::describe(TypeBuilder<HoldControl>& t) {
    t.field("onPress", &HoldControl::onPress);
    t.field("onRelease", &HoldControl::onRelease);
}

}  // namespace railhop
