#pragma once
// canvasManager: the HUD controller of a level scene: money and level labels, health bar,
// fuel gauge and low-fuel warning, the screen tint, tutorials, the upgrade panel, the
// objective card, the load counters, smile pop-ups and the three end panels. It holds no game
// rules: the game manager, the train's load, the hazards and the pickups tell it what to show.
//
// Creation registers `instance` (scene files list the canvas manager before the game manager,
// which writes its level label at creation).
//
// End panels appear after a delay of game time (delayed calls "ShowingLossPanel",
// "ShowingWinPanelCompleted", "ShowingWinPanelPassengerLeft"), so slow motion stretches them.
// Trace kinds: "panel" {name, shown} for LossPanel, winPanelCompleted, winPanelPassengerLeft,
// rewardPanel, upgradeSystem, tut1, tut2, levelObjective. State sections "panels" and "hud".
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/tween/tween.h"

namespace railhop {

class Slider;
class Text;
class Button;
class Image;
class myFuelSlider;
class shieldTimer;
class StateReport;

class canvasManager : public Component {
public:
    /// The level scene's HUD; null outside a level scene.
    static canvasManager* instance;

    // ---- Scene fields ----
    /// Root of the UI canvas; pop-ups are parented under it.
    Ref<GameObject> Canvas;
    Ref<Slider> healthSlider;
    /// "$" and the balance.
    Ref<Text> moneyText;
    /// The upgrade panel, moved by its anchored position.
    Ref<GameObject> upgradeSystem;
    /// Anchored heights of the upgrade panel shown and hidden, canvas pixels.
    float upPos = 0;
    float DownPos = 0;
    Ref<Button> toggle;
    /// Message line of the passengers-left panel; callers write it.
    Ref<Text> msgText;
    /// The loss panel's line saying why the run was lost (setLossCause writes it).
    Ref<Text> lossCause;
    Ref<GameObject> tut1, tut2;
    Ref<GameObject> LossPanel;
    Ref<GameObject> winPanelCompleted;
    Ref<GameObject> winPanelPassengerLeft;
    Ref<GameObject> passengerCounter;
    Ref<GameObject> GoodsCounter;
    /// The fuel gauge (animation states "Idle" and "lowFuel").
    Ref<myFuelSlider> fuelIndicator;
    Ref<GameObject> LowFuelObj;
    Ref<GameObject> levelObjective;
    /// Each shows the money earned in this run.
    std::vector<Ref<Text>> earnedMoney;
    Ref<Text> leftPassengerTxt;
    /// Passengers or goods left behind; the train's load writes it before the panel shows.
    int leftPassenger = 0;
    /// Money earned in this run (without the multiplier); the run restart sets it to 0.
    std::int64_t thisGameEarned = 0;
    Ref<GameObject> smileEmoji;
    Ref<::railhop::shieldTimer> shieldTimer;
    /// "Level " and the level number; the game manager writes it at creation.
    Ref<Text> levelText;
    /// The screen tint, shown and hidden by its object's active flag.
    Ref<Image> painEffect;
    /// The tint's flash colour.
    Color painEffectTo{1, 0, 0, 0.5f};
    /// True once the low-fuel blinking has started; the run restart clears it.
    bool blink = false;
    /// Seconds of each half of the low-fuel blink.
    float blinkTime = 0.3f;
    Ref<GameObject> rewardPanel;

    // ---- Operations ----
    /// "$" followed by the balance.
    void setMoneyText();
    /// Shows `fuel` on the gauge (as a fraction of its maximum).
    void setFuel(float fuel);
    /// Shows and punches the low-fuel warning sign.
    void lowFuelIndicate();
    /// Starts the low-fuel blink of the tint, once.
    void BlinkPainEffect();
    /// The gauge's animation to "Idle" at once; the low-fuel sign hidden.
    void IdleFuelIndicate();
    /// Hit flash: the tint to painEffectTo, back to its own colour in 0.5 s, to painEffectTo
    /// again in 0.5 s, then hidden with its own colour.
    void ShowPainEffect();
    /// Reports the failure, hides the load counter, asks for the loss view, and shows the loss
    /// panel `inTime` seconds later (delayed call "ShowingLossPanel").
    void showLossPanel(float inTime);
    /// The loss panel's cause line.
    void setLossCause(const std::string& text);
    /// Reports the completion, raises and saves the level, shows the completed panel
    /// `inTime` seconds later.
    void showWinPanelCompleted(float inTime);
    /// Reports the level as failed (load was left behind: it is neither completed nor
    /// advanced) and shows the passengers-left panel `inTime` seconds later.
    void showWinPanelPassengerLeft(float inTime);
    /// The run total into every earnedMoney label.
    void setEarnedMoneyText();
    /// A smile pop-up over world position `t`.
    void showSmileEmoji(const Vec3& t);
    /// Activates the upgrade panel and slides it to upPos in 0.35 s; the handle to -90°.
    void UpgradeShow();
    /// Slides the upgrade panel to DownPos in 0.5 s and deactivates it there; the handle to +90°.
    void UpgradeHide();
    /// The handle: slides the panel up (0.35 s) or down (0.5 s) without touching its active flag.
    void ToggleUpgradeSystem();
    /// The second tutorial, once ever (the "tut2" key marks it seen).
    void showTut2();
    /// Fades the objective card in over 0.5 s / out over 0.5 s, then deactivates it.
    void showLevelObjective();
    void hideLevelObjective();
    void setHealthSlider(float value);
    /// The run restart in place, bound to the restart buttons (flow/run_restart.h). It stops
    /// the low-fuel blink: the next BlinkPainEffect starts it afresh.
    void Restart();

    /// Shows the first tutorial on a first run (no "tut1" key: the upgrade panel slides away),
    /// and the fuel gauge.
    void start() override;
    /// Traces panels shown and hidden (kind "panel"), whoever changed them.
    void lateUpdate() override;
    /// Adds the HUD's labels to the state snapshot (section "hud"). The game manager calls it at
    /// its scene start, right after its own section, where the snapshot has always listed it.
    void addHudSection(StateReport& report);
    /// The run restart's step, once every tween has completed: the blink and the flash that the
    /// completions set going again stop, the tint gets its own colour back, and the end panels
    /// still pending for the run that ended are called off.
    void forgetEndedRun();

    /// The load counter of the level's mode (GoodsCounter in goods levels, else
    /// passengerCounter); null without a game manager.
    GameObject* modeCounter() const;

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<canvasManager>& t);

private:
    void ShowingLossPanel();
    void ShowingWinPanelCompleted();
    void ShowingWinPanelPassengerLeft();
    void painIn();
    void painOut();
    void hideModeCounter();
    void slideUpgradePanel(float to, double duration, float handleAngle);
    void preparePopups();
    static constexpr std::size_t kPanelCount = 8;
    GameObject* panelObject(std::size_t i) const;
    bool panelActive(std::size_t i) const;
    void writeState(nlohmann::ordered_json& s) const;
    void writeHudState(nlohmann::ordered_json& s) const;
    void reportCompleted();
    void reportFailed();
    void showEndPanel(GameObject* panel);

    Color dColor{1, 1, 1, 1};
    bool down = false;
    Tween blinkLeg_;    // the running half of the low-fuel blink
    Tween flashLeg_;    // the running half of the hit flash
    Tween panelSlide_;  // the upgrade panel's slide
    std::array<bool, kPanelCount> panelShown_{};
};

}  // namespace railhop
