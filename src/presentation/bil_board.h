#pragma once
// bilBoard: turns its object every frame so that the object's forward axis points at the main
// camera. It runs in the late step, after the main camera has taken this frame's pose, so it
// faces the camera the frame is drawn from. Without a main camera at scene start it does nothing.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace railhop {

class Camera;

class bilBoard : public Component {
public:
    /// Takes the scene's main camera.
    void start() override;
    /// Faces the camera.
    void lateUpdate() override;

private:
    Ref<Camera> camera;  // the main camera as of scene start; unset when there was none
};

}  // namespace railhop
