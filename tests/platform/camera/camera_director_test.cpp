// The director's rules: which virtual camera is live, and how the main camera moves to it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/camera_types.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

// Steps a real Scene with a CameraDirector in it and checks which virtual camera becomes live and
// where the main camera ends up. The fixture adds the director as a service and creates one main
// camera. Tests then add virtual cameras, run the pending starts, change priorities, flags or
// blends between steps, and read the result after the next step. BlendTest builds on that with two
// cameras and a one-second blend, and has already run the frame of the first cut. The last groups
// check the settings parser and the registered fields and ops without stepping the scene.
constexpr double kFrame = 1.0 / 60.0;

ComponentTypes cameraTypes() {
    ComponentTypes types;
    registerCameraTypes(types);
    return types;
}

class DirectorTest : public testing::Test {
protected:
    DirectorTest() : types(cameraTypes()), scene(types) {
        director = &scene.addService(std::make_unique<CameraDirector>());
        main = &scene.createObject("Main Camera").addComponent<Camera>();
    }

    // Writes the priority even when it equals the default, so cameras of equal priority rank by
    // the order of these calls. The position is local, which matters only when a parent is given.
    VirtualCamera& addCamera(const char* name, Vec3 position, int priority, GameObject* parent = nullptr) {
        GameObject& object = scene.createObject(name, parent);
        object.transform().setLocalPosition(position);
        auto& camera = object.addComponent<VirtualCamera>();
        camera.setPriority(priority);
        return camera;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) scene.step(kFrame);
    }

    // Steps before reading, because liveCamera() reports the director's last decision and not the
    // effect of writes made since then.
    VirtualCamera* liveAfterFrame() {
        scene.step(kFrame);
        return director->liveCamera();
    }

    Vec3 mainPosition() const { return main->transform().position(); }

    // Must stay declared above `scene`, which is built from it: members are initialised in
    // declaration order and destroyed in reverse, so the registry outlives the scene.
    ComponentTypes types;
    Scene scene;
    // Both pointers are borrowed from objects made through `scene`, so they must not be used once
    // it is gone or their object has been destroyed.
    CameraDirector* director = nullptr;
    Camera* main = nullptr;
};

// ---- Which camera is live

TEST_F(DirectorTest, TiesGoToTheLastPriorityWriteEvenOfTheSameValue) {
    auto& a = addCamera("a", {0, 0, 0}, 1);
    auto& b = addCamera("b", {5, 0, 0}, 1);
    scene.runPendingStarts();
    // Both have priority 1, and b wins because addCamera() wrote its priority last.
    EXPECT_EQ(liveAfterFrame(), &b);

    a.setPriority(1);  // same value: still a write
    EXPECT_EQ(liveAfterFrame(), &a);
    b.setPriority(1);
    EXPECT_EQ(liveAfterFrame(), &b);
    a.setPriority(1);
    EXPECT_EQ(liveAfterFrame(), &a);
}

TEST_F(DirectorTest, HighestPriorityWinsWhateverTheWriteOrder) {
    auto& a = addCamera("a", {0, 0, 0}, 2);
    auto& b = addCamera("b", {5, 0, 0}, 1);
    scene.runPendingStarts();
    EXPECT_EQ(liveAfterFrame(), &a);

    b.setPriority(1);  // a later write, but lower
    EXPECT_EQ(liveAfterFrame(), &a);
    b.setPriority(3);  // raised above: switches
    EXPECT_EQ(liveAfterFrame(), &b);
    // Lowering the loser must not disturb the winner: this is the newest write, but 0 is still
    // below b's 3.
    a.setPriority(0);
    EXPECT_EQ(liveAfterFrame(), &b);
}

TEST_F(DirectorTest, CamerasCreatedWithoutWritesTieByCreationOrder) {
    GameObject& first = scene.createObject("first");
    auto& a = first.addComponent<VirtualCamera>();
    GameObject& second = scene.createObject("second");
    auto& b = second.addComponent<VirtualCamera>();
    scene.runPendingStarts();
    EXPECT_EQ(liveAfterFrame(), &b);
    // Neither camera has had a priority write until now. Writing 0 makes a live, so an untouched
    // camera must not rank above 0.
    a.setPriority(0);
    EXPECT_EQ(liveAfterFrame(), &a);
}

TEST_F(DirectorTest, DisabledCameraIsNeverLive) {
    auto& high = addCamera("high", {0, 0, 0}, 5);
    auto& low = addCamera("low", {5, 0, 0}, 0);
    high.setEnabled(false);
    scene.runPendingStarts();
    EXPECT_EQ(liveAfterFrame(), &low);

    high.setPriority(9);  // a write to a disabled camera changes nothing
    EXPECT_EQ(liveAfterFrame(), &low);
    // The 9 written while disabled was kept, or at least the earlier 5; either beats low's 0 as
    // soon as the camera counts again.
    high.setEnabled(true);
    EXPECT_EQ(liveAfterFrame(), &high);
    high.setEnabled(false);
    EXPECT_EQ(liveAfterFrame(), &low);
}

TEST_F(DirectorTest, CameraOnAnInactiveObjectIsNeverLive) {
    GameObject& rig = scene.createObject("rig");
    auto& child = addCamera("child", {0, 0, 0}, 5, &rig);
    auto& own = addCamera("own", {1, 0, 0}, 4);
    auto& fallback = addCamera("fallback", {2, 0, 0}, 0);
    scene.runPendingStarts();
    EXPECT_EQ(liveAfterFrame(), &child);

    rig.setActive(false);  // the parent's flag hides the child camera
    EXPECT_EQ(liveAfterFrame(), &own);
    // Here the camera's own object is switched off, where the step before switched off only its
    // parent. Both must take the camera out of the choice.
    own.gameObject().setActive(false);
    EXPECT_EQ(liveAfterFrame(), &fallback);
    // Nothing is written to the child here, so it wins again on the priority 5 it had before it
    // was hidden.
    rig.setActive(true);
    EXPECT_EQ(liveAfterFrame(), &child);
}

TEST_F(DirectorTest, DestroyedLiveCameraHandsOverToTheNextOne) {
    auto& a = addCamera("a", {0, 0, 0}, 1);
    auto& b = addCamera("b", {5, 0, 0}, 2);
    scene.runPendingStarts();
    EXPECT_EQ(liveAfterFrame(), &b);
    scene.destroy(b.gameObject());
    EXPECT_EQ(liveAfterFrame(), &a);
    // The destroyed camera has to leave the director's list, not merely be passed over, or the
    // director would hold a dangling entry.
    EXPECT_EQ(director->cameraCount(), 1u);
}

TEST_F(DirectorTest, WithoutALiveCameraTheMainCameraStaysWhereItIs) {
    auto& a = addCamera("a", {3, 0, 0}, 1);
    scene.runPendingStarts();
    frames(1);
    EXPECT_EQ(mainPosition(), Vec3(3, 0, 0));
    a.setEnabled(false);
    // Moves the disabled camera far off, so a director that still followed it would drag the main
    // camera to x = 50 and fail the last check.
    a.transform().setPosition({50, 0, 0});
    EXPECT_EQ(liveAfterFrame(), nullptr);
    EXPECT_FALSE(director->isBlending());
    EXPECT_EQ(mainPosition(), Vec3(3, 0, 0));
}

TEST_F(DirectorTest, WantedCameraSeesWritesBeforeTheDirectorRuns) {
    auto& a = addCamera("a", {0, 0, 0}, 1);
    auto& b = addCamera("b", {5, 0, 0}, 0);
    scene.runPendingStarts();
    frames(1);
    b.setPriority(1);
    // No frame has run since b's write, so the live camera is still a, while wantedCamera()
    // already takes the new tie into account and answers b.
    EXPECT_EQ(director->liveCamera(), &a);
    EXPECT_EQ(director->wantedCamera(), &b);
}

TEST_F(DirectorTest, ListenerHearsEveryChangeOfLiveCamera) {
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> changes;
    director->setLiveChangedListener([&](VirtualCamera* from, VirtualCamera* to) { changes.emplace_back(from, to); });
    auto& a = addCamera("a", {0, 0, 0}, 1);
    auto& b = addCamera("b", {5, 0, 0}, 0);
    scene.runPendingStarts();
    // The second frame changes nothing and must not report a again. Only the step from no camera
    // to a counts.
    frames(2);
    b.setPriority(1);
    frames(2);
    b.setPriority(1);  // already live: no change
    frames(1);
    ASSERT_EQ(changes.size(), 2u);
    // The cast gives this pair the same type as the recorded ones; a bare nullptr would make its
    // first member a std::nullptr_t.
    EXPECT_EQ(changes[0], std::make_pair(static_cast<VirtualCamera*>(nullptr), &a));
    EXPECT_EQ(changes[1], std::make_pair(&a, &b));
}

TEST(LateDirector, PicksUpCamerasThatExistedBeforeIt) {
    ComponentTypes types = cameraTypes();
    Scene scene(types);
    auto& main = scene.createObject("Main Camera").addComponent<Camera>();
    GameObject& first = scene.createObject("first");
    first.transform().setPosition({1, 0, 0});
    first.addComponent<VirtualCamera>();
    GameObject& second = scene.createObject("second");
    second.transform().setPosition({2, 0, 0});
    auto& b = second.addComponent<VirtualCamera>();
    // Added only after both virtual cameras and the main camera exist, so the director has to find
    // them itself instead of hearing of them as they are created.
    auto& director = scene.addService(std::make_unique<CameraDirector>());
    scene.runPendingStarts();
    scene.step(kFrame);
    EXPECT_EQ(director.cameraCount(), 2u);
    EXPECT_EQ(director.liveCamera(), &b);  // creation order breaks the tie
    EXPECT_EQ(director.mainCamera(), &main);
    EXPECT_EQ(main.transform().position(), Vec3(2, 0, 0));
    director.onSceneLoaded(scene, Json());  // adopting again registers nobody twice
    EXPECT_EQ(director.cameraCount(), 2u);
}

// ---- Within the frame: late updates see this frame's camera

// Notes where the main camera stands when its late update runs.
struct MainCameraProbe : Component {
    // Has to be set before the first step, since lateUpdate() dereferences it without a check.
    Camera* main = nullptr;
    Vec3 seen{0, 0, 0};
    void lateUpdate() override { seen = main->transform().position(); }
};

// Turns its object a quarter further about y in every late update.
struct LateTurner : Component {
    void lateUpdate() override { transform().setRotation(transform().rotation() * quatFromEuler({0, 90, 0})); }
};

TEST_F(DirectorTest, LateUpdatesSeeThePoseTheFrameIsDrawnFrom) {
    auto& a = addCamera("a", {0, 0, 0}, 1);
    auto& b = addCamera("b", {7, 0, 0}, 0);
    auto& probe = scene.createObject("probe").addComponent<MainCameraProbe>();
    probe.main = main;
    scene.runPendingStarts();
    frames(1);
    EXPECT_EQ(probe.seen, Vec3(0, 0, 0));
    b.setPriority(2);  // a cut (no blend set): the switch shows in this very frame
    // Zero time is what makes the switch visible at once. With a longer blend the frame of the
    // change would still show the old pose, x = 0.
    director->setBlend({0.0, Ease::Linear});
    frames(1);
    EXPECT_EQ(probe.seen, Vec3(7, 0, 0));
    b.transform().setPosition({9, 0, 0});  // the live view moved before the late updates
    frames(1);
    EXPECT_EQ(probe.seen, Vec3(9, 0, 0));
    (void)a;
}

TEST_F(DirectorTest, AViewTurnedInALateUpdateIsDrawnTurned) {
    auto& a = addCamera("a", {0, 0, 0}, 1);
    a.gameObject().addComponent<LateTurner>();
    scene.runPendingStarts();
    frames(1);
    const Vec3 forward = main->transform().forward();
    EXPECT_NEAR(forward.x, a.transform().forward().x, 1e-5f);
    EXPECT_NEAR(forward.z, a.transform().forward().z, 1e-5f);
    // One quarter turn takes +z onto the x axis, so |x| is 1. A main camera posed only before the
    // late updates would still face +z, with x = 0. Together with the test above, the pose has to
    // be right both before the late updates and after them.
    EXPECT_NEAR(std::abs(forward.x), 1.0f, 1e-5f);  // turned once, not still facing +z
}

// ---- Blends

class BlendTest : public DirectorTest {
protected:
    BlendTest() {
        // Set before the first frame, so the cut in that frame shows that the first live camera
        // ignores the blend time.
        director->setBlend({1.0, Ease::InOutSine});
        from = &addCamera("from", {0, 0, 0}, 1);
        to = &addCamera("to", {10, 0, 0}, 0);
        // The two views differ in rotation as well as position, so blends have to turn the main
        // camera as well as move it.
        to->transform().setRotation(quatFromEuler({0, 90, 0}));
        scene.runPendingStarts();
        frames(1);  // the first live camera is a cut
    }
    /// Makes `to` live and runs the frame in which the director sees it.
    void switchToTarget() {
        // Priority 2 beats the 1 of `from`, so the switch does not rest on the tie rule.
        to->setPriority(2);
        frames(1);
    }
    VirtualCamera* from = nullptr;
    VirtualCamera* to = nullptr;
};

TEST_F(BlendTest, FirstLiveCameraIsACut) {
    EXPECT_EQ(director->liveCamera(), from);
    EXPECT_FALSE(director->isBlending());
    EXPECT_EQ(mainPosition(), Vec3(0, 0, 0));
}

TEST_F(BlendTest, BlendIsHalfwayByTheEaseInTheMiddleAndExactAtTheEnd) {
    switchToTarget();
    EXPECT_TRUE(director->isBlending());
    EXPECT_EQ(mainPosition(), Vec3(0, 0, 0));  // the frame of the change shows the start pose

    // The frame of the change counts as time 0, so 30 more frames make 0.5 s of the 1 s blend. The
    // ease is symmetric, so that is x = 5 and a turn of 45 degrees.
    frames(30);
    const float half = evaluateEase(Ease::InOutSine, 0.5f);
    EXPECT_NEAR(mainPosition().x, 10.0f * half, 1e-4f);
    EXPECT_NEAR(director->blendProgress(), half, 1e-5f);
    EXPECT_NEAR(angleBetween(main->transform().rotation(), quatFromEuler({0, 90 * half, 0})), 0.0f, 0.05f);

    // 30 + 29 = 59 frames is 0.983 s, just short of the end; the 60th frame completes the blend.
    frames(29);
    EXPECT_TRUE(director->isBlending());
    EXPECT_LT(mainPosition().x, 10.0f);
    frames(1);
    EXPECT_FALSE(director->isBlending());
    // Compared exactly: once the blend is over the main camera must stand on the target's own
    // pose, with no rounding left from the interpolation.
    EXPECT_EQ(mainPosition(), to->transform().position());
    EXPECT_EQ(main->transform().rotation(), to->transform().rotation());
}

TEST_F(BlendTest, SlowMotionStretchesTheBlendInRealFrames) {
    scene.time().setTimeScale(0.35);
    switchToTarget();
    frames(60);
    EXPECT_TRUE(director->isBlending());
    // Blend time is scaled game time: 60 frames of 0.35 × 1/60 s add up to 0.35 s, though a full
    // second of frames has passed.
    EXPECT_NEAR(director->blendElapsed(), 60 * 0.35 / 60, 1e-9);
    // 1 s of game time at 0.35 × 1/60 per frame ends in frame 172 (171 frames give 0.9975 s).
    frames(111);
    EXPECT_TRUE(director->isBlending());
    frames(1);
    EXPECT_FALSE(director->isBlending());
    EXPECT_EQ(mainPosition(), Vec3(10, 0, 0));
}

TEST_F(BlendTest, BlendFollowsAMovingTargetAndKeepsFollowingAfterwards) {
    GameObject& train = scene.createObject("train");
    to->transform().setParent(&train.transform(), true);
    switchToTarget();
    for (int i = 0; i < 60; ++i) {
        // The train moves in step with the blend, one unit in each of its 60 frames. A blend aimed
        // at the pose the target had at the start would end at z = 0 and not at 60.
        train.transform().translate({0, 0, 1});
        frames(1);
    }
    EXPECT_FALSE(director->isBlending());
    EXPECT_EQ(mainPosition(), Vec3(10, 0, 60));

    train.transform().translate({0, 0, 1});
    frames(1);
    EXPECT_EQ(mainPosition(), Vec3(10, 0, 61));
}

TEST_F(BlendTest, SwitchDuringABlendStartsFromTheBlendedPose) {
    auto& third = addCamera("third", {0, 20, 0}, 0);
    // The fixture has already run its starts, so the camera added here needs its own. At priority
    // 0 it stays out of the first switch.
    scene.runPendingStarts();
    switchToTarget();
    frames(30);
    const Vec3 midway = mainPosition();
    third.setPriority(3);
    frames(1);
    EXPECT_EQ(director->liveCamera(), &third);
    // The new blend begins where the main camera really was, halfway to `to`. Starting from the
    // pose of `to` would make the picture jump to x = 10.
    EXPECT_EQ(mainPosition(), midway);
    EXPECT_DOUBLE_EQ(director->blendElapsed(), 0.0);
    frames(60);
    EXPECT_EQ(mainPosition(), Vec3(0, 20, 0));
}

TEST_F(BlendTest, ZeroBlendTimeCuts) {
    director->setBlend({0.0, Ease::Linear});
    switchToTarget();
    EXPECT_FALSE(director->isBlending());
    EXPECT_EQ(mainPosition(), Vec3(10, 0, 0));
}

TEST_F(BlendTest, LensBlendsToTheCamerasFieldOfViewOrStaysWhenItHasNone) {
    main->fieldOfView = 60.0f;
    to->fieldOfView = 40.0f;
    director->setBlend({1.0, Ease::Linear});
    switchToTarget();
    frames(30);
    // Linear and halfway: 60 + (40 - 60) × 0.5 = 50 degrees.
    EXPECT_NEAR(main->fieldOfView, 50.0f, 0.01f);
    frames(30);
    EXPECT_EQ(main->fieldOfView, 40.0f);

    from->setPriority(5);  // no lens of its own: the main camera keeps 40
    // One frame for the change and 60 for the one-second blend.
    frames(61);
    EXPECT_EQ(main->fieldOfView, 40.0f);
    EXPECT_EQ(mainPosition(), Vec3(0, 0, 0));
}

TEST_F(BlendTest, SceneLoadTakesItsBlendAndStartsWithACut) {
    director->onSceneLoaded(scene, Json{{"camera", {{"blendTime", 0.5}, {"blendEase", "Linear"}}}});
    EXPECT_DOUBLE_EQ(director->blend().time, 0.5);
    EXPECT_EQ(director->blend().ease, Ease::Linear);
    // The load forgets the live camera that the fixture had set, so this switch cuts although a
    // blend of 0.5 s is now in force.
    switchToTarget();  // first live camera after the load
    EXPECT_FALSE(director->isBlending());
    EXPECT_EQ(mainPosition(), Vec3(10, 0, 0));

    from->setPriority(5);
    // The first of the 16 frames still shows x = 10. The other 15 are 0.25 s of the 0.5 s blend,
    // so the linear way from 10 to 0 stands at 5.
    frames(16);
    EXPECT_NEAR(mainPosition().x, 5.0f, 1e-4f);  // linear, 15 of 30 frames
}

// ---- Settings

TEST(CameraBlendSettings, ReadsTheCameraEntryOrGivesDefaults) {
    struct Case {
        const char* settings;
        double time;
        Ease ease;
    };
    // Time and ease fall back separately: a missing key gives 2 s or InOutSine without touching
    // the other. An explicit 0.0 is kept and not mistaken for a missing value.
    const Case cases[] = {
        {"null", 2.0, Ease::InOutSine},
        {"{}", 2.0, Ease::InOutSine},
        {R"({"camera": {}})", 2.0, Ease::InOutSine},
        {R"({"camera": {"blendTime": 1}})", 1.0, Ease::InOutSine},
        {R"({"camera": {"blendTime": 0.0, "blendEase": "OutBack"}})", 0.0, Ease::OutBack},
        {R"({"camera": {"blendEase": "Linear"}})", 2.0, Ease::Linear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const CameraBlend blend = CameraBlend::fromSettings(Json::parse(c.settings));
        EXPECT_DOUBLE_EQ(blend.time, c.time);
        EXPECT_EQ(blend.ease, c.ease);
    }
}

TEST(CameraBlendSettings, RejectsBadValuesNamingTheKey) {
    struct Case {
        const char* settings;
        const char* key;
    };
    const Case cases[] = {
        {R"({"camera": 3})", "settings.camera"},
        {R"({"camera": {"blendTime": -1}})", "settings.camera.blendTime"},
        {R"({"camera": {"blendTime": "slow"}})", "settings.camera.blendTime"},
        {R"({"camera": {"blendEase": "Wobbly"}})", "settings.camera.blendEase"},
        {R"({"camera": {"blendEase": 2}})", "settings.camera.blendEase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Caught by hand because the message is checked too: it has to contain the full path of
        // the bad key. An exception of another type escapes the handler and fails the test.
        try {
            CameraBlend::fromSettings(Json::parse(c.settings));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
}

// ---- Scene fields

class NoReferences final : public FieldReader {
public:
    // Reading a plain number such as `priority` needs no scene objects, so null answers are enough
    // here.
    GameObject* object(std::string_view) const override { return nullptr; }
    GameObject* templateRoot(std::string_view) const override { return nullptr; }
};

TEST(CameraTypes, SceneFieldsAndTheBindablePriorityWriteReachTheComponents) {
    ComponentTypes types = cameraTypes();
    Scene scene(types);
    scene.addService(std::make_unique<CameraDirector>());
    auto& camera = scene.createObject("view").addComponent<VirtualCamera>();
    const ComponentType* type = types.find("VirtualCamera");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->field("priority"), nullptr);
    type->field("priority")->read(type->self(camera), Json(3), NoReferences());
    EXPECT_EQ(camera.priority(), 3);

    const std::uint64_t before = camera.writeStamp();
    ASSERT_NE(type->op("setPriority"), nullptr);
    type->op("setPriority")->call(type->self(camera), ArgValue(7));
    EXPECT_EQ(camera.priority(), 7);
    // The op must count as a priority write and not just store the 7, because the latest write
    // decides ties between cameras.
    EXPECT_GT(camera.writeStamp(), before);

    const ComponentType* main = types.find("Camera");
    ASSERT_NE(main, nullptr);
    for (const char* field : {"fieldOfView", "nearClip", "farClip"}) EXPECT_NE(main->field(field), nullptr) << field;
}

}  // namespace
}  // namespace railhop
