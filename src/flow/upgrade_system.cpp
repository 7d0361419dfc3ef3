#include "flow/upgrade_system.h"

#include <string>

#include "flow/game_manager.h"
#include "flow/progress_keys.h"
#include "platform/core/scene.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "stations/train_manager.h"

namespace railhop {

UpgradeSystem* UpgradeSystem::instance = nullptr;

namespace {
void setLabel(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->setText(text);
}
void setAffordable(const Ref<Button>& button, bool affordable) {
    if (Button* b = button.get()) b->setInteractable(affordable);
}
}  // namespace

void UpgradeSystem::awake() {
    instance = this;
    getSavedData();
    setSavedData();
    if (gameManager::instance) gameManager::instance->upgradeFuel(trainSpeed);
}

void UpgradeSystem::onDestroy() {
    if (instance == this) instance = nullptr;
}

void UpgradeSystem::getSavedData() {
    PrefStore* prefs = scene().findService<PrefStore>();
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
    checkForIsUpgradable();
}

void UpgradeSystem::checkForIsUpgradable() {
    m = gameManager::instance ? gameManager::instance->Money : 0;
    setAffordable(fuelButton, m >= amountForUpgradeSpeed);
    setAffordable(capacityButton, m >= amountForUpgradeCapacity);
    setAffordable(ticketButton, m >= amountForUpgradePrice);
}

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
}

}  // namespace railhop
