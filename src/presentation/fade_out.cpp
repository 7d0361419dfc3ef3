/*
 * Ends a pop-up either by a delayed destroy or by an alpha tween whose completion destroys the
 * object.
 */
#include "presentation/fade_out.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_tweens.h"

namespace railhop {

void fadeOutAndDestroy(Component& owner, CanvasGroup* group, double seconds) {
    Scene& scene = owner.scene();
    if (!group) {
        scene.destroy(owner.gameObject(), seconds);
        // Must leave here, since the tween below dereferences the group.
        return;
    }
    Component* self = &owner;
    tweenAlpha(owner, scene.service<TweenSystem>(), *group, 0.0f, seconds).onComplete([self] {
        self->scene().destroy(self->gameObject());
    });
}

}  // namespace railhop
