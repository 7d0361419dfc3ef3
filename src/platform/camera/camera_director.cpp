/*
 * Picks the virtual camera to show and moves the main camera to it, by a cut or a timed blend.
 * evaluate compares the wanted camera with live_, starts or advances a blend, places the main
 * camera and then reports a change, while follow repeats just the placement. Cameras register
 * themselves or are adopted from the scene, and are held through Ref handles that are tested
 * before use. Loading or unloading a scene clears the live camera and the blend, so the next scene
 * starts with a cut.
 */
#include "platform/camera/camera_director.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/time/clock.h"

namespace railhop {

bool easeFromName(std::string_view name, Ease& out) {
    const Ease* found = EnumText<Ease>::find(name);
    if (found) out = *found;
    return found != nullptr;
}

// Absent or null camera settings leave the defaults, and either field may be given alone; a value
// of the wrong kind throws std::invalid_argument instead of being ignored.
CameraBlend CameraBlend::fromSettings(const Json& settings) {
    CameraBlend blend;
    if (!settings.is_object() || !settings.contains("camera")) return blend;
    const Json& camera = settings.at("camera");
    if (camera.is_null()) return blend;
    if (!camera.is_object()) throw std::invalid_argument("settings.camera: expected an object, got " + camera.dump());
    if (camera.contains("blendTime")) {
        const Json& time = camera.at("blendTime");
        if (!time.is_number() || time.get<double>() < 0.0)
            throw std::invalid_argument("settings.camera.blendTime: expected seconds >= 0, got " + time.dump());
        blend.time = time.get<double>();
    }
    if (camera.contains("blendEase")) {
        const Json& ease = camera.at("blendEase");
        if (!ease.is_string() || !easeFromName(ease.get<std::string>(), blend.ease))
            throw std::invalid_argument("settings.camera.blendEase: expected one of " + EnumText<Ease>::allowed() +
                                        ", got " + ease.dump());
    }
    return blend;
}

// ---------------------------------------------------------------------------

void CameraDirector::setScreenSize(int width, int height) {
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
    for (const Ref<Camera>& c : mains_)
        if (c) c->setScreenSize(screenWidth_, screenHeight_);
}

Camera* CameraDirector::mainCamera() const {
    for (const Ref<Camera>& ref : mains_)
        if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

VirtualCamera* CameraDirector::wantedCamera() const {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& ref : cameras_) {
        VirtualCamera* c = ref.get();
        if (!c || !c->canBeLive()) continue;
        // Higher priority wins and the later stamp breaks a tie: priorities 10, 20, 20 with stamps
        // 3, 1, 2 pick the third camera.
        if (!best || c->priority_ > best->priority_ ||
            (c->priority_ == best->priority_ && c->writeStamp_ > best->writeStamp_))
            best = c;
    }
    return best;
}

std::size_t CameraDirector::cameraCount() const {
    return static_cast<std::size_t>(
        std::count_if(cameras_.begin(), cameras_.end(), [](const Ref<VirtualCamera>& c) { return bool(c); }));
}

float CameraDirector::blendProgress() const {
    if (!blending_ || blend_.time <= 0.0) return 1.0f;
    return evaluateEase(blend_.ease, static_cast<float>(blendElapsed_ / blend_.time));
}

void CameraDirector::evaluate(Scene& scene) {
    if (!adopted_) adoptExisting(scene);
    Camera* main = mainCamera();
    VirtualCamera* wanted = wantedCamera();
    VirtualCamera* previous = live_.get();
    // The second part catches a live camera that is gone: its handle gives null, equal to a null
    // wanted, yet is not unset. The change is then reported with null as the previous camera.
    const bool changed = wanted != previous || (!wanted && !live_.unset());

    if (changed) {
        live_ = Ref<VirtualCamera>(wanted);
        blendElapsed_ = 0.0;
        // A blend needs a pose to start from: the first live camera of a scene is a cut.
        blending_ = wanted && main && drivenOnce_ && blend_.time > 0.0;
        if (blending_) {
            // The start is the main camera's present pose, not the previous target's, so a change
            // in the middle of a blend goes on from where the picture is.
            fromPosition_ = main->transform().position();
            fromRotation_ = main->transform().rotation();
            fromFieldOfView_ = main->fieldOfView;
        }
    } else if (blending_) {
        blendElapsed_ += scene.time().deltaTime();
    }

    if (main && wanted) {
        // The tolerance ends a blend whose summed frame times fall just short of the blend time.
        // Clearing the flag before place lets it land exactly on the target.
        if (blending_ && blendElapsed_ + kTimeEpsilon >= blend_.time) blending_ = false;
        place(*main, *wanted, blending_ ? blendProgress() : 1.0f);
        drivenOnce_ = true;
    } else if (!wanted) {
        blending_ = false;
    }

    if (changed && liveChanged_) liveChanged_(previous, wanted);
}

void CameraDirector::follow() {
    Camera* main = mainCamera();
    VirtualCamera* live = live_.get();
    if (!main || !live || !drivenOnce_) return;
    // No time is added and no camera is chosen, so this can run after evaluate to catch up with a
    // target that has moved since.
    place(*main, *live, blending_ ? blendProgress() : 1.0f);
}

void CameraDirector::place(Camera& main, const VirtualCamera& target, float progress) {
    const Transform& t = target.transform();
    // The blending_ test keeps a progress that reaches or passes 1 before the blend's end in the
    // mixing path, where the pose can go past the target.
    if (progress >= 1.0f && !blending_) {
        // The end of a blend (or a cut) lands on the target exactly.
        main.transform().setPositionAndRotation(t.position(), t.rotation());
        if (target.fieldOfView > 0.0f) main.fieldOfView = target.fieldOfView;
        return;
    }
    const Vec3 position = fromPosition_ + (t.position() - fromPosition_) * progress;
    const Quat rotation = slerpUnclamped(fromRotation_, t.rotation(), progress);
    main.transform().setPositionAndRotation(position, rotation);
    if (target.fieldOfView > 0.0f)
        main.fieldOfView = fromFieldOfView_ + (target.fieldOfView - fromFieldOfView_) * progress;
}

void CameraDirector::onSceneLoaded(Scene& scene, const Json& settings) {
    adoptExisting(scene);
    blend_ = CameraBlend::fromSettings(settings);
    live_.reset();
    drivenOnce_ = false;
    blending_ = false;
}

void CameraDirector::onSceneUnloading(Scene&) {
    live_.reset();
    drivenOnce_ = false;
    blending_ = false;
}

// ---------------------------------------------------------------------------

void CameraDirector::adoptExisting(Scene& scene) {
    adopted_ = true;
    std::vector<VirtualCamera*> views;
    scene.findComponents(views);
    for (VirtualCamera* c : views) registerCamera(*c);
    std::vector<Camera*> mains;
    scene.findComponents(mains);
    for (Camera* c : mains) registerMain(*c);
}

void CameraDirector::registerCamera(VirtualCamera& camera) {
    // Turns a second call into a no-op, so adoptExisting can run over registered cameras without
    // listing them twice or renewing their stamps.
    if (camera.director_ == this) return;
    camera.director_ = this;
    camera.writeStamp_ = nextWriteStamp();
    cameras_.emplace_back(&camera);
}

void CameraDirector::unregisterCamera(VirtualCamera& camera) {
    std::erase_if(cameras_, [&](const Ref<VirtualCamera>& c) { return c.unset() || !c || c.get() == &camera; });
    camera.director_ = nullptr;
}

void CameraDirector::registerMain(Camera& camera) {
    if (camera.director_ == this) return;
    camera.director_ = this;
    camera.setScreenSize(screenWidth_, screenHeight_);
    mains_.emplace_back(&camera);
}

void CameraDirector::unregisterMain(Camera& camera) {
    // Also sweeps out handles that are unset or whose camera is gone, so the list does not fill
    // with dead entries.
    std::erase_if(mains_, [&](const Ref<Camera>& c) { return c.unset() || !c || c.get() == &camera; });
    camera.director_ = nullptr;
}

}  // namespace railhop
