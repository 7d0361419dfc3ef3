#include "presentation/shield_timer.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_tweens.h"

namespace railhop {

void shieldTimer::showShieldTimer() {
    gameObject().setActive(true);
    // An earlier countdown is left running: when it ends it shrinks the timer, at its own time.
    TweenSystem& tweens = scene().service<TweenSystem>();
    Transform& t = transform();
    if (Image* timer = Timer.get()) {
        timer->setFillAmount(1.0f);
        tweenFill(*this, tweens, *timer, 0.0f, kShieldSeconds).onComplete([this, &t] {
            scene().service<TweenSystem>().scale(t, Vec3(0.0f), 0.2);
        });
    }
    tweens.punchScale(t, Vec3(0.5f), 0.2, 10, 1.0f).onComplete([&t] { t.setLocalScale(Vec3(1.0f)); });
}

void shieldTimer::describe(TypeBuilder<shieldTimer>& t) {
    t.field("Timer", &shieldTimer::Timer);
    t.op("showShieldTimer", &shieldTimer::showShieldTimer);
}

}  // namespace railhop
