#include "presentation/bil_board.h"

#include "platform/camera/camera.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace railhop {

void bilBoard::start() { camera = Ref<Camera>(findMainCamera(scene())); }

void bilBoard::lateUpdate() {
    const Camera* main = camera.get();
    if (!main) return;
    const Vec3 toCamera = main->transform().position() - transform().position();
    if (glm::length(toCamera) <= 0.0f) return;  // on the camera itself there is no direction to face
    transform().setRotation(lookRotation(toCamera));
}


}  // namespace railhop
