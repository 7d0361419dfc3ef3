/*
 * Ties the two camera components to the type names under which scene data refers to them.
 */
#include "platform/camera/camera_types.h"

#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/types.h"

namespace railhop {

void registerCameraTypes(ComponentTypes& types) {
    types.add<Camera>("Camera");
    types.add<VirtualCamera>("VirtualCamera");
}

}  // namespace railhop
