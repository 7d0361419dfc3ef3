/*
 * Loads the train's upgrade values, shows them on the panel and sells three upgrades against the
 * balance held by gameManager. A purchase takes the money and writes the raised values inside one
 * preference transaction, then updates the running game, redraws the panel and plays its feedback.
 * The fields here are the working copy: they are read from the store at creation, and later
 * changes go to field and store together. Missing managers, labels and buttons are skipped, but
 * without a gameManager no purchase goes through.
 */
#include "flow/upgrade_system.h"

#include <string>

#include "flow/game_manager.h"
#include "flow/progress_keys.h"
#include "platform/core/entry_rules.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/particles/particle_effects.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/game_sounds.h"
#include "presentation/haptic_controller.h"
#include "presentation/text_effects.h"
#include "stations/train_manager.h"
#include "train/my_input.h"

namespace railhop {

UpgradeSystem* UpgradeSystem::instance = nullptr;

namespace {
// A label the scene leaves unset is skipped, so a level may show only part of the panel.
void setLabel(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->setText(text);
}
void setAffordable(const Ref<Button>& button, bool affordable) {
    if (Button* b = button.get()) b->setInteractable(affordable);
}
}  // namespace

// The order matters: the values must be loaded before they are shown or used as fuel. gameManager
// must already be registered, or the affordability check sees a balance of 0 and the fuel is not
// filled.
void UpgradeSystem::awake() {
    instance = this;
    getSavedData();
    setSavedData();
    if (gameManager::instance) gameManager::instance->upgradeFuel(trainSpeed);
}

void UpgradeSystem::onDestroy() {
    // If another instance has registered since, its pointer is left in place.
    if (instance == this) instance = nullptr;
}

void UpgradeSystem::getSavedData() {
    PrefStore* prefs = scene().findService<PrefStore>();
    // Without a store the fields keep their initial values from the header, which equal the
    // table's defaults, so the game plays as on a first launch.
    if (!prefs) return;
    trainSpeed = readSavedFloat(*prefs, keys::TrainSpeed);
    amountForUpgradeSpeed = readSavedInt(*prefs, keys::amountForUpgradeSpeed);
    fuelLevel = readSavedInt(*prefs, keys::fuelLevel);
    CapacityForGoods = readSavedInt(*prefs, keys::CapacityForGoods);
    CapacityForPassenger = readSavedInt(*prefs, keys::CapacityForPassenger);
    amountForUpgradeCapacity = readSavedInt(*prefs, keys::amountForUpgradeCapacity);
    capacityLevel = readSavedInt(*prefs, keys::capacityLevel);
    HowManyCoaches = readSavedInt(*prefs, keys::coach);
    PriceForGoods = readSavedInt(*prefs, keys::PriceForGoods);
    PriceForPassenger = readSavedInt(*prefs, keys::PriceForPassenger);
    amountForUpgradePrice = readSavedInt(*prefs, keys::amountForUpgradePrice);
    ticketLevel = readSavedInt(*prefs, keys::ticketLevel);
}

// Despite its name this writes nothing to the store; it pushes the current fields out to the
// train's load and the panel. Both totals are set before the counter texts are refreshed, so the
// texts can show the new capacities.
void UpgradeSystem::setSavedData() {
    if (TrainManager* load = trainManager.get()) {
        load->TotalGoodsForTrain = CapacityForGoods;
        load->TotalPassengersForTrain = CapacityForPassenger;
        load->setGoodCounterText();
        load->setPassengerCounterText();
    }
    setUpgradeUI();
}

void UpgradeSystem::setUpgradeUI() {
    setLabel(fuelAmountText, "$" + std::to_string(amountForUpgradeSpeed));
    setLabel(fuelLevelText, "Level " + std::to_string(fuelLevel));
    setLabel(capacityAmountText, "$" + std::to_string(amountForUpgradeCapacity));
    setLabel(capacityLevelText, "Level " + std::to_string(capacityLevel));
    setLabel(ticketAmountText, "$" + std::to_string(amountForUpgradePrice));
    setLabel(ticketLevelText, "Level " + std::to_string(ticketLevel));
    // Prices may just have changed, so the buttons are checked again along with the labels.
    checkForIsUpgradable();
}

void UpgradeSystem::checkForIsUpgradable() {
    // With no gameManager the balance counts as 0, which disables every button whose price is
    // above 0.
    m = gameManager::instance ? gameManager::instance->Money : 0;
    // The comparison includes equality, matching pay(): a balance of 5 enables a fuel upgrade
    // costing 5, and a balance of 4 does not.
    setAffordable(fuelButton, m >= amountForUpgradeSpeed);
    setAffordable(capacityButton, m >= amountForUpgradeCapacity);
    setAffordable(ticketButton, m >= amountForUpgradePrice);
}

// ---- Purchases ----

bool UpgradeSystem::pay(int price) {
    gameManager* game = gameManager::instance;
    // The balance is checked here again because the purchases are bound operations and do not look
    // at the button's state. Callers must stop on false before changing any value.
    if (!game || game->Money < price) return false;
    game->deductMoney(price);
    return true;
}

void UpgradeSystem::showEffect(const Ref<GameObject>& effect) {
    GameObject* original = effect.get();
    if (!original) return;
    // Without a position set in the scene, the effect appears at the world origin.
    const Vec3 at = UpgradeEffectPos ? UpgradeEffectPos.get()->position() : Vec3(0.0f);
    playEffect(scene(), *original, at, Quat(1, 0, 0, 0), 1.0f, 3.0);
}

// Called after the purchase, so level is the new one while price is what was paid: the first fuel
// upgrade from the defaults records level 2 and price 5.
void UpgradeSystem::traceUpgrade(const char* which, int level, int price) {
    Trace& trace = scene().trace();
    if (trace.enabled()) trace.record("upgrade", {{"which", which}, {"level", level}, {"price", price}});
}

namespace {
void mediumHaptic() {
    if (HapticController::instance) HapticController::instance->HapticMedium();
}
void textEffect(TextEffects::texts which) {
    if (TextEffects::instance) TextEffects::instance->showTextEffect(which);
}
}  // namespace

// Changes the caller's field through the reference and writes the result, so field and store stay
// equal. The field still rises when there is no store; the upgrade then lasts only as long as this
// object. It handles integers only, which is why trainSpeed is written separately.
void UpgradeSystem::raise(int& value, int step, std::string_view key) {
    value += step;
    if (PrefStore* prefs = scene().findService<PrefStore>()) prefs->setInt(key, value);
}

void UpgradeSystem::UpgradeSpeed() {
    // Kept before the purchase raises the field, because the trace needs the price paid. With a
    // price step of 3, for example, a purchase at 5 leaves the field at 8.
    const int price = amountForUpgradeSpeed;
    {
        // The braces bound the transaction: the deduction, which saves the balance, and the raised
        // values belong together, so that money is not stored as spent without its upgrade. Game
        // updates and effects come after it closes.
        const PrefTransaction purchase(scene().findService<PrefStore>());
        if (!pay(price)) return;
        // The step is a whole number added to a float: 9 with a step of 2 becomes 11 fuel per
        // refill.
        trainSpeed += static_cast<float>(trainSpeedMultiplier);
        if (PrefStore* prefs = scene().findService<PrefStore>()) prefs->setFloat(keys::TrainSpeed, trainSpeed);
        raise(amountForUpgradeSpeed, amountForUpgradeSpeedMultiplier, keys::amountForUpgradeSpeed);
        // The level has not been raised yet, so this redraw still shows the old one; the
        // setUpgradeUI call after the transaction shows the new level.
        setSavedData();
        raise(fuelLevel, 1, keys::fuelLevel);
    }
    // Must follow the raise, so that the running train is filled to the new amount and not the old
    // one.
    if (gameManager::instance) gameManager::instance->upgradeFuel(trainSpeed);
    setUpgradeUI();
    traceUpgrade("fuel", fuelLevel, price);
    GameSounds::play(GameSound::UpgradeFuel);
    showEffect(FuelUE);
    if (myInput::instance) myInput::instance->callUpDown(false);
    textEffect(TextEffects::texts::refuel);
    mediumHaptic();
}

// Follows the same pattern as UpgradeSpeed, with one more link to keep: the capacities rise by the
// scene's steps while exactly one coach is added, so the steps have to equal one coach's places.
// checkSceneEntry enforces this.
void UpgradeSystem::UpgradeCapacity() {
    const int price = amountForUpgradeCapacity;
    {
        const PrefTransaction purchase(scene().findService<PrefStore>());
        if (!pay(price)) return;
        raise(CapacityForGoods, CapacityGoodMultiplier, keys::CapacityForGoods);
        raise(CapacityForPassenger, CapacityPassengerMultiplier, keys::CapacityForPassenger);
        raise(amountForUpgradeCapacity, amountForUpgradeCapacityMultiplier, keys::amountForUpgradeCapacity);
        // Hands the raised totals to the train's load, for example 6 goods and 4 passengers
        // becoming 12 and 8 with the steps checkSceneEntry demands.
        setSavedData();
        raise(capacityLevel, 1, keys::capacityLevel);
        // Saves the coach count so that the next level start has the coach too; the call after the
        // transaction adds it to the train of the current run.
        raise(HowManyCoaches, 1, keys::coach);
    }
    if (gameManager::instance) gameManager::instance->addPassengerCoach();
    setUpgradeUI();
    traceUpgrade("capacity", capacityLevel, price);
    GameSounds::play(GameSound::UpgradeCapacity);
    textEffect(TextEffects::texts::trainTruck);
    mediumHaptic();
}

// Raises both base prices and the ticket level, so income grows twice over: the base money per
// delivery goes up and so does the multiplier applied to it.
void UpgradeSystem::UpgradePrice() {
    const int price = amountForUpgradePrice;
    {
        const PrefTransaction purchase(scene().findService<PrefStore>());
        if (!pay(price)) return;
        raise(PriceForGoods, PriceMultiplierForGoods, keys::PriceForGoods);
        raise(PriceForPassenger, PriceMultiplierForPassenger, keys::PriceForPassenger);
        raise(amountForUpgradePrice, amountForUpgradePriceMultiplier, keys::amountForUpgradePrice);
        setSavedData();
        raise(ticketLevel, 1, keys::ticketLevel);
    }
    // Set after the raise, so the multiplier equals the new level: going from ticket level 1 to 2
    // makes it 2 for the current run.
    if (gameManager::instance) gameManager::instance->costMultiplier = ticketLevel;
    setUpgradeUI();
    traceUpgrade("ticket", ticketLevel, price);
    GameSounds::play(GameSound::UpgradeTicket);
    textEffect(TextEffects::texts::Money);
    showEffect(priceUE);
    mediumHaptic();
}

// Uses the current trainSpeed, so a refill after a fuel upgrade gives the larger amount.
void UpgradeSystem::fuelRefill() {
    if (gameManager::instance) gameManager::instance->upgradeFuel(trainSpeed);
}

// ---- State snapshot ----

void UpgradeSystem::start() {
    auto* report = scene().findService<StateReport>();
    if (!report) return;
    // The callback captures this and reads the fields when it runs, so a snapshot shows the values
    // of that moment and not those at registration.
    report->add(*this, "upgrades", [this](nlohmann::ordered_json& s) {
        // A button the scene lacks is reported as null, which keeps it distinct from false, a
        // button that is present but not affordable. Labels follow the same rule.
        auto button = [](const Ref<Button>& b) -> nlohmann::ordered_json {
            const Button* found = b.get();
            return found ? nlohmann::ordered_json(found->interactable) : nlohmann::ordered_json(nullptr);
        };
        auto label = [](const Ref<Text>& l) -> nlohmann::ordered_json {
            const Text* t = l.get();
            return t ? nlohmann::ordered_json(t->text) : nlohmann::ordered_json(nullptr);
        };
        // This is the balance at the last affordability check, so it can differ from gameManager's
        // balance if money has changed since.
        s["m"] = m;
        s["fuel"] = {{"trainSpeed", trainSpeed},         {"price", amountForUpgradeSpeed},
                     {"level", fuelLevel},               {"interactable", button(fuelButton)},
                     {"amountText", label(fuelAmountText)}, {"levelText", label(fuelLevelText)}};
        s["capacity"] = {{"CapacityForGoods", CapacityForGoods},
                         {"CapacityForPassenger", CapacityForPassenger},
                         {"HowManyCoaches", HowManyCoaches},
                         {"price", amountForUpgradeCapacity},
                         {"level", capacityLevel},
                         {"interactable", button(capacityButton)},
                         {"amountText", label(capacityAmountText)},
                         {"levelText", label(capacityLevelText)}};
        s["ticket"] = {{"PriceForGoods", PriceForGoods},
                       {"PriceForPassenger", PriceForPassenger},
                       {"price", amountForUpgradePrice},
                       {"level", ticketLevel},
                       {"interactable", button(ticketButton)},
                       {"amountText", label(ticketAmountText)},
                       {"levelText", label(ticketLevelText)}};
    });
}

// Works on the scene's written entry and not on a live component, so it can report mistakes
// without an instance. The trainManager rule applies only where the scene has a TrainManager; the
// step rules apply only where a capacity button is set.
void UpgradeSystem::checkSceneEntry(const ComponentEntryCheck& check) {
    // A level with a load to carry: its capacity reaches the train only through the load keeper.
    if (!check.componentsOfType(typeid(TrainManager)).empty())
        requireField(check, "trainManager", "names no TrainManager: the train would get no places and nobody could board");
    const auto button = check.entry.find("capacityButton");
    if (button == check.entry.end() || button->is_null()) return;  // the level sells no capacity
    struct Step {
        const char* field;
        int places;
        const char* what;
    };
    // Both steps are tested without stopping at the first mismatch, so a single check reports
    // both. The expected values are 4 seats and 6 goods points.
    for (const Step& step : {Step{"CapacityPassengerMultiplier", kCoachSeats, "seats"},
                             Step{"CapacityGoodMultiplier", kCoachGoodsPoints, "goods points"}}) {
        const auto value = check.entry.find(step.field);
        // A missing step counts as 0, as does one not written as an integer, so 4.0 fails just as
        // an absent field does.
        const int written = value != check.entry.end() && value->is_number_integer() ? value->get<int>() : 0;
        // A passenger step of 3, for example, is an error: each purchase would add a coach with 4
        // seats but raise the passenger total by only 3.
        if (written != step.places)
            check.error(std::string(step.field) + " is " + std::to_string(written) + ", but each coach the capacity " +
                        "upgrade adds has " + std::to_string(step.places) + " " + step.what);
    }
}

// Binds the scene's field names to members. The names of the capacity button and the two capacity
// steps also appear as text in checkSceneEntry, so a rename must be made in both places. The saved
// values are left out because they come from the store.
void UpgradeSystem::describe(TypeBuilder<UpgradeSystem>& t) {
    t.field("trainManager", &UpgradeSystem::trainManager);
    t.field("fuelButton", &UpgradeSystem::fuelButton);
    t.field("capacityButton", &UpgradeSystem::capacityButton);
    t.field("ticketButton", &UpgradeSystem::ticketButton);
    t.field("trainSpeedMultiplier", &UpgradeSystem::trainSpeedMultiplier);
    t.field("amountForUpgradeSpeedMultiplier", &UpgradeSystem::amountForUpgradeSpeedMultiplier);
    t.field("CapacityGoodMultiplier", &UpgradeSystem::CapacityGoodMultiplier);
    t.field("CapacityPassengerMultiplier", &UpgradeSystem::CapacityPassengerMultiplier);
    t.field("amountForUpgradeCapacityMultiplier", &UpgradeSystem::amountForUpgradeCapacityMultiplier);
    t.field("PriceMultiplierForGoods", &UpgradeSystem::PriceMultiplierForGoods);
    t.field("PriceMultiplierForPassenger", &UpgradeSystem::PriceMultiplierForPassenger);
    t.field("amountForUpgradePriceMultiplier", &UpgradeSystem::amountForUpgradePriceMultiplier);
    t.field("fuelAmountText", &UpgradeSystem::fuelAmountText);
    t.field("fuelLevelText", &UpgradeSystem::fuelLevelText);
    t.field("capacityAmountText", &UpgradeSystem::capacityAmountText);
    t.field("capacityLevelText", &UpgradeSystem::capacityLevelText);
    t.field("ticketAmountText", &UpgradeSystem::ticketAmountText);
    t.field("ticketLevelText", &UpgradeSystem::ticketLevelText);
    t.field("priceUE", &UpgradeSystem::priceUE);
    t.field("capacityUE", &UpgradeSystem::capacityUE);
    t.field("FuelUE", &UpgradeSystem::FuelUE);
    t.field("UpgradeEffectPos", &UpgradeSystem::UpgradeEffectPos);
    // These operations can be bound by name, which is how the panel's buttons reach the purchases;
    // renaming one breaks scenes that refer to it.
    t.op("UpgradeSpeed", &UpgradeSystem::UpgradeSpeed);
    t.op("UpgradeCapacity", &UpgradeSystem::UpgradeCapacity);
    t.op("UpgradePrice", &UpgradeSystem::UpgradePrice);
    t.op("fuelRefill", &UpgradeSystem::fuelRefill);
    t.op("checkForIsUpgradable", &UpgradeSystem::checkForIsUpgradable);
}

}  // namespace railhop
