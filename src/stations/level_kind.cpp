/*
 * Reads the level's kind from the game manager's mode on each call.
 */
#include "stations/level_kind.h"

#include "flow/game_manager.h"

namespace railhop {

bool inGoodsLevel() {
    return gameManager::instance && gameManager::instance->gameMode == gameManager::gMode::goodsMode;
}

}  // namespace railhop
