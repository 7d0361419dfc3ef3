/*
 * Chooses the level's view by writing priorities to virtual cameras and leaves picking and
 * blending the live one to CameraDirector. The view methods check the game state first and end in
 * setPriorities; the crash view goes through gotoWinCam and adds slow motion. An effects view
 * books a delayed gotoGameCam, which the loss, boarding and end-platform views cancel so that it
 * cannot take the picture away from them. lateUpdate only watches which camera went live and
 * traces the change.
 */
#include "presentation/camera_manger.h"

#include <string>

#include <nlohmann/json.hpp>

#include "flow/game_manager.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"
#include "train/speed_manager.h"

namespace railhop {

cameraManger* cameraManger::instance = nullptr;

namespace {
constexpr int kLeave = -1;

nlohmann::json cameraName(const VirtualCamera* camera) {
    return camera ? nlohmann::json(camera->gameObject().name()) : nlohmann::json(nullptr);
}
}  // namespace

void cameraManger::awake() { instance = this; }

void cameraManger::start() {
    if (auto* report = scene().findService<StateReport>()) {
        report->add(*this, "cameras", [this](nlohmann::ordered_json& s) {
            const auto* director = scene().findService<CameraDirector>();
            s["live"] = cameraName(director ? director->liveCamera() : nullptr);
            s["timeScale"] = scene().time().timeScale();
            nlohmann::ordered_json priorities = nlohmann::ordered_json::object();
            // Points at the references rather than the cameras, so an unset view still gets its
            // key, with null as its priority.
            const std::pair<const char*, const Ref<VirtualCamera>*> views[] = {
                {"gameCam", &gameCam},           {"LossCam", &LossCam}, {"boardingCam", &boardingCam},
                {"EndPlatformCam", &EndPlatformCam}, {"vfxCam", &vfxCam}};
            for (const auto& [name, ref] : views)
                priorities[name] = ref->get() ? nlohmann::ordered_json(ref->get()->priority()) : nullptr;
            s["priorities"] = priorities;
        });
    }
    gotoGameCam();
}

void cameraManger::lateUpdate() {
    const auto* director = scene().findService<CameraDirector>();
    if (!director) return;
    VirtualCamera* live = director->liveCamera();
    // tracedOnce_ tells "nothing traced yet" from "no live camera": the first update is recorded
    // even if there is none.
    if (tracedOnce_ && live == traced_.get()) return;
    const VirtualCamera* from = traced_.get();
    tracedOnce_ = true;
    traced_ = Ref<VirtualCamera>(live);
    if (scene().trace().enabled())
        scene().trace().record("camera", {{"live", cameraName(live)}, {"from", cameraName(from)}});
}

void cameraManger::onDestroy() {
    if (instance == this) instance = nullptr;
}

// A scene without a game manager counts as in game, so the views can still be switched there.
bool cameraManger::inGame() const {
    const gameManager* game = gameManager::instance;
    return !game || game->gameState == gameManager::gstate::Game;
}

// For the loss view (0, 1, 0, -1, -1) the first pass writes 0 to gameCam and boardingCam, the
// second writes 1 to LossCam; -1 matches neither pass, so the other two keep their values.
void cameraManger::setPriorities(int game, int loss, int boarding, int endPlatform, int vfx) {
    const std::pair<VirtualCamera*, int> writes[] = {{gameCam.get(), game},
                                                     {LossCam.get(), loss},
                                                     {boardingCam.get(), boarding},
                                                     {EndPlatformCam.get(), endPlatform},
                                                     {vfxCam.get(), vfx}};
    // Put-asides first, the wanted view last: among cameras left at 1 the last write is live.
    for (const auto& [camera, value] : writes)
        if (camera && value == 0) camera->setPriority(0);
    for (const auto& [camera, value] : writes)
        if (camera && value == 1) camera->setPriority(1);
}

void cameraManger::gotoGameCam() {
    if (!inGame()) return;
    // After an effects view vfxCam stays at 1 beside gameCam, and the chase view wins by being the
    // newer write.
    setPriorities(1, 0, 0, kLeave, kLeave);
}

void cameraManger::gotoLossCam() {
    // gotoWinCam tests the state again, but without this test the slow motion would start outside
    // the game too.
    if (!inGame()) return;
    gotoWinCam();  // the same view; the crash adds the slow motion
    scene().service<TweenSystem>().slowMotionRamp(scene().time(), kLossSlowMotionSeconds);
}

void cameraManger::gotoWinCam() {
    if (!inGame()) return;
    cancelInvoke();
    if (GameObject* rot = cameraRot.get()) rot->setActive(true);
    setPriorities(0, 1, 0, kLeave, kLeave);
}

void cameraManger::GotoBoardingCam() {
    if (!inGame()) return;
    // Tested before cancelInvoke, so an ignored request leaves a pending return to the chase view
    // alone.
    if (SpeedManager::instance && SpeedManager::instance->forVideo) return;
    cancelInvoke();
    setPriorities(0, 0, 1, kLeave, kLeave);
}

void cameraManger::GotoEndPlatformCam() {
    if (!inGame()) return;
    cancelInvoke();
    setPriorities(0, 0, 0, 1, kLeave);
}

void cameraManger::GotoVFXCam() {
    if (!inGame()) return;
    setPriorities(0, 0, kLeave, kLeave, 1);
    // Effects views begun at 0 s and 1 s book returns at 2 s and 3 s; the first return already
    // ends the second view after 1 s.
    invoke("gotoGameCam", kEffectsViewSeconds, [this] { gotoGameCam(); });
}

void cameraManger::addOffsetToGameCam() {
    // Earlier pull-backs reach their end first, so consecutive coaches add up exactly.
    scene().service<TweenSystem>().completeAll();
    pullBack(gameCam.get());
    pullBack(boardingCam.get());
}

void cameraManger::pullBack(VirtualCamera* camera) {
    if (!camera) return;
    Transform& t = camera->transform();
    // The target is counted from the present position. From z -10 two coaches must end at -18;
    // starting the second move halfway, at -12, would end at -16.
    scene().service<TweenSystem>().localMove(t, t.localPosition() - Vec3(0, 0, kPullBackPerCoach), kPullBackSeconds);
}

// Missing and null fields are both errors, and the loop goes on so that one run names each unset
// view.
void cameraManger::checkSceneEntry(const ComponentEntryCheck& check) {
    for (const char* view : {"gameCam", "LossCam", "boardingCam", "EndPlatformCam", "vfxCam"}) {
        const auto field = check.entry.find(view);
        if (field == check.entry.end() || field->is_null())
            check.error(std::string("field \"") + view + "\": the director needs all five views (a virtual camera each)");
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
