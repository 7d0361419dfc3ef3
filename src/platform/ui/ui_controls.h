#pragma once
// What UI objects do: buttons, sliders and the hold control.
//
// Touches reach them through the UiSystem (ui_system.h): a control catches touches on its own
// rectangle and on the rectangles of its children.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"

namespace railhop {

class UiRect;

class Button : public Component {
public:
    /// False: the button still catches touches (nothing behind it gets them) but never clicks.
    bool interactable = true;
    /// Raised by a click: a press and a release on this button. Scene field "onClick".
    SceneEvent onClick;

    /// Interactable, enabled, active, and no canvas group above forbids it.
    bool isInteractable() const;
    void setInteractable(bool value) { interactable = value; }
    /// Raises onClick if the button is interactable; returns whether it did.
    bool click();

    static void describe(TypeBuilder<Button>& t);
};

class Slider : public Component {
public:
    float minValue = 0;  ///< scene field "minValue"
    float maxValue = 1;  ///< scene field "maxValue"
    /// Kept exactly as written, even outside [minValue, maxValue]; only the display clamps.
    float value = 0;
    /// Optional bar whose right anchor follows the value (left to right). Scene field "fillRect".
    Ref<UiRect> fillRect;

    /// (value - min) / (max - min), clamped to 0..1; 0 when the range is empty.
    float normalizedValue() const;
    void setValue(float v) { value = v; }
    void setMaxValue(float v) { maxValue = v; }
    /// Sets the fill bar's anchorMax.x to normalizedValue() (the UI draw list does this before drawing).
    void applyToFill() const;

    static void describe(TypeBuilder<Slider>& t);
};

/// The press-and-hold control. It presses when the first pointer goes down on it and releases
/// when the last pointer on it lifts or is cancelled, so a second finger neither doubles nor
/// cuts the hold; losing the application's focus releases it too.
class HoldControl : public Component {
public:
    SceneEvent onPress;    ///< scene field "onPress"
    SceneEvent onRelease;  ///< scene field "onRelease"

    bool pressed() const { return !pointers_.empty(); }
    int pointerCount() const { return static_cast<int>(pointers_.size()); }
    /// A pointer went down on the control; raises onPress if it is the first.
    void pointerDown(std::int64_t pointerId);
    /// A pointer that went down on the control lifted or was cancelled; raises onRelease if it
    /// was the last. Unknown pointers are ignored.
    void pointerUp(std::int64_t pointerId);
    /// Lets go of every pointer; raises onRelease if the control was pressed.
    void releaseAll();

    void onApplicationPause(bool paused) override;
    static void describe(TypeBuilder<HoldControl>& t);

private:
    std::vector<std::int64_t> pointers_;
};

}  // namespace railhop
