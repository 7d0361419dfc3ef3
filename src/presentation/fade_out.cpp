/*
 * Both ways out, the timed one without a group and the tweened one, ask PopupPool::lenderOf
 * whether the pop-up goes back to its pool or is destroyed.
 */
#include "presentation/fade_out.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_tweens.h"
#include "presentation/popup_pool.h"

namespace railhop {

void fadeOutAndDestroy(Component& owner, CanvasGroup* group, double seconds) {
    Scene& scene = owner.scene();
    if (!group) {
        if (PopupPool* pool = PopupPool::lenderOf(owner.gameObject()))
            pool->endAfter(owner.gameObject(), seconds);
        else
            scene.destroy(owner.gameObject(), seconds);
        return;
    }
    // The callback runs after this function has returned, so it looks up the object and its pool
    // afresh.
    Component* self = &owner;
    tweenAlpha(owner, scene.service<TweenSystem>(), *group, 0.0f, seconds).onComplete([self] {
        GameObject& popup = self->gameObject();
        if (PopupPool* pool = PopupPool::lenderOf(popup))
            pool->end(popup);
        else
            self->scene().destroy(popup);
    });
}

}  // namespace railhop
