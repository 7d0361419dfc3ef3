#include "presentation/register_types.h"

#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "presentation/haptic_controller.h"
#include "presentation/my_fuel_slider.h"
#include "presentation/shield_timer.h"
#include "presentation/text_effects.h"

namespace railhop {

void registerPresentationTypes(ComponentTypes& types) {
    types.add<canvasManager>("canvasManager");
    types.add<myFuelSlider>("myFuelSlider");
    types.add<shieldTimer>("shieldTimer");
    types.add<cameraManger>("cameraManger");
    types.add<TextEffects>("TextEffects");
    types.add<HapticController>("HapticController");
}

}  // namespace railhop
