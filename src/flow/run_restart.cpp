#include "flow/run_restart.h"

#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
#include "hazards/npc_train.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/services/screen_wake.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "presentation/my_fuel_slider.h"
#include "stations/platform_manager.h"
#include "stations/train_manager.h"
#include "train/my_input.h"
#include "train/train_engine.h"

namespace railhop {

void restartRun(canvasManager& hud) {
    Scene& scene = hud.scene();
    if (scene.trace().enabled()) scene.trace().record("restart", nlohmann::json::object());
    if (auto* wake = scene.findService<ScreenWake>()) wake->setWanted(true);
    gameManager* game = gameManager::instance;
    // 1. Every running tween to its end, completion actions included; then what those actions
    // set going for the run that ended.
    scene.service<TweenSystem>().completeAll();
    hud.forgetEndedRun();
    if (game) game->clearRunEnd();
    // 2. Back to Game before the camera switch, which is ignored in UI.
    if (game) game->gameState = gameManager::gstate::Game;
    // 3. The engine back at its start, fuel refilled, latches cleared.
    if (game)
        if (TrainEngine* engine = game->mainEngine.get()) engine->trainRestart();
    // 4.-9. Chase view, station markers, wagon visuals, empty train, upgrade panel, other train.
    if (cameraManger::instance) cameraManger::instance->gotoGameCam();
    if (platformManager::instance) platformManager::instance->ResetPin();
    if (myInput::instance) myInput::instance->ResetVFX();
    if (TrainManager::instance) TrainManager::instance->ResetTrainCounter();
    hud.UpgradeShow();
    if (NPCTrain::instance) NPCTrain::instance->restartNPC();
    // 10.-12. The run's earnings, the gauge's idle state, the purchase buttons.
    hud.thisGameEarned = 0;
    hud.IdleFuelIndicate();
    if (UpgradeSystem::instance) UpgradeSystem::instance->checkForIsUpgradable();
    // 13.-14. Pickups, and the platforms' cargo of this level's kind.
    if (game) {
        game->resetAllCollectables();
        if (platformManager* platforms = platformManager::instance) {
            if (game->gameMode == gameManager::gMode::goodsMode)
                platforms->ResetAllGoods();
            else if (game->gameMode == gameManager::gMode::passengerMode)
                platforms->ResetAllEmoji();
        }
    }
    // 15.-17. The gauge shown and opaque, the tint hidden, the blink flag cleared.
    myFuelSlider* gauge = hud.fuelIndicator.get();
    if (gauge) gauge->gameObject().setActive(true);
    hud.blink = false;
    if (Image* tint = hud.painEffect.get()) tint->gameObject().setActive(false);
    if (gauge) gauge->setCanvasGroup(1.0f);
    // 18.-19. Boarding triggers now; the arrows 0.1 s later.
    if (game) {
        game->BoardingColliderFalse();
        game->setDirectional();
    }
}

}  // namespace railhop
