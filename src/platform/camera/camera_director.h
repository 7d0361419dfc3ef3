#pragma once
// The camera director: a scene service that picks the live virtual camera every frame
// and drives the main camera's pose from it, blending when the live camera changes.
//
// Contents
//   CameraBlend        blend time and ease (scene settings "camera")
//   CameraDirector     the service: live camera, blend state, screen size, test hook
//
// Rules, checked once per frame after the tweens and before the late updates, so that late
// updates (billboards) see the pose the frame is drawn from; after the late updates the main
// camera follows the live camera once more (no time passes), for views that late updates moved:
//   - the live camera is the virtual camera that can be live (enabled, object active,
//     not being destroyed) with the highest priority; among equals, the one whose
//     priority was written last;
//   - when the live camera changes, the main camera moves from the pose it has at that
//     moment to the new live camera's pose over the blend time, along the blend ease,
//     in game time (slow motion slows the blend). The target is read every frame, so a
//     moving camera is followed; the blend ends exactly on the target's pose. The frame
//     in which the change is seen shows the start pose; each later frame adds its game time;
//   - the first live camera of a scene, and every change when the blend time is 0, is a cut;
//   - without a live camera the main camera stays where it is.
//
// Scene settings (the scene file's "settings" object):
//   "camera": { "blendTime": 2.0, "blendEase": "InOutSine" }
// Both keys are optional; a scene without them gets the defaults below. Ease names are
// those of platform/time/ease.h ("Linear", "InOutQuad", "OutBack", ...).
//
// Set-up: cameras register themselves with the scene's director when they wake; cameras
// that already existed when the director was added are picked up at its first frame
// (and at every scene load), in creation order.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/service.h"
#include "platform/time/ease.h"

namespace railhop {

class Camera;
class VirtualCamera;

/// How a change of live camera is blended.
struct CameraBlend {
    double time = 2.0;            ///< seconds of game time; 0 cuts
    Ease ease = Ease::InOutSine;  ///< progress curve of position, rotation and lens

    /// Reads the "camera" entry of a scene's settings (null or missing keys give the
    /// defaults). Throws std::invalid_argument naming the key for a wrong type, a negative
    /// time or an unknown ease.
    static CameraBlend fromSettings(const Json& settings);
};

/// The ease called `name` in scene files, e.g. "InOutSine"; false when there is none.
bool easeFromName(std::string_view name, Ease& out);

class CameraDirector : public Service {
public:
    /// Called whenever the live camera changes (either may be null), after the director
    /// has placed the main camera for that frame.
    using LiveChanged = std::function<void(VirtualCamera* from, VirtualCamera* to)>;

    CameraDirector() = default;

    // ---- Settings.
    const CameraBlend& blend() const { return blend_; }
    /// Replaces the blend settings (a scene load replaces them again from its settings).
    void setBlend(const CameraBlend& blend) { blend_ = blend; }
    /// Screen size in pixels given to every main camera, now and when one registers later.
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // ---- State, as of the last frame the director ran.
    /// The main camera (the first registered Camera that is enabled and active), or null.
    Camera* mainCamera() const;
    /// The live virtual camera, or null.
    VirtualCamera* liveCamera() const { return live_.get(); }
    /// The camera that would be live if the rules ran now (priorities written this frame count).
    VirtualCamera* wantedCamera() const;
    /// True while a blend to the live camera runs.
    bool isBlending() const { return blending_; }
    /// Game seconds since the running blend began (0 when none runs).
    double blendElapsed() const { return blending_ ? blendElapsed_ : 0.0; }
    /// Eased progress of the running blend, 0 to 1 (1 when none runs).
    float blendProgress() const;
    /// Number of live virtual cameras registered.
    std::size_t cameraCount() const;

    /// Test and tool hook: called on every change of live camera. Replaces any earlier one.
    void setLiveChangedListener(LiveChanged listener) { liveChanged_ = std::move(listener); }

    /// Runs the rules once for `scene`'s current frame (the frame loop does it before late updates).
    void evaluate(Scene& scene);
    /// Places the main camera on the live camera's current pose again, at the blend progress
    /// of this frame (no time passes); the frame loop does it after late updates.
    void follow();

    // ---- Service hooks.
    void beforeLateUpdate(Scene& scene) override { evaluate(scene); }
    void afterLateUpdate(Scene&) override { follow(); }
    void onSceneLoaded(Scene& scene, const Json& settings) override;
    void onSceneUnloading(Scene& scene) override;

private:
    friend class Camera;
    friend class VirtualCamera;
    /// Registers every camera of the scene not registered yet (a director added late).
    void adoptExisting(Scene& scene);
    void registerCamera(VirtualCamera& camera);
    void unregisterCamera(VirtualCamera& camera);
    void registerMain(Camera& camera);
    void unregisterMain(Camera& camera);
    std::uint64_t nextWriteStamp() { return ++writeCounter_; }
    void place(Camera& main, const VirtualCamera& target, float progress);

    CameraBlend blend_;
    int screenWidth_ = 1080;
    int screenHeight_ = 1920;

    // Registered, in registration order. Checked refs, so a camera that dies without
    // unregistering (destroyed before it woke) is skipped, never touched.
    std::vector<Ref<VirtualCamera>> cameras_;
    std::vector<Ref<Camera>> mains_;
    std::uint64_t writeCounter_ = 0;
    bool adopted_ = false;  // the scene's existing cameras were looked for

    Ref<VirtualCamera> live_;
    bool drivenOnce_ = false;  // false until the first live camera of a scene was placed
    bool blending_ = false;
    double blendElapsed_ = 0.0;
    Vec3 fromPosition_{0, 0, 0};
    Quat fromRotation_{1, 0, 0, 0};
    float fromFieldOfView_ = 60.0f;
    LiveChanged liveChanged_;
};

}  // namespace railhop
