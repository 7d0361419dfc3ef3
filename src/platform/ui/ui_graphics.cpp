/*
 * Binds the fields of labels, images and canvas groups to the scene format, with checks on the
 * values an image cannot be drawn from. It also answers what the groups above an object do to it:
 * one shared walk climbs from the object to the root, and each query folds the groups it meets
 * into a single result. Nothing is cached, so a changed group counts from the next call.
 */
#include "platform/ui/ui_graphics.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/types.h"
#include "platform/ui/ui_cast.h"
#include "platform/ui/ui_picture.h"

namespace railhop {

namespace {
void checkBorder(const Json& v, FieldChecker& c) {
    if (!v.is_array()) return;
    for (const Json& side : v)
        if (side.is_number() && side.get<double>() < 0) {
            c.error("border sides must not be negative, got " + v.dump());
            // One negative side is enough: the message quotes the whole border, so a field gets a
            // single error.
            return;
        }
}

void checkBorderScale(const Json& v, FieldChecker& c) {
    if (v.is_number() && !(v.get<double>() > 0)) c.error("borderScale must be more than 0, got " + v.dump());
}
}  // namespace

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("color", &Text::color);
    t.field("alignment", &Text::alignment);
    t.field("raycastTarget", &Text::raycastTarget);
    t.op("setText", &Text::setText);
}

// Clamped on reading too, because describe binds the scene field straight to fill_, past the
// setter: 1.5 from a scene reads back as 1.
float Image::fillAmount() const { return std::clamp(fill_, 0.0f, 1.0f); }
void Image::setFillAmount(float amount) { fill_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::describe(TypeBuilder<Image>& t) {
    t.field("color", &Image::color);
    t.field("sprite", &Image::sprite, &checkPictureField);
    t.field("border", &Image::border, &checkBorder);
    t.field("borderScale", &Image::borderScale, &checkBorderScale);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillOrigin", &Image::fillOrigin);
    t.field("fillClockwise", &Image::fillClockwise);
    t.field("fillAmount", &Image::fill_);
    t.field("raycastTarget", &Image::raycastTarget);
    t.op("setFillAmount", &Image::setFillAmount);
}

void CanvasGroup::describe(TypeBuilder<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha);
    t.field("interactable", &CanvasGroup::interactable);
    t.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.op("setAlpha", &CanvasGroup::setAlpha);
}

namespace {
// Starts at the object itself, so its own group counts. Disabled groups are skipped, and several
// on one object are all visited.
template <class Visit>
void forEachGroup(const GameObject& object, Visit visit) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (Component* c : t->gameObject().components())
            if (auto* g = ui_detail::as<CanvasGroup>(c); g && g->enabled()) visit(*g);
}
}  // namespace

float effectiveAlpha(const GameObject& object) {
    float a = 1.0f;
    // Clamped before multiplying, so a group at 2 cannot brighten one at 0.5: the product stays
    // 0.5.
    forEachGroup(object, [&](const CanvasGroup& g) { a *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return a;
}

bool groupsAllowInteraction(const GameObject& object) {
    bool allow = true;
    // One refusing group decides the result; no group nearer or farther can allow it again.
    forEachGroup(object, [&](const CanvasGroup& g) { allow = allow && g.interactable; });
    return allow;
}

bool groupsAllowRaycasts(const GameObject& object) {
    bool allow = true;
    forEachGroup(object, [&](const CanvasGroup& g) { allow = allow && g.blocksRaycasts; });
    return allow;
}

}  // namespace railhop
