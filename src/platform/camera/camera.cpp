/*
 * Maps between world space and screen pixels from the object's pose, the lens fields and the
 * screen size. Nothing is cached, so a moved camera or changed lens counts at the next call. The
 * camera joins the scene's director, if there is one, on waking and leaves it on destruction.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/camera_director.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/numeric/portable_math.h"

namespace railhop {

namespace {
// Keeps projections finite for points on the camera plane.
constexpr float kMinDepth = 1e-6f;
}  // namespace

void Camera::setScreenSize(int width, int height) {
    // At least 1 keeps aspect() and the divisions by the screen size finite.
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // The conjugate is the inverse only for a unit quaternion, hence the normalize.
    const Quat inverseRotation = glm::conjugate(glm::normalize(t.rotation()));
    return glm::mat4_cast(inverseRotation) * glm::translate(Mat4(1.0f), -t.position());
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const Transform& t = transform();
    const Vec3 local = glm::conjugate(glm::normalize(t.rotation())) * (world - t.position());
    float depth = local.z;
    // Keeps the sign, so a point just behind the camera still mirrors; the returned z is the
    // unclamped depth.
    if (std::fabs(depth) < kMinDepth) depth = depth < 0.0f ? -kMinDepth : kMinDepth;
    const float halfHeight = portable::tan(glm::radians(fieldOfView) * 0.5f);
    const float ndcX = local.x / (depth * halfHeight * aspect());
    const float ndcY = local.y / (depth * halfHeight);
    // Shifts -1..1 to pixels: an ndcX of 0 on a 1080-wide screen gives 540.
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(screenWidth_),
            (ndcY + 1.0f) * 0.5f * static_cast<float>(screenHeight_), local.z};
}

ScreenRay Camera::screenPointToRay(const Vec3& screen) const {
    const Transform& t = transform();
    const float halfHeight = portable::tan(glm::radians(fieldOfView) * 0.5f);
    const float ndcX = screen.x / static_cast<float>(screenWidth_) * 2.0f - 1.0f;
    const float ndcY = screen.y / static_cast<float>(screenHeight_) * 2.0f - 1.0f;
    // A point at depth 1 in camera space; scaled to the near plane it is the ray's start.
    const Vec3 atDepthOne{ndcX * halfHeight * aspect(), ndcY * halfHeight, 1.0f};
    const Quat rotation = glm::normalize(t.rotation());
    ScreenRay ray;
    // Scaling the whole vector sets its z to nearClip, so the start lies on the near plane
    // off-centre too, where it is farther than nearClip from the camera.
    ray.origin = t.position() + rotation * (atDepthOne * nearClip);
    ray.direction = glm::normalize(rotation * atDepthOne);
    return ray;
}

void Camera::awake() {
    if (auto* director = scene().findService<CameraDirector>()) director->registerMain(*this);
}

void Camera::onDestroy() {
    if (director_) director_->unregisterMain(*this);
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClip", &Camera::farClip);
}

Camera* findMainCamera(const Scene& scene) {
    // The director's answer is final: if it has no main camera the result is null, without a
    // search of the scene.
    if (auto* director = scene.findService<CameraDirector>()) return director->mainCamera();
    return scene.findComponent<Camera>();
}

}  // namespace railhop
