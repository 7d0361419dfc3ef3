#pragma once
// The level-report controllers live once for the whole run: the first one created registers
// itself and survives every scene load; a later copy destroys its own object.
#include "platform/core/component.h"
#include "platform/core/scene.h"

namespace railhop {

/// Registers `self` as `instance` and keeps its object across loads, or destroys the object of
/// a later copy. Call it from the controller's awake().
template <class T>
void keepSingleSurvivor(T*& instance, T& self) {
    if (!instance) {
        instance = &self;
        self.scene().keepAcrossLoads(self.gameObject());
    } else if (instance != &self) {
        self.scene().destroy(self.gameObject());
    }
}

}  // namespace railhop
