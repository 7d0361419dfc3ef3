#pragma once
// The run restart in place: the train, the stations, the pickups, the other train, the load and
// the HUD's driving state are put back; money, upgrades, coaches, the level, the tutorial flags
// and the panels it does not name stay. The HUD's bound `Restart` is its entry.
//
// The order matters: every running tween completes first (so the gauge's count and the pin's
// bob land where they were going, their completions included), and the game state is back to
// Game before the camera switch, which the director ignores while the state is UI.
//
// Trace kind "restart" (no fields).

namespace railhop {

class canvasManager;

/// Restarts the run of `hud`'s level scene. Each step that needs a manager the scene lacks is
/// left out.
void restartRun(canvasManager& hud);

}  // namespace railhop
