#pragma once
// Keeping the screen on. The game says when it wants the display awake (while a level is
// played); the window backend holds the device's wake lock while it does and the application
// is not paused (the page hidden, the window minimised). Where there is no such lock (headless
// runs, desktops) nothing is held. Nothing of it reaches the trace: holding the screen awake
// changes nothing in the game.
#include "platform/core/service.h"

namespace railhop {

class ScreenWake : public Service {
public:
    /// The game wants the screen kept on (true) or lets it dim as the device likes (false).
    void setWanted(bool wanted) { wanted_ = wanted; }
    bool wanted() const { return wanted_; }
    /// What the backend holds: wanted, and the application not paused.
    bool shouldHold() const { return wanted_ && !paused_; }

    void onPause(Scene&, bool paused) override { paused_ = paused; }

private:
    bool wanted_ = false;
    bool paused_ = false;
};

}  // namespace railhop
