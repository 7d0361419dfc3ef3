#pragma once
// Engine services (input, physics, tweens, cameras, ...) plug into the frame loop
// through this interface. A scene owns its services and calls them in the order
// they were added.
#include "platform/core/describe.h"

namespace railhop {

class GameObject;
class Scene;

class Service {
public:
    virtual ~Service() = default;
    /// Start of a frame, before any update: input is read, physics steps.
    virtual void beforeUpdate(Scene&) {}
    /// After updates, routines and delayed calls: tweens advance.
    virtual void afterTimers(Scene&) {}
    /// After tweens, before late updates: the cameras take this frame's pose, so late
    /// updates (billboards) see the camera the frame is drawn from.
    virtual void beforeLateUpdate(Scene&) {}
    /// After late updates: the frame is ready to draw.
    virtual void afterLateUpdate(Scene&) {}
    /// A scene file was loaded; `settings` is its "settings" object (may be null).
    virtual void onSceneLoaded(Scene&, const Json& /*settings*/) {}
    /// A load has just destroyed the old scene's objects (all but the survivors); the new
    /// scene's objects come next. Drop what belonged to the old scene.
    virtual void onSceneUnloading(Scene&) {}
    /// An object is being destroyed (after its components' onDestroy).
    virtual void onObjectDestroyed(GameObject&) {}
    virtual void onPause(Scene&, bool /*paused*/) {}
};

}  // namespace railhop
