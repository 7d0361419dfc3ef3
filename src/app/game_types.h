#pragma once
// The game's component types, folder by folder. The runtime registers them after the engine's,
// so every scene file, `railhop validate` and the window can use them.
#include "platform/core/describe.h"

namespace railhop {

/// Adds every game component type (flow, train, stations, hazards, presentation, analytics)
/// and the automatic player's route hints.
void registerGameTypes(ComponentTypes& types);

}  // namespace railhop
