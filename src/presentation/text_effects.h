#pragma once
// TextEffects: the words that pop up on the HUD ("Boom", "Ouch", "refuel", ...).
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/types.h"

namespace railhop {

class TextEffects : public Component {
public:
    /// The words, in the order of their templates.
    enum class texts { Boom = 0, carefull = 1, Money = 2, Ouch = 3, refuel = 4, trainTruck = 5, yeyy = 6 };

    /// The level scene's text effects; null outside a level scene.
    static TextEffects* instance;

    /// One template per word.
    Ref<GameObject> Boom, carefull, Money, Ouch, refuel, trainTruck, yeyy;
    /// Canvas anchor of every word but yeyy.
    Ref<Transform> screenPos;
    /// World object over which yeyy is placed.
    Ref<Transform> TransporterPos;

    /// Shows the word `which`.
    void showTextEffect(texts which);
    /// TransporterPos = `t`.
    void setTransportPos(Transform* t);

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<TextEffects>& t);
};

template <>
struct EnumNames<TextEffects::texts> {
    using T = TextEffects::texts;
    static constexpr EnumName<T> list[] = {{T::Boom, "Boom"},     {T::carefull, "carefull"},     {T::Money, "Money"},
                                           {T::Ouch, "Ouch"},     {T::refuel, "refuel"},         {T::trainTruck, "trainTruck"},
                                           {T::yeyy, "yeyy"}};
};

}  // namespace railhop
