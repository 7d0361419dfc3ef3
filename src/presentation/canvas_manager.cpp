#include "presentation/canvas_manager.h"

#include <string>

#include "analytics/apps_flyer_controller.h"
#include "analytics/game_analytics_controller.h"
#include "flow/game_manager.h"
#include "flow/progress_keys.h"
#include "flow/splash_screen.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/pref_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/camera_manger.h"
#include "presentation/my_fuel_slider.h"
#include "presentation/shield_timer.h"

namespace railhop {

canvasManager* canvasManager::instance = nullptr;

void canvasManager::awake() { instance = this; }

void canvasManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

namespace {
GameObject* objectOf(const Ref<Image>& image) { return image ? &image.get()->gameObject() : nullptr; }
void setActive(GameObject* object, bool active) {
    if (object) object->setActive(active);
}
}  // namespace

void canvasManager::setMoneyText() {
    if (Text* label = moneyText.get())
        label->setText("$" + std::to_string(gameManager::instance ? gameManager::instance->Money : 0));
}

void canvasManager::setFuel(float fuel) {
    if (myFuelSlider* gauge = fuelIndicator.get()) gauge->fillSliderAmount(fuel);
}

void canvasManager::setEarnedMoneyText() {
    const std::string earned = std::to_string(thisGameEarned);
    for (const Ref<Text>& label : earnedMoney)
        if (Text* t = label.get()) t->setText(earned);
}

void canvasManager::lowFuelIndicate() {
    GameObject* sign = LowFuelObj.get();
    if (!sign) return;
    sign->setActive(true);
    Transform& t = sign->transform();
    t.setLocalScale(Vec3(1.0f));
    scene().service<TweenSystem>().punchScale(t, Vec3(1.0f / 3.0f), 1.0, 10, 1.0f).onComplete([&t] {
        t.setLocalScale(Vec3(1.0f));
    });
}

void canvasManager::IdleFuelIndicate() {
    if (myFuelSlider* gauge = fuelIndicator.get())
        if (Animator* anim = gauge->getComponent<Animator>()) anim->crossFade("Idle", 0.0f);
    setActive(LowFuelObj.get(), false);
}

void canvasManager::ShowPainEffect() {
    Image* tint = painEffect.get();
    if (!tint) return;
    dColor = tint->getColor();
    tint->setColor(painEffectTo);
    tint->gameObject().setActive(true);
    TweenSystem& tweens = scene().service<TweenSystem>();
    Ref<Image> tintRef(tint);
    tweenColor(*this, tweens, *tint, dColor, 0.5).onComplete([this, tintRef] {
        Image* t = tintRef.get();
        if (!t) return;
        tweenColor(*this, scene().service<TweenSystem>(), *t, painEffectTo, 0.5).onComplete([this, tintRef] {
            if (Image* done = tintRef.get()) {
                done->gameObject().setActive(false);
                done->setColor(dColor);
            }
        });
    });
}

void canvasManager::BlinkPainEffect() {
    if (blink) return;
    Image* tint = painEffect.get();
    if (!tint) return;
    blink = true;
    dColor = tint->getColor();
    tint->setColor(painEffectTo);
    tint->gameObject().setActive(true);
    painIn();
    if (myFuelSlider* gauge = fuelIndicator.get())
        if (Animator* anim = gauge->getComponent<Animator>()) anim->crossFade("lowFuel", 0.0f);
}

void canvasManager::painIn() {
    if (Image* tint = painEffect.get())
        tweenColor(*this, scene().service<TweenSystem>(), *tint, dColor, blinkTime).onComplete([this] { painOut(); });
}

void canvasManager::painOut() {
    if (Image* tint = painEffect.get())
        tweenColor(*this, scene().service<TweenSystem>(), *tint, painEffectTo, blinkTime).onComplete([this] { painIn(); });
}

GameObject* canvasManager::modeCounter() const {
    const gameManager* game = gameManager::instance;
    if (!game) return nullptr;
    return game->gameMode == gameManager::gMode::goodsMode ? GoodsCounter.get() : passengerCounter.get();
}

void canvasManager::hideModeCounter() { setActive(modeCounter(), false); }

void canvasManager::showLossPanel(float inTime) {
    setEarnedMoneyText();
    if (AppsFlyerController::Instance) AppsFlyerController::Instance->OnLevelFail();
    if (GameAnalyticsController::Instance) GameAnalyticsController::Instance->OnLevelFail();
    hideModeCounter();
    if (cameraManger::instance) cameraManger::instance->gotoWinCam();
    invoke("ShowingLossPanel", inTime, [this] { ShowingLossPanel(); });
}

void canvasManager::showEndPanel(GameObject* panel) {
    setActive(objectOf(painEffect), false);
    setActive(fuelIndicator ? &fuelIndicator.get()->gameObject() : nullptr, false);
    setActive(panel, true);
}

void canvasManager::ShowingLossPanel() { showEndPanel(LossPanel.get()); }

void canvasManager::reportCompleted() {
    setEarnedMoneyText();
    if (AppsFlyerController::Instance) AppsFlyerController::Instance->OnLevelComplete();
    if (GameAnalyticsController::Instance) GameAnalyticsController::Instance->OnLevelComplete();
}

void canvasManager::showWinPanelCompleted(float inTime) {
    reportCompleted();
    if (splashScreen* loader = splashScreen::instance) {
        ++loader->onLevel;
        if (auto* prefs = scene().findService<PrefStore>()) prefs->setInt(keys::onLevel, loader->onLevel);
    }
    hideModeCounter();
    invoke("ShowingWinPanelCompleted", inTime, [this] { ShowingWinPanelCompleted(); });
}

void canvasManager::ShowingWinPanelCompleted() { showEndPanel(winPanelCompleted.get()); }

void canvasManager::showWinPanelPassengerLeft(float inTime) {
    reportCompleted();
    hideModeCounter();
    invoke("ShowingWinPanelPassengerLeft", inTime, [this] { ShowingWinPanelPassengerLeft(); });
}

void canvasManager::ShowingWinPanelPassengerLeft() {
    if (Text* label = leftPassengerTxt.get()) label->setText(std::to_string(leftPassenger));
    showEndPanel(winPanelPassengerLeft.get());
}

void canvasManager::showSmileEmoji(const Vec3& t) {
    scene().log().write("Smile");
    GameObject* smile = smileEmoji.get();
    const Camera* camera = findMainCamera(scene());
    if (!smile || !camera) return;
    const Vec3 screen = camera->worldToScreenPoint(t);
    const float jitter = scene().random().range(-30.0f, 30.0f);
    GameObject& copy = scene().instantiate(*smile, Vec3(screen.x + jitter, screen.y + 50.0f, screen.z), Quat(1, 0, 0, 0));
    if (GameObject* canvas = Canvas.get()) copy.transform().setParent(&canvas->transform(), true);
    copy.transform().setLocalScale(Vec3(0.5f));
}

void canvasManager::setHealthSlider(float value) {
    if (Slider* slider = healthSlider.get()) slider->setValue(value);
}

// The upgrade panel, the tutorials, the objective card and the run restart come with the HUD.
void canvasManager::UpgradeShow() {}
void canvasManager::UpgradeHide() {}
void canvasManager::ToggleUpgradeSystem() {}
void canvasManager::showTut2() {}
void canvasManager::showLevelObjective() {}
void canvasManager::hideLevelObjective() {}
void canvasManager::Restart() {}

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
