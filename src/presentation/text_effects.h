#pragma once
// TextEffects: the single spawner of the words that pop up on the HUD when something happens
// (a burst wall, a hit, a refuel, a new coach, the last good of a platform). Each word is a copy
// of its template, created under the HUD's Canvas; the copy's textEffectTween punches, fades and
// removes it (1.3 s of game time).
//
// Trace kind "effect" {"word": name, "x", "y"}: a word was shown at those canvas pixels.
#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/ref.h"

namespace railhop {

/// The words, in the order of their templates (TextEffects::texts). Any other value shows
/// nothing. At namespace scope so that other headers can declare it without this one.
enum class TextEffectWord : std::int32_t { Boom = 0, carefull = 1, Money = 2, Ouch = 3, refuel = 4, trainTruck = 5, yeyy = 6 };

class TextEffects : public Component {
public:
    using texts = TextEffectWord;
    static constexpr std::int32_t kTextCount = 7;
    /// The word's name as written above ("Boom", ...); "" for a value outside 0..6.
    static std::string_view textName(texts which);

    /// Height in canvas pixels that yeyy is placed above its carrier's screen position.
    static constexpr float kYeyyRaise = 120.0f;
    /// Uniform local scale of a yeyy.
    static constexpr float kYeyyScale = 0.7f;

    /// The level scene's text effects, set at creation; null outside a level scene.
    static TextEffects* instance;

    /// One template per word.
    Ref<GameObject> Boom, carefull, Money, Ouch, refuel, trainTruck, yeyy;
    /// Canvas anchor of every word but yeyy (its world position, canvas pixels).
    Ref<Transform> screenPos;
    /// World object over which yeyy is placed; written before each yeyy.
    Ref<Transform> TransporterPos;

    /// Shows the word `which`: words 0 to 5 at screenPos, yeyy 120 px over TransporterPos's
    /// screen position at the moment of the call (it does not follow the carrier afterwards).
    void showTextEffect(texts which);
    /// TransporterPos = `t`. Bindable.
    void setTransportPos(Transform* t);
    /// The template shown for `which` (null when the scene gives none).
    GameObject* templateOf(texts which) const;

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<TextEffects>& t);

private:
    void traceWord(texts which, const GameObject& word);
};

template <>
struct EnumNames<TextEffects::texts> {
    using T = TextEffects::texts;
    static constexpr EnumName<T> list[] = {{T::Boom, "Boom"},     {T::carefull, "carefull"},     {T::Money, "Money"},
                                           {T::Ouch, "Ouch"},     {T::refuel, "refuel"},         {T::trainTruck, "trainTruck"},
                                           {T::yeyy, "yeyy"}};
};

}  // namespace railhop
