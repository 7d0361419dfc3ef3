#include "presentation/text_effects.h"

#include "platform/core/game_object.h"

namespace railhop {

TextEffects* TextEffects::instance = nullptr;

void TextEffects::awake() { instance = this; }

void TextEffects::onDestroy() {
    if (instance == this) instance = nullptr;
}

void TextEffects::showTextEffect(texts /*which*/) {}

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
