#pragma once
// Registers the camera components under their scene type names:
//   "Camera"          the main camera (camera.h)
//   "VirtualCamera"   a view the director can make live (virtual_camera.h)
// The director itself is a service, added by the app (camera_director.h).
#include "platform/core/describe.h"

namespace railhop {

/// Adds Camera and VirtualCamera to `types`.
void registerCameraTypes(ComponentTypes& types);

}  // namespace railhop
