#pragma once
// What the automatic player can touch on the screen this frame: the buttons a finger would
// reach (shown, interactable and not covered by anything), each with what it does, and a
// point from which a touch reaches the hold control.
//
// A button's job is read from the operations its click is bound to in the level (the text a
// player would read on it): the completed panel's button (`WinButton`), the reward panel's
// (`rewardButton`), the retry and restart buttons (`retryButton`, `Restart`), the three
// upgrades and the upgrade panel's toggle, the pause button and the pause and settings panels'
// buttons. Anything else (a tutorial card that closes itself) is `other`.
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace railhop {

class Button;
class HoldControl;
class Scene;
class UiSystem;

class ScreenControls {
public:
    enum class Role {
        next,
        reward,
        retry,
        buyFuel,
        buyCapacity,
        buyTicket,
        toggleUpgrades,
        pause,
        resume,
        restartLevel,
        settingsPanel,  ///< to the settings panel and back
        toggleSetting,  ///< a switch of the settings panel
        other
    };

    struct Tappable {
        Button* button = nullptr;  ///< valid this frame only
        Vec2 centre{0, 0};         ///< canvas pixels
        Role role = Role::other;
    };

    /// Looks at the screen as it is now (after the last frame).
    void read(Scene& scene, UiSystem& ui);

    /// Every button a tap would click now, in the scene's order.
    const std::vector<Tappable>& tappable() const { return tappable_; }
    /// The first tappable button with `role`, or null.
    const Tappable* find(Role role) const;
    /// Where a finger put down now reaches the hold control (its centre when that is free,
    /// else the first free point of a grid over it); nothing when it is hidden or covered.
    std::optional<Vec2> holdPoint() const { return holdPoint_; }
    /// A hold control is on screen, free or covered.
    bool holdShown() const { return holdShown_; }

    /// A short name of a role for the trace ("next", "retry", "buyCapacity", ...).
    static const char* roleName(Role role);
    /// The job of a button, from its click's bindings.
    static Role roleOf(const Button& button);

private:
    std::vector<Button*> buttons_;
    std::vector<HoldControl*> holds_;
    std::vector<Tappable> tappable_;
    std::optional<Vec2> holdPoint_;
    bool holdShown_ = false;
};

}  // namespace railhop
