#pragma once
// Registers the UI components with the scene files' type names.
#include "platform/core/describe.h"

namespace railhop {

/// Adds Canvas, UiRect, Text, Image, CanvasGroup, Slider, Button and HoldControl, and the
/// asset kind of pictures (.png).
void registerUiTypes(ComponentTypes& types);

}  // namespace railhop
