/*
 * Lets a virtual camera join the scene's director on waking, leave it on destruction and stamp its
 * priority changes.
 */
#include "platform/camera/virtual_camera.h"

#include "platform/camera/camera_director.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {

void VirtualCamera::setPriority(int priority) {
    priority_ = priority;
    // Writing an unchanged value also takes a newer stamp, so the camera then wins among equal
    // priorities.
    if (director_) writeStamp_ = director_->nextWriteStamp();
}

void VirtualCamera::awake() {
    if (auto* director = scene().findService<CameraDirector>()) director->registerCamera(*this);
}

void VirtualCamera::onDestroy() {
    if (director_) director_->unregisterCamera(*this);
}

void VirtualCamera::describe(TypeBuilder<VirtualCamera>& t) {
    t.field("priority", &VirtualCamera::priority_);
    t.field("fieldOfView", &VirtualCamera::fieldOfView);
    t.op("setPriority", &VirtualCamera::setPriority);
}

}  // namespace railhop
