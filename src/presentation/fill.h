#pragma once
// fill: a bar that fills by itself when its object starts, from `currentFillAmount` to
// `_fillAmount` in `_fillTime` seconds, then shows `NextButton`. Equal amounts still wait
// `_fillTime` before the button shows.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Image;

class fill : public Component {
public:
    Ref<Image> fillImage;            ///< the bar (an image with a fill fraction)
    float currentFillAmount = 0.0f;  ///< fill at the start, 0..1
    float _fillAmount = 1.0f;        ///< fill at the end, 0..1
    float _fillTime = 1.0f;          ///< seconds of game time
    Ref<GameObject> NextButton;      ///< switched on when the bar is full

    void start() override;
    static void describe(TypeBuilder<fill>& t);
};

}  // namespace railhop
