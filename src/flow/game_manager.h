#pragma once
// gameManager: the hub of a level scene. Every other component reaches the run's mode and
// state, the money, the fuel, the shield, the player's train and the resettable scene lists
// through its single `instance`. It owns the crash sequence, the end-of-level buttons and the
// growth of the train by coaches.
//
// Lifecycle
//   awake   registers `instance` (canvasManager must be awake already: scene files list it
//           first), loads "_Money", writes the HUD level label, asks for 300 frames per second.
//           UpgradeSystem's awake comes next and fills the fuel through upgradeFuel.
//   start   outlines the track, shows money and fuel, restores the coaches bought earlier
//           (0.01 s later), reports the level start, selects the boarding triggers, takes the
//           ticket level as the money multiplier.
//   destroy clears `instance`.
//
// Units: money in whole units; fuel in fuel units; times in seconds of game time.
//
// Trace kinds: "money" {amount, balance, source}, "crash" {hit, cause, endsRun}. State section
// "game".
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class TrainEngine;
class Wagon;
class collectable;
class BoardingCollider;
class arrow;

/// Why a run was lost: the loss panel says so (gameManager::lossCauseText). At namespace scope
/// so that other headers can declare it without this one.
enum class LossCause { fuel, wall, car, otherTrain, obstacle, unknown };

class gameManager : public Component {
public:
    /// What the stations of this level carry.
    enum class gMode { passengerMode = 0, goodsMode = 1 };
    /// Game while the run is live; UI after a crash, until the run restart.
    enum class gstate { Game = 0, UI = 1 };
    /// How the current run has ended, if it has. A run ends once: the first loss or win
    /// check claims it, and only the run restart (or a reload) clears it.
    enum class runEnd { None = 0, Lost, Completed, PassengersLeft };
    using lossCause = LossCause;

    /// The level scene's game manager; null outside a level scene.
    static gameManager* instance;

    // ---- Scene fields ----
    gMode gameMode = gMode::passengerMode;
    /// Game from the load; UI from step 8 of LossCondition; Game again at the run restart.
    gstate gameState = gstate::Game;
    /// The player's engine; its shield object and transform are used here. Required.
    Ref<TrainEngine> mainEngine;
    /// Outline colour of the track pieces (a 32-bit RGBA colour in files: "#rrggbbaa").
    Color outlineColor{0, 0, 0, 1};
    /// Fuel left, fuel units. Filled by UpgradeSystem at creation and by the run restart.
    float Fuel = 0;
    /// Fuel burnt per second of game time while the train is driven.
    float fuelRate = 1;
    /// Fuel that fills the gauge; fuel cans add a fifth of it.
    float maxFuel = 10;
    /// Track pieces that get an outline at scene start (those without a mesh renderer are skipped).
    std::vector<Ref<GameObject>> allTrack;
    /// The balance; loaded from "_Money" at creation, saved after every change.
    std::int64_t Money = 0;
    /// Template of the flying "$" label on the HUD; its first child carries the Text.
    Ref<GameObject> moneyPrefab;
    /// Template of the world effect where money is earned (destroyed after 3 s).
    Ref<GameObject> moneyBlast;
    /// Multiplier on money rewards: the ticket level (set at scene start).
    int costMultiplier = 1;
    /// Template of one coach: a wagon with seats and a tilt body.
    Ref<GameObject> passengerCoach;
    /// Parent of new coaches.
    Ref<Transform> parent;
    /// The last wagon of the train; set in the scene to the last car present at load.
    Ref<Wagon> currentWagon;
    /// True while the shield is up; the crash handlers test it.
    bool shieldPower = false;
    /// Template used by passengers and goods leaving the train.
    Ref<GameObject> confetti;
    std::vector<Ref<collectable>> allCollectables;
    std::vector<Ref<BoardingCollider>> boardingColliders;
    std::vector<Ref<arrow>> arrows;

    // ---- The end of a run ----
    /// How the current run ended; None while it is live. Not a scene field.
    runEnd runOutcome = runEnd::None;
    /// Claims the run's one end for `how`: true the first time in a run; false once the run has
    /// ended, and the caller then leaves out its panel, its report and its message.
    bool claimRunEnd(runEnd how);
    /// The run restart's step: the next loss or win ends the run again.
    void clearRunEnd() { runOutcome = runEnd::None; }
    /// The loss panel's line for a cause (docs/ui.md lists them).
    static const char* lossCauseText(lossCause cause);

    // ---- The crash ----
    /// The crash without a shield: haptics, shake, instant stop, load thrown out, tumble, loss
    /// view, the loss panel after 3 s with the cause, then gameState = UI. A crash after the
    /// run has ended (a second detector, a crash after the fuel ran out) keeps only the
    /// physical steps: stop, throw, tumble, loss view. `hit` names what was hit for the trace.
    void LossCondition();
    void LossCondition(lossCause cause, const std::string& hit);

    // ---- Money ----
    /// Money += addmoney × costMultiplier; the run total += addmoney; a "$" label over `t`;
    /// with showBlast a money effect at `t` riding on the engine for 3 s; saved.
    void addMoney(int addmoney, Transform* t, bool showBlast);
    /// Money and the run total += addmoney, no label, no multiplier; saved.
    void addMoneyWithoutText(int addmoney);
    /// The per-second income while the screen is held: addMoneyWithoutText(costMultiplier).
    void moveTrainMoney();
    /// Money -= _deductmoney, unchecked (the purchases check first); saved.
    void deductMoney(int _deductmoney);
    /// The flying "$money" label at the screen point of `t`.
    void ShowMoneyPrefab(Transform* t, std::int64_t money);

    // ---- Fuel ----
    /// Burns fuelRate × frame time; below 0 the loss panel (once: no later frame burns);
    /// below 1 the low-fuel blink.
    void DecreaseFull();
    /// Hides the screen tint once the fuel is above 1.
    void checkForFuel();
    /// Fuel = val; the gauge counts to it in 0.7 s.
    void upgradeFuel(float val);
    /// Fuel += val (no upper limit); the gauge counts to it in 0.7 s, then checkForFuel.
    void addFuel(float val);

    // ---- Shield ----
    /// Shows the engine's shield for 3 s (a second pickup does not lengthen it).
    void activateShield();
    /// Shrinks the shield away; shieldPower is false at once.
    void deActivateShield();

    // ---- Coaches ----
    /// Adds one coach behind the last wagon and re-links the whole train.
    void addPassengerCoach();

    // ---- End-of-level buttons ----
    /// Resets the fuel amount, coach count and capacities; a random level from 6 on, else the reward panel.
    void WinButton();
    /// Loads the scene of the running level number.
    void rewardButton();
    /// With `final` (play again after a completion), the running and the saved level go back
    /// one (never below 1); then the active scene reloads.
    void retryButton(bool final);

    // ---- Resets used by the run restart ----
    void resetAllCollectables();
    void BoardingColliderFalse();
    /// Re-arms the arrows 0.1 s later (delayed call "settingDirectional").
    void setDirectional();
    void settingDirectional();
    /// Logs "Collider" and enables, at every station, the trigger matching HowManyCoaches.
    void setBoardingColliders();
    /// Lowers the health of the obstacle detection by 20.
    void DealDamage();

    /// The running level number (splashScreen's, or the saved one in a scene run on its own).
    int runningLevel() const;

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void describe(TypeBuilder<gameManager>& t);
    /// Scene rules: a game manager needs its engine.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    Routine restoreCoaches(int num);
    void saveMoney(const char* source, std::int64_t amount);
    void countFuelTo(float val, bool thenCheck);
};

template <>
struct EnumNames<gameManager::gMode> {
    static constexpr EnumName<gameManager::gMode> list[] = {{gameManager::gMode::passengerMode, "passengerMode"},
                                                            {gameManager::gMode::goodsMode, "goodsMode"}};
};
template <>
struct EnumNames<gameManager::runEnd> {
    static constexpr EnumName<gameManager::runEnd> list[] = {{gameManager::runEnd::None, "None"},
                                                             {gameManager::runEnd::Lost, "Lost"},
                                                             {gameManager::runEnd::Completed, "Completed"},
                                                             {gameManager::runEnd::PassengersLeft, "PassengersLeft"}};
};
template <>
struct EnumNames<gameManager::lossCause> {
    static constexpr EnumName<gameManager::lossCause> list[] = {{gameManager::lossCause::fuel, "fuel"},
                                                                {gameManager::lossCause::wall, "wall"},
                                                                {gameManager::lossCause::car, "car"},
                                                                {gameManager::lossCause::otherTrain, "otherTrain"},
                                                                {gameManager::lossCause::obstacle, "obstacle"},
                                                                {gameManager::lossCause::unknown, "unknown"}};
};
template <>
struct EnumNames<gameManager::gstate> {
    static constexpr EnumName<gameManager::gstate> list[] = {{gameManager::gstate::Game, "Game"},
                                                             {gameManager::gstate::UI, "UI"}};
};

}  // namespace railhop
