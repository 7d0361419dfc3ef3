#pragma once
// The engine's component types, registered once per fuzzing process.
#include "platform/core/types.h"
#include "platform/engine/engine.h"

namespace railhop::fuzz {

inline const ComponentTypes& engineTypes() {
    static const ComponentTypes* types = [] {
        auto* t = new ComponentTypes();  // lives as long as the process
        registerEngineTypes(*t);
        return t;
    }();
    return *types;
}

}  // namespace railhop::fuzz
