// The camera director: which view is live after each switch, the pending return of the
// effects view, the slow motion of a crash, the pull-back for added coaches; and the two
// small camera helpers, the billboard and the smoothed look-at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "platform/camera/camera.h"
#include "platform/core/state_report.h"
#include "platform/tween/tween.h"
#include "presentation/bil_board.h"
#include "presentation/camera_manger.h"
#include "presentation/train_camera.h"
#include "presentation_level.h"
#include "train/speed_manager.h"

namespace railhop {
namespace {

// Each helper looks its component up anew, so a test that loads the level twice doesn't hold on to
// one from the earlier load.
class CameraTest : public PresentationTest {
protected:
    cameraManger& cameras() { return component<cameraManger>("director"); }
    gameManager& game() { return component<gameManager>("game"); }
    double timeScale() { return scene().time().timeScale(); }
};

TEST_F(CameraTest, TheSceneStartsOnTheChaseViewAndEachSwitchMakesItsViewLive) {
    loadLevel();
    frames(1);
    EXPECT_EQ(liveCamera(), "Chase camera");
    struct Case {
        void (cameraManger::*op)();
        const char* live;
    };
    const Case cases[] = {
        {&cameraManger::GotoBoardingCam, "Boarding camera"}, {&cameraManger::gotoGameCam, "Chase camera"},
        {&cameraManger::GotoEndPlatformCam, "End camera"},   {&cameraManger::gotoGameCam, "Chase camera"},
        {&cameraManger::GotoVFXCam, "Effects camera"},       {&cameraManger::GotoBoardingCam, "Boarding camera"},
        {&cameraManger::gotoWinCam, "Loss camera"},
    };
    for (const Case& c : cases) {
        (cameras().*c.op)();
        frames(1);
        EXPECT_EQ(liveCamera(), c.live);
    }
    // The trace has every change of live camera, in order.
    std::vector<std::string> traced;
    // Eight entries for seven switches: the first is the chase view that the level starts on.
    for (const Json& line : traceLines("camera")) traced.push_back(line["live"]);
    EXPECT_EQ(traced, (std::vector<std::string>{"Chase camera", "Boarding camera", "Chase camera", "End camera",
                                                "Chase camera", "Effects camera", "Boarding camera", "Loss camera"}));
}

TEST_F(CameraTest, ChaseComesBackAfterTheEffectsViewEvenWithTheEndCameraStillRaised) {
    loadLevel();
    cameras().GotoEndPlatformCam();
    cameras().gotoGameCam();  // the end camera stays at 1; the chase camera was written last
    frames(1);
    EXPECT_EQ(liveCamera(), "Chase camera");
    cameras().GotoVFXCam();
    simulate(1.0);
    EXPECT_EQ(liveCamera(), "Effects camera");
    simulate(1.05);
    EXPECT_EQ(liveCamera(), "Chase camera");
}

// The second call doesn't restart the wait. The switches come at 0 and 1 s: at 1.95 s the effects
// view is still live, at 2.05 s the first return has come, and at 3.05 s, past the time a second
// return would take, the chase view is still there.
TEST_F(CameraTest, TwoEffectsViewsOneSecondApartReturnTwoSecondsAfterTheFirst) {
    loadLevel();
    cameras().GotoVFXCam();
    simulate(1.0);
    cameras().GotoVFXCam();
    simulate(0.95);
    EXPECT_EQ(liveCamera(), "Effects camera");
    simulate(0.1);
    EXPECT_EQ(liveCamera(), "Chase camera") << "the first view's return";
    simulate(1.0);
    EXPECT_EQ(liveCamera(), "Chase camera");
}

// The checks come 3.5 s after the effects switch, when the return would be long due, so not
// finding the chase view shows that it was cancelled. Reloading in the loop gives each op a level
// with no return pending.
TEST_F(CameraTest, BoardingAndTheEndPlatformCancelAPendingReturn) {
    for (auto op : {&cameraManger::GotoBoardingCam, &cameraManger::GotoEndPlatformCam}) {
        loadLevel();
        cameras().GotoVFXCam();
        simulate(0.5);
        (cameras().*op)();
        simulate(3.0);
        EXPECT_NE(liveCamera(), "Chase camera");
        EXPECT_NE(liveCamera(), "Effects camera");
    }
}

TEST_F(CameraTest, WhileRecordingForVideoTheBoardingViewIsNeverChosenNorCancelsTheReturn) {
    loadLevel();
    component<SpeedManager>("game").forVideo = true;
    cameras().GotoVFXCam();
    simulate(0.5);
    cameras().GotoBoardingCam();
    frames(1);
    EXPECT_EQ(liveCamera(), "Effects camera");
    // This passes the 2 s mark of the effects switch. Had the ignored boarding call still
    // cancelled the return, the effects view would stay live.
    simulate(1.6);
    EXPECT_EQ(liveCamera(), "Chase camera");
}

TEST_F(CameraTest, ACrashTakesTheLossViewInSlowMotionAndIgnoresLaterSwitches) {
    loadLevel();
    cameras().GotoVFXCam();
    simulate(0.5);
    game().LossCondition(gameManager::lossCause::wall, "Wall");
    // Read before another frame runs, so LossCondition itself has to drop the scale and turn
    // cameraRot on. The ramp then raises the scale from there.
    EXPECT_DOUBLE_EQ(timeScale(), 0.35);
    EXPECT_TRUE(object("cameraRot").activeSelf());
    frames(1);
    EXPECT_EQ(liveCamera(), "Loss camera");
    EXPECT_LT(timeScale(), 0.4);
    // The effects view's return, boarding, the end platform and the effects view are all ignored now.
    simulate(2.0);
    cameras().GotoBoardingCam();
    cameras().GotoVFXCam();
    cameras().GotoEndPlatformCam();
    simulate(3.0);
    EXPECT_EQ(liveCamera(), "Loss camera");
    EXPECT_DOUBLE_EQ(timeScale(), 1.0) << "the ramp is over";
}

TEST_F(CameraTest, FuelRunningOutTakesTheLossViewWithoutSlowMotion) {
    loadLevel();
    game().Fuel = 0.05f;
    press("HoldPad");
    simulate(0.5);
    frames(1);
    // Running dry takes the loss view while gameState is still Game and, unlike the crash into a
    // wall, leaves the scale at 1.
    EXPECT_EQ(game().gameState, gameManager::gstate::Game);
    EXPECT_EQ(liveCamera(), "Loss camera");
    EXPECT_TRUE(object("cameraRot").activeSelf());
    EXPECT_DOUBLE_EQ(timeScale(), 1.0);
}

TEST_F(CameraTest, TheSlowMotionRampKeepsEasingBackAcrossASceneLoad) {
    loadLevel();
    game().LossCondition(gameManager::lossCause::wall, "Wall");
    simulate(0.2);
    const double before = timeScale();
    EXPECT_LT(before, 0.6);
    load(R"({"objects": [{"id": "empty"}]})");
    frames(1);
    // The ramp outlives the level it began in. Had it ended with the level's objects, the scale
    // would be stuck at its low value; a reset on loading would give 1.0 at once.
    EXPECT_GT(timeScale(), before);
    EXPECT_LT(timeScale(), 1.0);
    simulate(3.0);
    EXPECT_DOUBLE_EQ(timeScale(), 1.0);
}

TEST_F(CameraTest, ThreeCoachesAtStartLeaveTheChaseAndBoardingCameras12Back) {
    // Stored before the level loads, because the coaches are added at its start. Each one moves
    // the cameras back by 4, so 4 - 1 = 3 coaches give 12: the chase camera goes from -16 to -28
    // and the boarding camera from -8 to -20.
    store().setInt("_coach", 4);  // the first coach is the scene's own: three are added
    loadLevel();
    const float chaseZ = -16.0f, boardingZ = -8.0f;  // their places in the scene
    simulate(1.0);
    EXPECT_FLOAT_EQ(object("chaseCam").transform().localPosition().z, chaseZ - 12.0f);
    EXPECT_FLOAT_EQ(object("boardingCam").transform().localPosition().z, boardingZ - 12.0f);
    EXPECT_FLOAT_EQ(object("chaseCam").transform().localPosition().y, 12.0f) << "only z moves";
}

TEST_F(CameraTest, APullBackFinishesEveryRunningTweenFirst) {
    loadLevel();
    Transform& word = object("wordAnchor").transform();
    scene().service<TweenSystem>().moveX(word, 900.0f, 5.0);
    cameras().addOffsetToGameCam();
    EXPECT_FLOAT_EQ(word.position().x, 900.0f) << "another tween jumped to its end";
    // A pull-back counts from where the camera stands, so a running one has to be completed first.
    // The first reaches -20 at once and the second aims at -24; if the first were dropped at its
    // start, the second would end at -20.
    cameras().addOffsetToGameCam();  // at once: the first pull-back completes, the second adds 4 more
    simulate(0.6);
    EXPECT_FLOAT_EQ(object("chaseCam").transform().localPosition().z, -16.0f - 8.0f);
}

TEST_F(CameraTest, ThePullBackRunsOutsideTheGameStateToo) {
    loadLevel();
    game().gameState = gameManager::gstate::UI;
    cameras().addOffsetToGameCam();
    cameras().gotoGameCam();
    // Outside the Game state this switch is ignored: 0.6 s is too short for the effects view to
    // have returned, so finding the chase view means that it was not left. The pull-back still
    // takes z from -16 to -20.
    cameras().GotoVFXCam();
    simulate(0.6);
    EXPECT_FLOAT_EQ(object("chaseCam").transform().localPosition().z, -20.0f);
    EXPECT_EQ(liveCamera(), "Chase camera");
}

TEST_F(CameraTest, TheStateSnapshotHasTheLiveCameraAndTheTimeScale) {
    loadLevel();
    cameras().GotoVFXCam();
    frames(1);
    nlohmann::ordered_json state;
    service<StateReport>().write(state);
    EXPECT_EQ(state["cameras"]["live"], "Effects camera");
    EXPECT_EQ(state["cameras"]["timeScale"], 1.0);
    EXPECT_EQ(state["cameras"]["priorities"]["vfxCam"], 1);
    EXPECT_EQ(state["cameras"]["priorities"]["gameCam"], 0);
}

// ---- The billboard and the look-at

class CameraHelpersTest : public PresentationTest {};

TEST_F(CameraHelpersTest, ABillboardFacesTheCameraOfTheFrameItIsDrawnIn) {
    loadLevel([](Json& level) {
        level["objects"].push_back(Json::parse(
            R"({"id": "sign", "name": "Sign", "position": [4, 1, 30], "components": [{"type": "bilBoard"}]})"));
    });
    frames(1);
    const Transform& sign = object("sign").transform();
    const Camera* main = findMainCamera(scene());
    ASSERT_NE(main, nullptr);
    // Reads the camera's position on each call, so it can be asked again after the cut. A dot
    // product above 0.99999 means less than about 0.26 degrees off.
    auto facesCamera = [&] {
        const Vec3 toCamera = glm::normalize(main->transform().position() - sign.position());
        return glm::dot(sign.forward(), toCamera) > 0.99999f;
    };
    EXPECT_TRUE(facesCamera());
    component<cameraManger>("director").gotoWinCam();  // a cut to a camera far to the side
    // With a blend of 0 s the camera reaches its new place within one frame. The sign has to turn
    // after the camera has moved; turned before, it would face the old place.
    service<CameraDirector>().setBlend({0.0, Ease::Linear});
    frames(1);
    EXPECT_TRUE(facesCamera()) << "the frame of the switch already faces the new camera";
}

TEST_F(CameraHelpersTest, WithoutAMainCameraABillboardStaysAsItIs) {
    load(R"({"objects": [{"id": "sign", "rotation": [0, 30, 0], "components": [{"type": "bilBoard"}]}]})");
    frames(2);
    EXPECT_NEAR(glm::dot(object("sign").transform().rotation(), quatFromEuler({0, 30, 0})), 1.0f, 1e-6f);
}

TEST_F(CameraHelpersTest, TheLookAtTurnsTowardsTheOffsetAimPointBySpeedTimesFrameTime) {
    load(R"({"objects": [
      {"id": "target", "position": [0, 0, 10], "rotation": [0, 90, 0]},
      {"id": "cam", "components": [{"type": "TrainCamera", "target": "@target", "offset": [0, 0, 5], "speed": 6}]}
    ]})");
    // The aim point is 5 along the target's forward (+x after its turn): (5, 0, 10).
    const Quat wanted = lookRotation(Vec3(5, 0, 10));
    const Transform& cam = object("cam").transform();
    frames(1);
    // One frame turns the camera by speed x frame time = 6 / 60, a tenth of the way from no
    // rotation to the wanted one.
    const Quat afterOne = slerpClamped(Quat(1, 0, 0, 0), wanted, 6.0f / 60.0f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(cam.rotation(), afterOne)), 1.0f, 1e-5f);
    // Each frame leaves about nine tenths of the angle, so after 180 frames less than a millionth
    // of it remains.
    simulate(3.0);
    EXPECT_NEAR(std::abs(glm::dot(cam.rotation(), wanted)), 1.0f, 1e-5f) << "it settles on the aim point";
}

}  // namespace
}  // namespace railhop
