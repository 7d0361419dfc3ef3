/*
 * Gives an object a limited life through one delayed destroy, requested at start.
 */
#include "platform/engine/lifetime.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {

void Lifetime::start() {
    // Negative or NaN seconds become 0.0.
    scene().destroy(gameObject(), seconds > 0 ? seconds : 0.0);
}

void Lifetime::describe(TypeBuilder<Lifetime>& t) { t.field("seconds", &Lifetime::seconds); }

}  // namespace railhop
