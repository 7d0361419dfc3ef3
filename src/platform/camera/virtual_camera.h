#pragma once
// A virtual camera: a place the main camera can film from. The camera director makes
// the enabled virtual camera of highest priority live and moves the main camera to it.
//
// The pose is the world pose of the camera's own object, so a virtual camera may be a
// child of a moving object and its local position may be tweened; the director reads
// the pose afresh every frame.
//
// Priority ties go to the camera whose priority was written last. Every write counts,
// also one that writes the value the camera already has, so "write 1 to the wanted
// camera" always makes it live among cameras at 1. Cameras loaded from a scene file
// count as written in creation order.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class CameraDirector;

class VirtualCamera : public Component {
public:
    /// Lens of this view in degrees (vertical); 0 leaves the main camera's lens as it is.
    /// Scene field "fieldOfView".
    float fieldOfView = 0.0f;

    /// Current priority; higher wins. Scene field "priority" (default 0).
    int priority() const { return priority_; }
    /// Writes the priority and stamps the write, even when the value is unchanged.
    /// Bindable as "setPriority".
    void setPriority(int priority);
    /// Order of the last priority write among all cameras of the director (larger is later);
    /// 0 while the camera is not registered with a director.
    std::uint64_t writeStamp() const { return writeStamp_; }

    /// Enabled, on an active object, not being destroyed: only such a camera can be live.
    bool canBeLive() const { return isActiveAndEnabled(); }

    void awake() override;
    void onDestroy() override;

    static void describe(TypeBuilder<VirtualCamera>& t);

private:
    friend class CameraDirector;
    int priority_ = 0;
    std::uint64_t writeStamp_ = 0;
    CameraDirector* director_ = nullptr;  // set while registered with the scene's director
};

}  // namespace railhop
