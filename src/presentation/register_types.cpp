/*
 * Binds the presentation component classes to the names they are registered under, in one pass
 * over the `ComponentTypes` it is given. Each name string equals its class name, odd spellings and
 * capitals included, so renaming a class here does not by itself change the registered name.
 */
#include "presentation/register_types.h"

#include "platform/core/types.h"
#include "presentation/bil_board.h"
#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "presentation/fill.h"
#include "presentation/game_sounds.h"
#include "presentation/haptic_controller.h"
#include "presentation/load_readout.h"
#include "presentation/money.h"
#include "presentation/my_fuel_slider.h"
#include "presentation/my_smoke_particle.h"
#include "presentation/object_pooler.h"
#include "presentation/pause_menu.h"
#include "presentation/popup_pool.h"
#include "presentation/shield_timer.h"
#include "presentation/text_effect_tween.h"
#include "presentation/text_effects.h"
#include "presentation/train_camera.h"

namespace railhop {

void registerPresentationTypes(ComponentTypes& types) {
    types.add<canvasManager>("canvasManager");
    types.add<myFuelSlider>("myFuelSlider");
    types.add<shieldTimer>("shieldTimer");
    // `add` returns the new entry, which lets a type attach a static check in the same statement.
    // `cameraManger` and `ObjectPooler` set `checkEntry`, and `GameSounds` sets `checkAssets`; the
    // other types are added without one.
    types.add<cameraManger>("cameraManger").checkEntry = &cameraManger::checkSceneEntry;
    types.add<TextEffects>("TextEffects");
    types.add<HapticController>("HapticController");
    types.add<bilBoard>("bilBoard");
    types.add<TrainCamera>("TrainCamera");
    types.add<textEffectTween>("textEffectTween");
    types.add<money>("money");
    types.add<fill>("fill");
    types.add<ObjectPooler>("ObjectPooler").checkEntry = &ObjectPooler::checkSceneEntry;
    types.add<PopupPool>("PopupPool");
    types.add<mySmokeParticle>("mySmokeParticle");
    types.add<loadReadout>("loadReadout");
    types.add<GameSounds>("GameSounds").checkAssets = &GameSounds::checkAssets;
    types.add<PauseMenu>("PauseMenu");
}

}  // namespace railhop
