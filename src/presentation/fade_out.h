#pragma once
// The end of every pop-up (words, money labels): fade its own canvas group out, then destroy its
// object, or park it when a PopupPool lent it. A pop-up without a group cannot fade; it still
// goes on time.
#include "platform/core/component.h"

namespace railhop {

class CanvasGroup;

/// Fades `group` (the pop-up's own) from its alpha to 0 in `seconds` of game time, then destroys
/// `owner`'s object; without a group the object goes after `seconds` all the same.
void fadeOutAndDestroy(Component& owner, CanvasGroup* group, double seconds);

}  // namespace railhop
