#include "presentation/text_effects.h"

#include "platform/camera/camera.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "presentation/canvas_manager.h"

namespace railhop {

TextEffects* TextEffects::instance = nullptr;

void TextEffects::awake() { instance = this; }

void TextEffects::onDestroy() {
    if (instance == this) instance = nullptr;
}

void TextEffects::showTextEffect(texts which) {
    const canvasManager* hud = canvasManager::instance;
    GameObject* canvas = hud ? hud->Canvas.get() : nullptr;
    if (which == texts::yeyy) {
        GameObject* word = yeyy.get();
        Transform* over = TransporterPos.get();
        const Camera* camera = findMainCamera(scene());
        if (!word || !over || !camera) return;
        const Vec3 screen = camera->worldToScreenPoint(over->position());
        GameObject& copy = scene().instantiate(*word, Vec3(screen.x, screen.y + 120.0f, screen.z), Quat(1, 0, 0, 0));
        if (canvas) copy.transform().setParent(&canvas->transform(), true);
        copy.transform().setLocalScale(Vec3(0.7f));
        return;
    }
    const Ref<GameObject>* words[] = {&Boom, &carefull, &Money, &Ouch, &refuel, &trainTruck};
    const int index = static_cast<int>(which);
    if (index < 0 || index >= 6) return;
    GameObject* word = words[index]->get();
    if (!word) return;
    GameObject& copy = scene().instantiate(*word, canvas ? &canvas->transform() : nullptr, false);
    if (Transform* anchor = screenPos.get()) copy.transform().setPosition(anchor->position());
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
