/*
 * Runs the label's whole life from start(): sound, growth and rise together, then a fade that ends
 * in its destruction.
 */
#include "presentation/money.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/fade_out.h"
#include "presentation/game_sounds.h"

namespace railhop {

void money::start() {
    GameSounds::play(GameSound::Money);
    TweenSystem& tweens = scene().service<TweenSystem>();
    tweens.scale(transform(), Vec3(endSize), moveTime);
    // The target is absolute, taken from the height at start: a label at y 200 rises to 250. The
    // fade hangs on this tween alone, and the growth ends with it because both last moveTime.
    tweens.moveY(transform(), transform().position().y + kRise, moveTime).onComplete([this] {
        fadeOutAndDestroy(*this, getComponent<CanvasGroup>(), kFadeSeconds);
    });
    if (scene().trace().enabled()) {
        // The traced text comes from the first child; without a child or a Text on it, the record
        // carries an empty label.
        const Transform* first = transform().child(0);
        const Text* text = first ? first->gameObject().getComponent<Text>() : nullptr;
        const Vec3 at = transform().position();
        scene().trace().record("effect", {{"label", text ? text->text : std::string()}, {"x", at.x}, {"y", at.y}});
    }
}

void money::describe(TypeBuilder<money>& t) {
    t.field("moveTime", &money::moveTime);
    t.field("endSize", &money::endSize);
}

}  // namespace railhop
