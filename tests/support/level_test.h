#pragma once
// GameTest with the game's own component types registered, and the drive test level at hand.
//
//   class MoneyTest : public LevelTest {};
//   TEST_F(MoneyTest, ...) { store().setInt("_ticketLevel", 3); loadTestLevel(); ... }
#include <string>

#include "app/game_types.h"
#include "game_test.h"
#include "platform/prefs/pref_store.h"

namespace railhop {

class LevelTest : public GameTest {
protected:
    LevelTest() { registerGameTypes(types()); }

    /// The in-memory save store; stage keys before loading.
    PrefStore& store() { return service<PrefStore>(); }
    /// tests/train/scenes/test-level.json: trunk and branch at a junction, an engine, two coaches.
    static std::string testLevelPath() { return std::string(RAILHOP_SOURCE_DIR) + "/tests/train/scenes/test-level.json"; }
    void loadTestLevel() { loadFile(testLevelPath()); }
};

}  // namespace railhop
