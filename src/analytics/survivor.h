#pragma once
// The start-up rule the three analytics controllers share: the first one created becomes the
// instance and survives every scene load; a later one destroys its own scene object.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace railhop {

/// Registers `self` in `instance` and keeps its object across loads when no instance is set;
/// destroys `self`'s object when another one is.
template <class Controller>
void keepFirstOf(Controller& self, Controller*& instance) {
    if (!instance) {
        instance = &self;
        self.scene().keepAcrossLoads(self.gameObject());
    } else if (instance != &self) {
        self.scene().destroy(self.gameObject());
    }
}

}  // namespace railhop
