#pragma once
// UpgradeSystem: the train's saved upgrade state (fuel per refill, capacity and coaches,
// ticket price) and the three purchases of the upgrade panel.
//
// Creation, in this order (gameManager must be awake already): register `instance`; read the
// twelve upgrade keys (getSavedData); hand the capacities to the train's load and refresh the
// panel (setSavedData); fill the fuel to `trainSpeed` (gameManager::upgradeFuel).
// On a first launch: 9 fuel, 1 coach, capacities 6 goods / 4 passengers, prices 2 and 5,
// ticket level 1, upgrades costing 5, 10 and 7, each at level 1.
//
// The purchases (bound to the panel's three buttons): each does nothing while the balance is
// below its price; otherwise it takes the price (gameManager::deductMoney saves the balance),
// raises the values by the scene's steps, writes each changed key at once, refreshes the
// train's counters and the panel, and plays its effect. fuelRefill refills for free.
//
// Trace kind "upgrade" {which: "fuel"|"capacity"|"ticket", level, price}. State section "upgrades".
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class TrainManager;
class Button;
class Text;

class UpgradeSystem : public Component {
public:
    /// The level scene's upgrade system; null outside a level scene.
    static UpgradeSystem* instance;

    // ---- Scene fields ----
    Ref<TrainManager> trainManager;
    Ref<Button> fuelButton, capacityButton, ticketButton;
    /// Step sizes of the purchases (scene values, not saved).
    int trainSpeedMultiplier = 0;
    int amountForUpgradeSpeedMultiplier = 0;
    int CapacityGoodMultiplier = 0, CapacityPassengerMultiplier = 0;
    int amountForUpgradeCapacityMultiplier = 0;
    int PriceMultiplierForGoods = 0, PriceMultiplierForPassenger = 0;
    int amountForUpgradePriceMultiplier = 0;
    Ref<Text> fuelAmountText, fuelLevelText;
    Ref<Text> capacityAmountText, capacityLevelText;
    Ref<Text> ticketAmountText, ticketLevelText;
    /// Upgrade effect templates; capacityUE and FuelUE also rise over each wagon in the effect wave.
    Ref<GameObject> priceUE, capacityUE, FuelUE;
    /// Where priceUE and FuelUE appear on a purchase.
    Ref<Transform> UpgradeEffectPos;

    // ---- Saved state (read at creation; see flow/progress_keys.h) ----
    /// The balance seen by the last affordability check.
    std::int64_t m = 0;
    /// Fuel given to the train at every refill ("_TrainSpeed").
    float trainSpeed = 9.0f;
    int amountForUpgradeSpeed = 5;
    int fuelLevel = 1;
    int CapacityForGoods = 6;
    int CapacityForPassenger = 4;
    int amountForUpgradeCapacity = 10;
    int capacityLevel = 1;
    /// Coaches behind the engine at level start, the first one included ("_coach").
    int HowManyCoaches = 1;
    int PriceForGoods = 2;
    int PriceForPassenger = 5;
    int amountForUpgradePrice = 7;
    /// Ticket level; also gameManager's money multiplier.
    int ticketLevel = 1;

    /// Reads the twelve upgrade keys with their defaults.
    void getSavedData();
    /// Gives the capacities to the train's load, refreshes its counters, then setUpgradeUI.
    void setSavedData();
    /// Writes the six labels, then checkForIsUpgradable.
    void setUpgradeUI();
    /// Each button is interactable exactly when the balance reaches its price.
    void checkForIsUpgradable();

    /// Fuel: trainSpeed += trainSpeedMultiplier, the running fuel refilled to it, FuelUE shown
    /// for 3 s, the effect wave, "refuel", a medium haptic.
    void UpgradeSpeed();
    /// Capacity: both capacities up by their steps, one more coach added at once (with its
    /// places and the stations' matching stop triggers), "trainTruck", a medium haptic.
    void UpgradeCapacity();
    /// Ticket: both base prices up by their steps, ticketLevel (the money multiplier) + 1,
    /// "Money", priceUE shown for 3 s, a medium haptic.
    void UpgradePrice();
    /// Refills the fuel to trainSpeed; no money is taken.
    void fuelRefill();

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<UpgradeSystem>& t);
    /// Scene rules: with a capacity button, the capacity steps are one coach's places.
    static void checkSceneEntry(const ComponentEntryCheck& check);
    /// One coach's places: what a capacity purchase must add, passengers and goods.
    static constexpr int kCoachSeats = 4;
    static constexpr int kCoachGoodsPoints = 6;

    void start() override;

private:
    /// Takes `price` if the balance reaches it; false (and nothing taken) otherwise.
    bool pay(int price);
    /// value += step, saved under `key` at once.
    void raise(int& value, int step, std::string_view key);
    void showEffect(const Ref<GameObject>& effect);
    void traceUpgrade(const char* which, int level, int price);
};

}  // namespace railhop
