#include "presentation/camera_manger.h"

#include "flow/game_manager.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/tween/tween.h"
#include "train/speed_manager.h"

namespace railhop {

cameraManger* cameraManger::instance = nullptr;

void cameraManger::awake() { instance = this; }

void cameraManger::onDestroy() {
    if (instance == this) instance = nullptr;
}

namespace {
// Writes a priority; a missing camera (a set-up error of the scene) is skipped.
void setPriority(const Ref<VirtualCamera>& camera, int priority) {
    if (VirtualCamera* c = camera.get()) c->setPriority(priority);
}
bool inGame() {
    return !gameManager::instance || gameManager::instance->gameState == gameManager::gstate::Game;
}
}  // namespace

void cameraManger::start() { gotoGameCam(); }

void cameraManger::gotoGameCam() {
    if (!inGame()) return;
    setPriority(gameCam, 1);
    setPriority(LossCam, 0);
    setPriority(boardingCam, 0);
}

void cameraManger::gotoLossCam() {
    if (!inGame()) return;
    gotoWinCam();  // the same view; the crash adds the slow motion
    scene().service<TweenSystem>().slowMotionRamp(scene().time(), 1.5);
}

void cameraManger::gotoWinCam() {
    if (!inGame()) return;
    cancelInvoke();
    if (GameObject* rot = cameraRot.get()) rot->setActive(true);
    setPriority(gameCam, 0);
    setPriority(LossCam, 1);
    setPriority(boardingCam, 0);
}

void cameraManger::GotoBoardingCam() {
    if (!inGame()) return;
    if (SpeedManager::instance && SpeedManager::instance->forVideo) return;
    cancelInvoke();
    setPriority(gameCam, 0);
    setPriority(LossCam, 0);
    setPriority(boardingCam, 1);
}

void cameraManger::GotoEndPlatformCam() {
    if (!inGame()) return;
    cancelInvoke();
    setPriority(gameCam, 0);
    setPriority(LossCam, 0);
    setPriority(boardingCam, 0);
    setPriority(EndPlatformCam, 1);
}

void cameraManger::GotoVFXCam() {
    if (!inGame()) return;
    setPriority(gameCam, 0);
    setPriority(LossCam, 0);
    setPriority(vfxCam, 1);
    invoke("gotoGameCam", 2.0, [this] { gotoGameCam(); });
}

void cameraManger::addOffsetToGameCam() {
    TweenSystem& tweens = scene().service<TweenSystem>();
    tweens.completeAll();  // an earlier pull-back reaches its end first, so each coach adds exactly 4
    for (const Ref<VirtualCamera>* camera : {&gameCam, &boardingCam})
        if (VirtualCamera* c = camera->get()) {
            Transform& t = c->transform();
            tweens.localMove(t, t.localPosition() - Vec3(0, 0, 4), 0.5);
        }
}

void cameraManger::describe(TypeBuilder<cameraManger>& t) {
    t.field("gameCam", &cameraManger::gameCam);
    t.field("LossCam", &cameraManger::LossCam);
    t.field("boardingCam", &cameraManger::boardingCam);
    t.field("EndPlatformCam", &cameraManger::EndPlatformCam);
    t.field("vfxCam", &cameraManger::vfxCam);
    t.field("cameraRot", &cameraManger::cameraRot);
    t.op("gotoGameCam", &cameraManger::gotoGameCam);
    t.op("gotoLossCam", &cameraManger::gotoLossCam);
    t.op("gotoWinCam", &cameraManger::gotoWinCam);
    t.op("GotoBoardingCam", &cameraManger::GotoBoardingCam);
    t.op("GotoEndPlatformCam", &cameraManger::GotoEndPlatformCam);
    t.op("GotoVFXCam", &cameraManger::GotoVFXCam);
    t.op("addOffsetToGameCam", &cameraManger::addOffsetToGameCam);
}

}  // namespace railhop
