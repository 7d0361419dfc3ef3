#pragma once
// StationTest on the HUD test level (tests/presentation/scenes/hud-level.json): the stations'
// passenger level (six passengers at the platform by z 40, the end platform from z 150) with
// the whole HUD: fuel gauge, low-fuel sign, screen tint, shield timer, objective card, the
// upgrade panel with its three purchases and handle, both tutorials, and a button on each end
// panel (RestartButton, WinButton, RetryButton, RewardButton). The other train stands across
// the track at z 80 until a run restart parks it off the track; a coin lies at z 20.
// Step sizes: fuel +2 for +5, capacity +2/+2 for +10, ticket +1/+1 for +7.
#include <string>

#include "../stations/station_test.h"
#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/canvas_manager.h"
#include "stations/train_manager.h"

namespace railhop {

class HudLevelTest : public StationTest {
protected:
    static std::string hudLevelPath() {
        return std::string(RAILHOP_SOURCE_DIR) + "/tests/presentation/scenes/hud-level.json";
    }
    static std::string loaderScenePath() { return std::string(RAILHOP_SOURCE_DIR) + "/tests/flow/scenes/loader.json"; }
    /// Loads the HUD level; with `tutorialSeen` the first tutorial's key is staged first.
    void loadHudLevel(bool tutorialSeen = true) {
        if (tutorialSeen) store().setInt("tut1", 0);
        loadFile(hudLevelPath());
    }

    canvasManager& hud() { return component<canvasManager>("hud"); }
    gameManager& game() { return component<gameManager>("game"); }
    UpgradeSystem& upgrades() { return component<UpgradeSystem>("game"); }
    TrainManager& load() { return component<TrainManager>("stations"); }
    Color tintColor() { return component<Image>("tint").color; }

    /// Holds the pad until the train stands at the platform, waits for the boarding to hand
    /// the train back, and lets go.
    void boardAtThePlatform() {
        press("HoldPad");
        ASSERT_TRUE(runUntil([&] { return !speed().canMove; }, 20.0)) << "the train never stopped";
        release("HoldPad");
        ASSERT_TRUE(runUntil([&] { return speed().canMove; }, 20.0)) << "the boarding never ended";
    }
    /// Shown/hidden events of the panel `name` in the trace, in order.
    std::vector<bool> panelEvents(const std::string& name) {
        std::vector<bool> out;
        for (const Json& line : traceLines("panel"))
            if (line["name"] == name) out.push_back(line["shown"].get<bool>());
        return out;
    }
};

}  // namespace railhop
