// The main camera's projections: world to screen, screen to ray, and the renderer's matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/camera_types.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

// Scene is constructed from this registry, so the camera types are added to it first.
ComponentTypes cameraTypes() {
    ComponentTypes types;
    registerCameraTypes(types);
    return types;
}

// Gives each test a fresh scene with one camera that is never given a screen size or pose here, so
// tests start at the origin looking along +Z with 1080 by 1920 pixels. The member order matters:
// scene is built from types, so types has to be declared before it and is destroyed after it.
class ProjectionTest : public testing::Test {
protected:
    ProjectionTest() : types(cameraTypes()), scene(types) {
        // The pointer leads into the scene's own component, so it is of use only while scene lives
        // and the camera has not been destroyed.
        camera = &scene.createObject("Main Camera").addComponent<Camera>();
        // The angle is the full vertical one: the expected values below use half of it, 30
        // degrees, from the view axis to the top edge.
        camera->fieldOfView = 60.0f;
    }
    ComponentTypes types;
    Scene scene;
    Camera* camera = nullptr;
};

// One absolute tolerance covers all three parts, so for screen points it means pixels in x and y
// but world units in z.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(ProjectionTest, KnownPointsOfACameraAtTheOriginLookingForward) {
    // tan(30 degrees) is about 0.577, so at depth 10 the top edge lies about 5.77 units above the
    // axis.
    const float halfHeight = std::tan(glm::radians(30.0f));  // at depth 1
    // Width follows from height by the aspect ratio: 0.577 * 1080 / 1920 is about 0.325, or 3.25
    // units at depth 10.
    const float halfWidth = halfHeight * 1080.0f / 1920.0f;
    struct Case {
        const char* what;
        Vec3 world;
        Vec3 screen;
    };
    // Screen points count pixels from the bottom left with y going up, and z is the distance along
    // the view axis, not a 0 to 1 depth. Half way to the bottom is therefore 960 - 480 = 480.
    const Case cases[] = {
        {"centre", {0, 0, 10}, {540, 960, 10}},
        {"right edge", {10 * halfWidth, 0, 10}, {1080, 960, 10}},
        {"left edge", {-10 * halfWidth, 0, 10}, {0, 960, 10}},
        {"top edge", {0, 10 * halfHeight, 10}, {540, 1920, 10}},
        {"half way to the bottom", {0, -5 * halfHeight, 10}, {540, 480, 10}},
        {"behind", {0, 0, -5}, {540, 960, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(camera->worldToScreenPoint(c.world), c.screen, 0.01f);
    }
}

TEST_F(ProjectionTest, PointBehindTheCameraHasNegativeDepthAndMirroredPosition) {
    // Dividing by a negative depth flips the sign of the offset. Here 2 / (-5 * 0.325) is about
    // -1.23 half widths, which puts x near 540 - 665 = -125, left of the centre although the point
    // is to the right.
    const Vec3 behindRight = camera->worldToScreenPoint({2, 0, -5});
    EXPECT_LT(behindRight.z, 0.0f);
    EXPECT_LT(behindRight.x, 540.0f);
}

TEST_F(ProjectionTest, TurnedCameraKeepsTheLeftHandedAxes) {
    // Looking along +X, the camera's right is -Z and its up stays +Y.
    camera->transform().setPositionAndRotation({5, 0, 0}, lookRotation({1, 0, 0}));
    // From x = 5 to x = 15 along the view direction gives the depth of 10.
    expectNear(camera->worldToScreenPoint({15, 0, 0}), {540, 960, 10}, 0.01f);
    EXPECT_GT(camera->worldToScreenPoint({15, 0, -1}).x, 540.0f);
    EXPECT_GT(camera->worldToScreenPoint({15, 1, 0}).y, 960.0f);
}

TEST_F(ProjectionTest, ScreenSizeScalesPixelsButNotDepth) {
    camera->setScreenSize(540, 960);
    // Halving both sides moves the centre from (540, 960) to (270, 480), while the depth stays in
    // world units.
    expectNear(camera->worldToScreenPoint({0, 0, 10}), {270, 480, 10}, 0.01f);
    camera->setScreenSize(0, -3);  // nonsense sizes are raised to one pixel
    EXPECT_EQ(camera->screenWidth(), 1);
    EXPECT_EQ(camera->screenHeight(), 1);
}

TEST_F(ProjectionTest, MatricesAgreeWithWorldToScreen) {
    // All three angles are non-zero, so a wrong rotation order or axis sign in one of the two
    // paths would show as a difference between them.
    camera->transform().setPositionAndRotation({1, 2, -3}, quatFromEuler({10, 35, 5}));
    const Mat4 viewProjection = camera->viewProjectionMatrix();
    for (const Vec3& world : {Vec3(4, 1, 6), Vec3(-2, 3, 8), Vec3(1, 2, 40)}) {
        const Vec3 screen = camera->worldToScreenPoint(world);
        const Vec4 clip = viewProjection * Vec4(world, 1.0f);
        // The clip-space w carries the same view depth that worldToScreenPoint returns in z, which
        // is why dividing by it below gives the perspective.
        EXPECT_NEAR(clip.w, screen.z, 1e-4f);
        // After the division, -1 to 1 spans the screen: -1 becomes pixel 0, 0 becomes 540 and 1
        // becomes 1080.
        EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 1080.0f, screen.x, 0.05f);
        EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 1920.0f, screen.y, 0.05f);
    }
    // Depth maps the clip planes to -1 and 1.
    const Vec3 ahead = camera->transform().forward();
    // Both points lie on the view axis at exactly the clip distances, so only the depth mapping is
    // tested.
    const Vec4 nearPoint = viewProjection * Vec4(camera->transform().position() + ahead * camera->nearClip, 1.0f);
    const Vec4 farPoint = viewProjection * Vec4(camera->transform().position() + ahead * camera->farClip, 1.0f);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-3f);
}

TEST_F(ProjectionTest, RayThroughAScreenPointPassesThroughTheWorldPoint) {
    camera->transform().setPositionAndRotation({0, 5, -10}, quatFromEuler({20, -15, 0}));
    const Vec3 world{3, 1, 12};
    const Vec3 screen = camera->worldToScreenPoint(world);
    // This is the way back: the pixel found for a known world point must give a ray that meets
    // that point again.
    const ScreenRay ray = camera->screenPointToRay(screen);
    // Unit length matters because at() is given a distance in world units on the next line.
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // Going the straight distance from the origin to the point lands on it only if the direction
    // points exactly at it.
    expectNear(ray.at(glm::length(world - ray.origin)), world, 1e-3f);
    // It starts on the near plane.
    EXPECT_NEAR(camera->worldToScreenPoint(ray.origin).z, camera->nearClip, 1e-4f);
}

TEST(MainCamera, DirectorHandsItsScreenSizeToTheMainCamera) {
    ComponentTypes types = cameraTypes();
    Scene scene(types);
    auto& director = scene.addService(std::make_unique<CameraDirector>());
    // The size is set before a camera exists, so the first check shows that a camera added later
    // picks it up, and the next call shows that a change reaches a camera already there.
    director.setScreenSize(720, 1280);
    auto& first = scene.createObject("Main Camera").addComponent<Camera>();
    EXPECT_EQ(first.screenWidth(), 720);
    director.setScreenSize(1920, 1080);
    EXPECT_EQ(first.screenHeight(), 1080);
    EXPECT_EQ(findMainCamera(scene), &first);

    auto& second = scene.createObject("Spare Camera").addComponent<Camera>();
    first.setEnabled(false);
    // Disabling the first camera is enough to pass the role on to the next enabled one.
    EXPECT_EQ(findMainCamera(scene), &second);
    // Outside a frame the destroy takes effect at once. The first camera still exists but is
    // disabled, so none is left to be main.
    scene.destroy(second.gameObject());
    EXPECT_EQ(findMainCamera(scene), nullptr);
}

TEST(MainCamera, WithoutADirectorTheFirstCameraIsMain) {
    ComponentTypes types = cameraTypes();
    Scene scene(types);
    // An empty scene answers with null, so callers have to check the result.
    EXPECT_EQ(findMainCamera(scene), nullptr);
    auto& camera = scene.createObject("Main Camera").addComponent<Camera>();
    EXPECT_EQ(findMainCamera(scene), &camera);
}

}  // namespace
}  // namespace railhop
