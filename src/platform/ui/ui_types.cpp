/*
 * Ties the type names used in scene files to the UI component classes, and adds the picture asset
 * kind, whose .png files are checked by checkPictureFile.
 */
#include "platform/ui/ui_types.h"

#include "platform/core/types.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_picture.h"
#include "platform/ui/ui_rect.h"

namespace railhop {

void registerUiTypes(ComponentTypes& types) {
    types.add<Canvas>("Canvas");
    types.add<UiRect>("UiRect");
    types.add<Text>("Text");
    types.add<Image>("Image");
    types.add<CanvasGroup>("CanvasGroup");
    types.add<Slider>("Slider");
    types.add<Button>("Button");
    types.add<HoldControl>("HoldControl");
    types.addAssetKind({"picture", "", {".png"}, &checkPictureFile});
}

}  // namespace railhop
