#pragma once
// myFuelSlider: the fuel gauge. Its bar's fill shows a fuel amount as a fraction of maxValue.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Image;
class CanvasGroup;

class myFuelSlider : public Component {
public:
    /// The gauge's bar; its fill fraction shows the fuel.
    Ref<Image> fillImage;
    /// Fuel that fills the gauge; the game manager sets it at scene start.
    float maxValue = 1;

    /// Fill = a / maxValue (clamped by the image to 0..1).
    void fillSliderAmount(float a);
    /// The gauge's canvas-group alpha.
    void setCanvasGroup(float a);
    /// The current fill fraction.
    float getSliderValue() const;

    void start() override;
    static void describe(TypeBuilder<myFuelSlider>& t);

private:
    Ref<CanvasGroup> canvasGroup;
};

}  // namespace railhop
