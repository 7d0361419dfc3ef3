#include "presentation/shield_timer.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_tweens.h"

namespace railhop {

void shieldTimer::showShieldTimer() {
    gameObject().setActive(true);
    Image* fill = Timer.get();
    if (!fill) return;
    fill->setFillAmount(1.0f);
    TweenSystem& tweens = scene().service<TweenSystem>();
    Transform& own = transform();
    // An earlier countdown is left running: when it ends it shrinks the timer, at its own time.
    tweenFill(*this, tweens, *fill, 0.0f, kShieldSeconds).onComplete([this] {
        scene().service<TweenSystem>().scale(transform(), Vec3(0.0f), 0.2);
    });
    tweens.punchScale(own, Vec3(0.5f), 0.2, 10, 1.0f).onComplete([&own] { own.setLocalScale(Vec3(1.0f)); });
}

void shieldTimer::describe(TypeBuilder<shieldTimer>& t) {
    t.field("Timer", &shieldTimer::Timer);
    t.op("showShieldTimer", &shieldTimer::showShieldTimer);
}

}  // namespace railhop
