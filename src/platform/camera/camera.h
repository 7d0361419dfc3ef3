#pragma once
// The main camera: the one object the renderer draws the world from, and the one
// the UI projects world positions through.
//
// Contents
//   Camera              the component (lens, screen size, matrices, projections)
//   ScreenRay           a ray from the camera through a screen point
//   findMainCamera      the scene's main camera
//
// Conventions. The world is left-handed (+X right, +Y up, +Z forward) and a camera
// looks along its own +Z with its +Y up. Screen points are in pixels from the
// bottom-left corner of the screen; their z is the depth in world units along the
// camera's forward axis (negative behind the camera). Only the camera object's
// world position and rotation count; its scale is ignored.
//
// The camera director (camera_director.h) moves the main camera to the live virtual
// camera every frame; without a director the camera stays where its object is.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"

namespace railhop {

class Scene;
class CameraDirector;

/// A ray in world space; `direction` has unit length.
struct ScreenRay {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
    /// The point `distance` world units along the ray.
    Vec3 at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    /// Screen size a camera assumes until the app (or the director) sets the real one:
    /// a portrait phone screen, the headless runs' size.
    static constexpr int kDefaultScreenWidth = 1080;
    static constexpr int kDefaultScreenHeight = 1920;

    // Lens (scene fields).
    float fieldOfView = 60.0f;  ///< vertical field of view, degrees; scene field "fieldOfView"
    float nearClip = 0.3f;      ///< near clip distance, world units; scene field "nearClip"
    float farClip = 1000.0f;    ///< far clip distance, world units; scene field "farClip"

    /// Sets the screen size in pixels (both at least 1). The window runner passes the
    /// window size; headless runs keep 1080 x 1920.
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    /// Width over height.
    float aspect() const { return static_cast<float>(screenWidth_) / static_cast<float>(screenHeight_); }

    /// World to camera space: the inverse of the camera's world position and rotation.
    Mat4 viewMatrix() const;
    /// Camera space to clip space for this lens and aspect: left-handed, +Z into the
    /// screen, depth mapped to -1..1 as OpenGL expects.
    Mat4 projectionMatrix() const;
    /// projectionMatrix() * viewMatrix().
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    /// The screen point of a world position: x, y in pixels from the bottom-left,
    /// z = depth along the camera's forward in world units. A point behind the camera
    /// gets z < 0 and x, y mirrored through the screen centre; test z before using x, y.
    Vec3 worldToScreenPoint(const Vec3& world) const;
    /// The ray from the near clip plane through screen point (x, y) in pixels; z is ignored.
    ScreenRay screenPointToRay(const Vec3& screen) const;

    void awake() override;
    void onDestroy() override;

    static void describe(TypeBuilder<Camera>& t);

private:
    friend class CameraDirector;
    int screenWidth_ = kDefaultScreenWidth;
    int screenHeight_ = kDefaultScreenHeight;
    CameraDirector* director_ = nullptr;  // set while registered with the scene's director
};

/// The scene's main camera: the director's when the scene has one, otherwise the first
/// Camera component of the scene; null when there is none.
Camera* findMainCamera(const Scene& scene);

}  // namespace railhop
