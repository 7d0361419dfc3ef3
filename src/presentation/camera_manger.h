#pragma once
// cameraManger: the camera director of a level scene, switching between the chase, loss,
// boarding, end-platform and effects views by priority. Its switches do nothing once the game
// state is UI (the pull-back excepted). The chase view is chosen when the scene starts.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/types.h"

namespace railhop {

class VirtualCamera;

class cameraManger : public Component {
public:
    /// The level scene's camera director; null outside a level scene.
    static cameraManger* instance;

    Ref<VirtualCamera> gameCam;
    Ref<VirtualCamera> LossCam;
    Ref<VirtualCamera> boardingCam;
    Ref<VirtualCamera> EndPlatformCam;
    Ref<VirtualCamera> vfxCam;
    /// Switched on with the loss view.
    Ref<GameObject> cameraRot;

    void gotoGameCam();
    /// The loss view with the slow-motion ramp (the crash).
    void gotoLossCam();
    /// The plain loss view (the loss panel).
    void gotoWinCam();
    void GotoBoardingCam();
    void GotoEndPlatformCam();
    /// The effects view, back to the chase view 2 s later.
    void GotoVFXCam();
    /// Moves the chase view back by one coach.
    void addOffsetToGameCam();

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(TypeBuilder<cameraManger>& t);
};

}  // namespace railhop
