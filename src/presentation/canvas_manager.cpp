#include "presentation/canvas_manager.h"

#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/my_fuel_slider.h"
#include "presentation/shield_timer.h"

namespace railhop {

canvasManager* canvasManager::instance = nullptr;

void canvasManager::awake() { instance = this; }

void canvasManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void canvasManager::setMoneyText() {}
void canvasManager::setFuel(float /*fuel*/) {}
void canvasManager::lowFuelIndicate() {}
void canvasManager::BlinkPainEffect() {}
void canvasManager::IdleFuelIndicate() {}
void canvasManager::ShowPainEffect() {}
void canvasManager::showLossPanel(float /*inTime*/) {}
void canvasManager::showWinPanelCompleted(float /*inTime*/) {}
void canvasManager::showWinPanelPassengerLeft(float /*inTime*/) {}
void canvasManager::setEarnedMoneyText() {}
void canvasManager::showSmileEmoji(const Vec3& /*t*/) {}
void canvasManager::UpgradeShow() {}
void canvasManager::UpgradeHide() {}
void canvasManager::ToggleUpgradeSystem() {}
void canvasManager::showTut2() {}
void canvasManager::showLevelObjective() {}
void canvasManager::hideLevelObjective() {}
void canvasManager::setHealthSlider(float /*value*/) {}
void canvasManager::Restart() {}
void canvasManager::ShowingLossPanel() {}
void canvasManager::ShowingWinPanelCompleted() {}
void canvasManager::ShowingWinPanelPassengerLeft() {}
void canvasManager::painIn() {}
void canvasManager::painOut() {}
void canvasManager::hideModeCounter() {}

void canvasManager::describe(TypeBuilder<canvasManager>& t) {
    t.field("Canvas", &canvasManager::Canvas);
    t.field("healthSlider", &canvasManager::healthSlider);
    t.field("moneyText", &canvasManager::moneyText);
    t.field("upgradeSystem", &canvasManager::upgradeSystem);
    t.field("upPos", &canvasManager::upPos);
    t.field("DownPos", &canvasManager::DownPos);
    t.field("toggle", &canvasManager::toggle);
    t.field("msgText", &canvasManager::msgText);
    t.field("tut1", &canvasManager::tut1);
    t.field("tut2", &canvasManager::tut2);
    t.field("LossPanel", &canvasManager::LossPanel);
    t.field("winPanelCompleted", &canvasManager::winPanelCompleted);
    t.field("winPanelPassengerLeft", &canvasManager::winPanelPassengerLeft);
    t.field("passengerCounter", &canvasManager::passengerCounter);
    t.field("GoodsCounter", &canvasManager::GoodsCounter);
    t.field("fuelIndicator", &canvasManager::fuelIndicator);
    t.field("LowFuelObj", &canvasManager::LowFuelObj);
    t.field("levelObjective", &canvasManager::levelObjective);
    t.field("earnedMoney", &canvasManager::earnedMoney);
    t.field("leftPassengerTxt", &canvasManager::leftPassengerTxt);
    t.field("leftPassenger", &canvasManager::leftPassenger);
    t.field("thisGameEarned", &canvasManager::thisGameEarned);
    t.field("smileEmoji", &canvasManager::smileEmoji);
    t.field("shieldTimer", &canvasManager::shieldTimer);
    t.field("levelText", &canvasManager::levelText);
    t.field("painEffect", &canvasManager::painEffect);
    t.field("painEffectTo", &canvasManager::painEffectTo);
    t.field("blink", &canvasManager::blink);
    t.field("blinkTime", &canvasManager::blinkTime);
    t.field("rewardPanel", &canvasManager::rewardPanel);
    t.op("UpgradeShow", &canvasManager::UpgradeShow);
    t.op("UpgradeHide", &canvasManager::UpgradeHide);
    t.op("ToggleUpgradeSystem", &canvasManager::ToggleUpgradeSystem);
    t.op("showTut2", &canvasManager::showTut2);
    t.op("showLevelObjective", &canvasManager::showLevelObjective);
    t.op("hideLevelObjective", &canvasManager::hideLevelObjective);
    t.op("setHealthSlider", &canvasManager::setHealthSlider);
    t.op("Restart", &canvasManager::Restart);
}

}  // namespace railhop
