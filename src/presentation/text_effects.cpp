/*
 * Turns a word value into a pop-up on the HUD. `showTextEffect` picks the template, plays the
 * word's sound, obtains a copy and places it, then records a trace. With a HUD canvas the copy is
 * lent by that canvas's `PopupPool`; without one it is a plain new instance. `instance` gives
 * other code access to the component from `awake` until `onDestroy`.
 */
#include "presentation/text_effects.h"

#include <array>

#include "platform/camera/camera.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "presentation/canvas_manager.h"
#include "presentation/game_sounds.h"
#include "presentation/popup_pool.h"

namespace railhop {

TextEffects* TextEffects::instance = nullptr;

namespace {
// Indexed by the enum's number, so the order here must follow `TextEffectWord`.
constexpr std::array<std::string_view, TextEffects::kTextCount> kTextNames{"Boom", "carefull", "Money", "Ouch", "refuel", "trainTruck", "yeyy"};

Transform* hudCanvas() {
    const canvasManager* hud = canvasManager::instance;
    GameObject* canvas = hud ? hud->Canvas.get() : nullptr;
    return canvas ? &canvas->transform() : nullptr;
}
}  // namespace

std::string_view TextEffects::textName(texts which) {
    const auto index = static_cast<std::int32_t>(which);
    // The range check covers values cast from outside the enum: 6 gives "yeyy", while 7 and -1
    // give an empty view.
    return index >= 0 && index < static_cast<std::int32_t>(kTextNames.size()) ? kTextNames[index] : std::string_view();
}

void TextEffects::awake() { instance = this; }

void TextEffects::onDestroy() {
    // Cleared only if it still points here, so a component that has since taken over in its own
    // `awake` stays registered.
    if (instance == this) instance = nullptr;
}

GameObject* TextEffects::templateOf(texts which) const {
    switch (which) {
        case texts::Boom: return Boom.get();
        case texts::carefull: return carefull.get();
        case texts::Money: return Money.get();
        case texts::Ouch: return Ouch.get();
        case texts::refuel: return refuel.get();
        case texts::trainTruck: return trainTruck.get();
        case texts::yeyy: return yeyy.get();
    }
    return nullptr;
}

void TextEffects::showTextEffect(texts which) {
    GameObject* original = templateOf(which);
    if (!original) return;
    GameSounds::playWord(which);
    if (which == texts::yeyy) {
        const Camera* camera = findMainCamera(scene());
        const Transform* carrier = TransporterPos.get();
        if (!camera || !carrier) return;
        const Vec3 screen = camera->worldToScreenPoint(carrier->position());
        // Screen pixels serve directly as the world position: a carrier seen at y 300 puts the
        // word at y 420.
        const Vec3 at(screen.x, screen.y + kYeyyRaise, screen.z);
        Transform* canvas = hudCanvas();
        GameObject& word = canvas ? PopupPool::on(*canvas).lend(*original, at, Quat(1, 0, 0, 0))
                                  : scene().instantiate(*original, at, Quat(1, 0, 0, 0));
        // The word is made as a root at `at` and parented afterwards, which keeps its world
        // position. The scale is set after that, so it replaces whatever local scale the parenting
        // leaves.
        if (canvas) word.transform().setParent(canvas, true);
        word.transform().setLocalScale(Vec3(kYeyyScale));
        traceWord(which, word);
        return;
    }
    Transform* canvas = hudCanvas();
    GameObject& word = canvas ? PopupPool::on(*canvas).lend(*original) : scene().instantiate(*original);
    // Without an anchor the word stays where its template's pose puts it.
    if (const Transform* anchor = screenPos.get()) word.transform().setPosition(anchor->position());
    traceWord(which, word);
}

void TextEffects::traceWord(texts which, const GameObject& word) {
    if (!scene().trace().enabled()) return;
    const Vec3 at = word.transform().position();
    scene().trace().record("effect", {{"word", textName(which)}, {"x", at.x}, {"y", at.y}});
}

void TextEffects::setTransportPos(Transform* t) { TransporterPos = Ref<Transform>(t); }

void TextEffects::describe(TypeBuilder<TextEffects>& t) {
    t.field("Boom", &TextEffects::Boom);
    t.field("carefull", &TextEffects::carefull);
    t.field("Money", &TextEffects::Money);
    t.field("Ouch", &TextEffects::Ouch);
    t.field("refuel", &TextEffects::refuel);
    t.field("trainTruck", &TextEffects::trainTruck);
    t.field("yeyy", &TextEffects::yeyy);
    t.field("screenPos", &TextEffects::screenPos);
    t.field("TransporterPos", &TextEffects::TransporterPos);
    t.op("setTransportPos", &TextEffects::setTransportPos);
}

}  // namespace railhop
