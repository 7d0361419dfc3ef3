#pragma once
// cameraManger: the camera director of a level scene. It picks one of five virtual cameras
// only by writing their priorities (1 for the wanted view, 0 for the views put aside); the
// engine's director makes the highest-priority camera live and blends to it.
//
//   view          camera           chosen by
//   chase         gameCam          scene start, 2 s after an effects view, boarding's end, restart
//   boarding      boardingCam      a platform's boarding (never while SpeedManager::forVideo)
//   end platform  EndPlatformCam   the unloading at the final station
//   loss          LossCam          a crash (with slow motion), the loss panel (without)
//   effects       vfxCam           bursts, hits, shield and fuel pick-ups; back to chase in 2 s
//
// Every switch does nothing unless gameManager's state is Game; addOffsetToGameCam always runs.
// Trace kind "camera" {"live": name} when the live camera changes; state section "cameras".
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class VirtualCamera;

class cameraManger : public Component {
public:
    /// The level scene's camera director, set at creation; null outside a level scene.
    static cameraManger* instance;

    /// Seconds from an effects view to the return to the chase view.
    static constexpr double kEffectsViewSeconds = 2.0;
    /// Seconds of game time the crash's slow motion takes to ease back to full speed.
    static constexpr double kLossSlowMotionSeconds = 1.5;
    /// World units each added coach moves the chase and boarding cameras back (local -z).
    static constexpr float kPullBackPerCoach = 4.0f;
    /// Seconds of the pull-back tween.
    static constexpr double kPullBackSeconds = 0.5;

    Ref<VirtualCamera> gameCam;         ///< chase view while driving
    Ref<VirtualCamera> LossCam;         ///< loss view
    Ref<VirtualCamera> boardingCam;     ///< a platform during boarding
    Ref<VirtualCamera> EndPlatformCam;  ///< the final station during unloading
    Ref<VirtualCamera> vfxCam;          ///< effects view
    /// Switched on with the loss view (what it carries is scene data); never switched off here.
    Ref<GameObject> cameraRot;

    /// The chase view.
    void gotoGameCam();
    /// The loss view after a crash: cancels a pending return, switches cameraRot on, then
    /// the slow-motion ramp over 1.5 s.
    void gotoLossCam();
    /// The loss view of the loss panel: as gotoLossCam without the slow motion.
    void gotoWinCam();
    /// The boarding view; cancels a pending return. Ignored while forVideo is set.
    void GotoBoardingCam();
    /// The end-platform view; cancels a pending return.
    void GotoEndPlatformCam();
    /// The effects view, with its own return to the chase view (delayed call "gotoGameCam",
    /// 2 s); earlier returns stay pending.
    void GotoVFXCam();
    /// One coach more: completes every running tween, then tweens the chase and boarding
    /// cameras 4 units back along their parents' z in 0.5 s.
    void addOffsetToGameCam();

    void awake() override;
    void start() override;
    /// Notes a change of the live camera in the trace (the engine picks it before late updates).
    void lateUpdate() override;
    void onDestroy() override;
    static void describe(TypeBuilder<cameraManger>& t);
    /// Scene rule for validate: all five views are set.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    /// True when the game manager says the run is on (state Game).
    bool inGame() const;
    /// Writes each camera's priority: 1, 0, or -1 to leave it alone. The wanted camera
    /// (the one given 1) is written last so it is the most recent write.
    void setPriorities(int game, int loss, int boarding, int endPlatform, int vfx);
    void pullBack(VirtualCamera* camera);

    Ref<VirtualCamera> traced_;  // the live camera last written to the trace
    bool tracedOnce_ = false;
};

}  // namespace railhop
