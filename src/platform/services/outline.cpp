/*
 * Binds the outline's colour, width and mode to their scene field names.
 */
#include "platform/services/outline.h"

#include "platform/core/types.h"

namespace railhop {

void Outline::describe(TypeBuilder<Outline>& t) {
    t.field("color", &Outline::color);
    t.field("width", &Outline::width);
    t.field("mode", &Outline::mode);
}

}  // namespace railhop
