#pragma once
// Which kind of load the current level carries. Boarding, unloading, the place registry,
// the wagons' chairs and the end crowd all branch on it.
#include "flow/game_manager.h"
#include "platform/core/enum_names.h"

namespace railhop {

/// True in a goods level; false in a passenger level and in scenes without a game manager.
inline bool inGoodsLevel() {
    return gameManager::instance && gameManager::instance->gameMode == gameManager::gMode::goodsMode;
}

}  // namespace railhop
