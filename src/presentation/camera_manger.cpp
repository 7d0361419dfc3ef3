#include "presentation/camera_manger.h"

#include "platform/camera/virtual_camera.h"

namespace railhop {

cameraManger* cameraManger::instance = nullptr;

void cameraManger::awake() { instance = this; }

void cameraManger::onDestroy() {
    if (instance == this) instance = nullptr;
}

void cameraManger::gotoGameCam() {}
void cameraManger::gotoLossCam() {}
void cameraManger::gotoWinCam() {}
void cameraManger::GotoBoardingCam() {}
void cameraManger::GotoEndPlatformCam() {}
void cameraManger::GotoVFXCam() {}
void cameraManger::addOffsetToGameCam() {}

void cameraManger::describe(TypeBuilder<cameraManger>& t) {
    t.field("gameCam", &cameraManger::gameCam);
    t.field("LossCam", &cameraManger::LossCam);
    t.field("boardingCam", &cameraManger::boardingCam);
    t.field("EndPlatformCam", &cameraManger::EndPlatformCam);
    t.field("vfxCam", &cameraManger::vfxCam);
    t.field("cameraRot", &cameraManger::cameraRot);
    t.op("gotoGameCam", &cameraManger::gotoGameCam);
}

}  // namespace railhop
