/*
 * Runs the level's HUD: labels, fuel gauge, pain tint, upgrade panel, tutorials, popups and end
 * panels. A request to end the run updates the earned money, analytics and, for a completed level,
 * the saved level at once, then opens its panel through a delayed call that ends in showEndPanel.
 * Tint and panel animations are tweens chained by completion callbacks, with their handles kept so
 * that later code can stop them. forgetEndedRun drops what an ended run still has pending.
 * lateUpdate compares the panels with their last known state to trace changes, whoever made them.
 */
#include "presentation/canvas_manager.h"

#include <string>

#include "analytics/apps_flyer_controller.h"
#include "analytics/game_analytics_controller.h"
#include "flow/game_manager.h"
#include "flow/progress_keys.h"
#include "flow/run_restart.h"
#include "flow/splash_screen.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/prefs/pref_store.h"
#include "platform/services/screen_wake.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_tweens.h"
#include "presentation/camera_manger.h"
#include "presentation/my_fuel_slider.h"
#include "presentation/popup_pool.h"
#include "presentation/shield_timer.h"
#include "presentation/text_effects.h"

namespace railhop {

canvasManager* canvasManager::instance = nullptr;

namespace {
GameObject* objectOf(const Ref<Image>& image) { return image ? &image.get()->gameObject() : nullptr; }
// An unset label gives null, which keeps it apart from a label whose text is empty. Both branches
// build an ordered_json because the conditional needs one common type.
nlohmann::ordered_json textOf(const Ref<Text>& label) {
    const Text* t = label.get();
    return t ? nlohmann::ordered_json(t->text) : nlohmann::ordered_json(nullptr);
}
// Accepts null, so callers can pass the object of an unset reference without testing it first.
void setActive(GameObject* object, bool active) {
    if (object) object->setActive(active);
}

// The order must match the cases of panelObject: the same index picks the name here, the object
// there and the remembered state in panelShown_. A new panel needs its place in each of them.
constexpr const char* kPanelNames[] = {"LossPanel", "winPanelCompleted", "winPanelPassengerLeft", "rewardPanel",
                                       "upgradeSystem", "tut1", "tut2", "levelObjective"};
}  // namespace

void canvasManager::awake() { instance = this; }

void canvasManager::start() {
    // Panels as the scene left them: only changes from here on are traced.
    for (std::size_t i = 0; i < kPanelCount; ++i) panelShown_[i] = panelActive(i);
    setMoneyText();
    // The presence of the key marks the tutorial as shown, not its value, so storing 0 is enough.
    // Without a pref store this tutorial stays away, while showTut2 shows its own every time.
    if (PrefStore* prefs = scene().findService<PrefStore>(); prefs && !prefs->hasKey(keys::tut1)) {
        setActive(tut1.get(), true);
        UpgradeHide();
        prefs->setInt(keys::tut1, 0);
    }
    setActive(fuelIndicator ? &fuelIndicator.get()->gameObject() : nullptr, true);
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "panels", [this](nlohmann::ordered_json& s) { writeState(s); });
    // Copies are made ahead here, at scene start, so that a busy moment in play can borrow them.
    preparePopups();
}

// Clears the pointer only while it still means this object; if another canvasManager has woken
// since, its registration must survive this one's end.
void canvasManager::onDestroy() {
    if (instance == this) instance = nullptr;
}


void canvasManager::setMoneyText() {
    // Without a game manager the label reads $0.
    if (Text* label = moneyText.get())
        label->setText("$" + std::to_string(gameManager::instance ? gameManager::instance->Money : 0));
}

void canvasManager::setFuel(float fuel) {
    if (myFuelSlider* gauge = fuelIndicator.get()) gauge->fillSliderAmount(fuel);
}

// Called when an end panel is requested, not when it opens, so money earned during the delay does
// not show unless this runs again.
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
    // Back to normal size first, so a punch that begins while an earlier one still runs does not
    // take a stretched sign as its start. The callback sets 1 again to end on the exact size.
    t.setLocalScale(Vec3(1.0f));
    scene().service<TweenSystem>().punchScale(t, Vec3(1.0f / 3.0f), 1.0, 10, 1.0f).onComplete([&t] {
        t.setLocalScale(Vec3(1.0f));
    });
}

// Resets the gauge's animation and the sign only; a running blink of the tint goes on.
void canvasManager::IdleFuelIndicate() {
    if (myFuelSlider* gauge = fuelIndicator.get())
        if (Animator* anim = gauge->getComponent<Animator>()) anim->crossFade("Idle", 0.0f);
    setActive(LowFuelObj.get(), false);
}

void canvasManager::ShowPainEffect() {
    Image* tint = painEffect.get();
    if (!tint) return;
    // Kept before the jump to painEffectTo, because it is both the target of the first leg and the
    // colour put back at the end.
    dColor = tint->getColor();
    tint->setColor(painEffectTo);
    tint->gameObject().setActive(true);
    TweenSystem& tweens = scene().service<TweenSystem>();
    // The callbacks run later, when the image may be gone, so they hold a reference and look it up
    // again instead of keeping the pointer.
    Ref<Image> tintRef(tint);
    // The flash lasts 1 s: 0.5 s from painEffectTo to the tint's own colour, then 0.5 s back to
    // painEffectTo, after which the tint is hidden and recoloured. The second leg replaces
    // flashLeg_, so the handle belongs to the leg that is running.
    flashLeg_ = tweenColor(*this, tweens, *tint, dColor, 0.5).onComplete([this, tintRef] {
        Image* t = tintRef.get();
        if (!t) return;
        flashLeg_ = tweenColor(*this, scene().service<TweenSystem>(), *t, painEffectTo, 0.5).onComplete([this, tintRef] {
            if (Image* done = tintRef.get()) {
                done->gameObject().setActive(false);
                done->setColor(dColor);
            }
        });
    });
}

void canvasManager::BlinkPainEffect() {
    // A second call during the blink would read dColor from a half-blended tint and start a second
    // chain beside the first, so it is turned away.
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

// painIn and painOut start each other on completion, so the blink has no end of its own: it runs
// until blinkLeg_ is killed or the image is gone. One full cycle takes twice blinkTime, and each
// leg stores its handle anew for forgetEndedRun.
void canvasManager::painIn() {
    if (Image* tint = painEffect.get())
        blinkLeg_ = tweenColor(*this, scene().service<TweenSystem>(), *tint, dColor, blinkTime).onComplete([this] { painOut(); });
}

void canvasManager::painOut() {
    if (Image* tint = painEffect.get())
        blinkLeg_ =
            tweenColor(*this, scene().service<TweenSystem>(), *tint, painEffectTo, blinkTime).onComplete([this] { painIn(); });
}

// Every mode but goodsMode uses the passenger counter. Null, without a game manager, makes
// hideModeCounter do nothing.
GameObject* canvasManager::modeCounter() const {
    const gameManager* game = gameManager::instance;
    if (!game) return nullptr;
    return game->gameMode == gameManager::gMode::goodsMode ? GoodsCounter.get() : passengerCounter.get();
}

void canvasManager::hideModeCounter() { setActive(modeCounter(), false); }

// Serves the loss and also the end with passengers left, which therefore counts as a failed level
// in analytics although its panel is a win panel by name.
void canvasManager::reportFailed() {
    if (AppsFlyerController::Instance) AppsFlyerController::Instance->OnLevelFail();
    if (GameAnalyticsController::Instance) GameAnalyticsController::Instance->OnLevelFail();
}

void canvasManager::showLossPanel(float inTime) {
    setEarnedMoneyText();
    reportFailed();
    hideModeCounter();
    // The view changes now, ahead of the panel. cameraManger ignores the request when a game
    // manager is there and its state is not Game, so the state must not have moved on before this
    // call.
    if (cameraManger::instance) cameraManger::instance->gotoWinCam();
    invoke("ShowingLossPanel", inTime, [this] { ShowingLossPanel(); });
}

// The common last step of all three end panels. The tint and gauge are hidden first so that they
// do not stay on screen with the panel; this happens even when the panel itself is unset.
void canvasManager::showEndPanel(GameObject* panel) {
    if (auto* wake = scene().findService<ScreenWake>()) wake->setWanted(false);  // the screen may dim now
    setActive(objectOf(painEffect), false);
    setActive(fuelIndicator ? &fuelIndicator.get()->gameObject() : nullptr, false);
    setActive(panel, true);
}

void canvasManager::ShowingLossPanel() { showEndPanel(LossPanel.get()); }

void canvasManager::setLossCause(const std::string& text) {
    if (Text* label = lossCause.get()) label->setText(text);
}

void canvasManager::reportCompleted() {
    setEarnedMoneyText();
    if (AppsFlyerController::Instance) AppsFlyerController::Instance->OnLevelComplete();
    if (GameAnalyticsController::Instance) GameAnalyticsController::Instance->OnLevelComplete();
}

void canvasManager::showWinPanelCompleted(float inTime) {
    reportCompleted();
    // A level run without the first scene has no loader: the saved level still advances.
    const int next = runningLevelNumber(scene()) + 1;
    // With level 4 running, both the loader and the store get 5. This is done before the delayed
    // call, so the advance does not depend on the panel ever opening.
    if (splashScreen* loader = splashScreen::instance) loader->onLevel = next;
    if (auto* prefs = scene().findService<PrefStore>()) prefs->setInt(keys::onLevel, next);
    hideModeCounter();
    invoke("ShowingWinPanelCompleted", inTime, [this] { ShowingWinPanelCompleted(); });
}

void canvasManager::ShowingWinPanelCompleted() { showEndPanel(winPanelCompleted.get()); }

// Unlike showWinPanelCompleted this leaves the saved level alone, so the same level stays the
// current one, and unlike showLossPanel it does not touch the camera.
void canvasManager::showWinPanelPassengerLeft(float inTime) {
    setEarnedMoneyText();
    reportFailed();
    hideModeCounter();
    invoke("ShowingWinPanelPassengerLeft", inTime, [this] { ShowingWinPanelPassengerLeft(); });
}

void canvasManager::ShowingWinPanelPassengerLeft() {
    // Read when the panel opens, so changes to leftPassenger during the delay still count, whereas
    // the earned money was written at the request.
    if (Text* label = leftPassengerTxt.get()) label->setText(std::to_string(leftPassenger));
    showEndPanel(winPanelPassengerLeft.get());
}

void canvasManager::showSmileEmoji(const Vec3& t) {
    scene().log().write("Smile");
    GameObject* smile = smileEmoji.get();
    const Camera* camera = findMainCamera(scene());
    if (!smile || !camera) return;
    const Vec3 screen = camera->worldToScreenPoint(t);
    // Spreads smiles sideways so that several from one spot do not cover each other. A passenger
    // at screen point (400, 300) with a jitter of -12 gets the smile at (388, 350).
    const float jitter = scene().random().range(-30.0f, 30.0f);
    const Vec3 at(screen.x + jitter, screen.y + 50.0f, screen.z);
    // The member Canvas hides the UI class of the same name inside this class. With it set, the
    // copy is borrowed from that canvas's pool; without it, a new object is made and left outside
    // any canvas.
    GameObject* canvas = Canvas.get();
    GameObject& copy = canvas ? PopupPool::on(canvas->transform()).lend(*smile, at, Quat(1, 0, 0, 0))
                              : scene().instantiate(*smile, at, Quat(1, 0, 0, 0));
    if (canvas) copy.transform().setParent(&canvas->transform(), true);
    // Set after the parent, so the half size holds relative to the canvas whatever the change of
    // parent did to the scale.
    copy.transform().setLocalScale(Vec3(0.5f));
}

void canvasManager::preparePopups() {
    // As many as a busy moment shows at once: a full train's fares paid out within a label's
    // 3 s, a platform's crowd boarding, a word again before the last one has faded.
    constexpr std::size_t kMoneyLabels = 12, kSmiles = 8, kCopiesOfEachWord = 2;
    GameObject* canvas = Canvas.get();
    if (!canvas) return;
    // Uses the same canvas transform as showSmileEmoji, so the smiles prepared here are in the
    // pool it borrows from. Templates that are unset, or whose owner has no instance yet, are
    // skipped.
    PopupPool& pool = PopupPool::on(canvas->transform());
    if (gameManager* game = gameManager::instance)
        if (GameObject* label = game->moneyPrefab.get()) pool.prepare(*label, kMoneyLabels);
    if (GameObject* smile = smileEmoji.get()) pool.prepare(*smile, kSmiles);
    if (TextEffects* words = TextEffects::instance)
        for (int i = 0; i < TextEffects::kTextCount; ++i)
            if (GameObject* word = words->templateOf(static_cast<TextEffects::texts>(i))) pool.prepare(*word, kCopiesOfEachWord);
}

void canvasManager::setHealthSlider(float value) {
    if (Slider* slider = healthSlider.get()) slider->setValue(value);
}

// ---- The upgrade panel ----

void canvasManager::slideUpgradePanel(float to, double duration, float handleAngle) {
    TweenSystem& tweens = scene().service<TweenSystem>();
    GameObject* panel = upgradeSystem.get();
    if (UiRect* rect = panel ? panel->getComponent<UiRect>() : nullptr) {
        // A slide still running would write the same y as the new one, and the callback added by
        // UpgradeHide would later switch off a panel that has just been opened again.
        panelSlide_.kill();
        panelSlide_ = tweenAnchoredPositionY(*this, tweens, *rect, to, duration);
    }
    // The handle turns in its own 0.15 s, independent of the slide and even when the panel has no
    // UiRect.
    if (Button* handle = toggle.get()) tweens.localRotateEuler(handle->transform(), Vec3(0, 0, handleAngle), 0.15);
}

void canvasManager::UpgradeShow() {
    setActive(upgradeSystem.get(), true);
    down = false;
    slideUpgradePanel(upPos, 0.35, -90.0f);
}

void canvasManager::UpgradeHide() {
    down = true;
    slideUpgradePanel(DownPos, 0.5, 90.0f);
    // The callback goes on the slide just started, so the panel stays visible on its way down and
    // is switched off only at DownPos. It holds a reference because the panel may be gone by then.
    Ref<GameObject> panel = upgradeSystem;
    panelSlide_.onComplete([panel] {
        if (GameObject* p = panel.get()) p->setActive(false);
    });
}

// Lowers the panel without switching it off, unlike UpgradeHide. Called during an UpgradeHide
// slide it finds down set, replaces that slide and brings the panel back up.
void canvasManager::ToggleUpgradeSystem() {
    if (down) {
        down = false;
        slideUpgradePanel(upPos, 0.35, -90.0f);
    } else {
        down = true;
        slideUpgradePanel(DownPos, 0.5, 90.0f);
    }
}

// ---- Tutorials and the objective card ----

void canvasManager::showTut2() {
    PrefStore* prefs = scene().findService<PrefStore>();
    // Without a pref store nothing can remember the tutorial, so it is shown on each call.
    if (prefs && prefs->hasKey(keys::tut2)) return;
    setActive(tut2.get(), true);
    if (prefs) prefs->setInt(keys::tut2, 0);
}

void canvasManager::showLevelObjective() {
    GameObject* card = levelObjective.get();
    if (!card) return;
    card->setActive(true);
    if (CanvasGroup* group = card->getComponent<CanvasGroup>()) {
        // The tween takes its start from the current alpha; without this a card left at 1 would
        // appear at once with no fade. A card that has no CanvasGroup does appear at once.
        group->setAlpha(0.0f);
        tweenAlpha(*this, scene().service<TweenSystem>(), *group, 1.0f, 0.5);
    }
}

void canvasManager::hideLevelObjective() {
    GameObject* card = levelObjective.get();
    if (!card) return;
    CanvasGroup* group = card->getComponent<CanvasGroup>();
    // With no group there is nothing to fade, so the card goes at once; otherwise it must stay
    // active until alpha reaches 0, or the fade would not be seen.
    if (!group) {
        card->setActive(false);
        return;
    }
    Ref<GameObject> cardRef(card);
    tweenAlpha(*this, scene().service<TweenSystem>(), *group, 0.0f, 0.5).onComplete([cardRef] {
        if (GameObject* c = cardRef.get()) c->setActive(false);
    });
}

// ---- The run restart ----

void canvasManager::Restart() { restartRun(*this); }

void canvasManager::forgetEndedRun() {
    // The blink's and the flash's completed legs started their next ones: stop those, so no
    // blink shows until the next BlinkPainEffect, and the tint keeps its own colour.
    blinkLeg_.kill();
    flashLeg_.kill();
    // A killed flash never reaches the step that puts the colour back, and a blink has no such
    // step, so it is done here.
    if (Image* tint = painEffect.get()) tint->setColor(dColor);
    // The run that ended is over for good: an end panel it still had pending stays away, and
    // the next loss or win ends the new run.
    cancelInvoke("ShowingLossPanel");
    // Cancelled by name, so other delayed calls of this component are kept. The names must equal
    // those given to invoke. A level number that showWinPanelCompleted has already stored is not
    // taken back.
    cancelInvoke("ShowingWinPanelCompleted");
    cancelInvoke("ShowingWinPanelPassengerLeft");
}

// ---- Panels in the trace and the state snapshot ----

GameObject* canvasManager::panelObject(std::size_t i) const {
    switch (i) {
    case 0: return LossPanel.get();
    case 1: return winPanelCompleted.get();
    case 2: return winPanelPassengerLeft.get();
    case 3: return rewardPanel.get();
    case 4: return upgradeSystem.get();
    case 5: return tut1.get();
    case 6: return tut2.get();
    case 7: return levelObjective.get();
    default: return nullptr;
    }
}

bool canvasManager::panelActive(std::size_t i) const {
    const GameObject* panel = panelObject(i);
    // A panel that is switched on under an inactive parent counts as hidden, as does an unset one.
    return panel && panel->activeInHierarchy();
}

// Polling catches changes made by any code, at the price that a panel opened and closed again
// between two late updates leaves no record.
void canvasManager::lateUpdate() {
    Trace& trace = scene().trace();
    for (std::size_t i = 0; i < kPanelCount; ++i) {
        const bool shown = panelActive(i);
        if (shown == panelShown_[i]) continue;
        // Updated even while the trace is off, so switching the trace on later does not report old
        // changes as new.
        panelShown_[i] = shown;
        if (trace.enabled()) trace.record("panel", {{"name", kPanelNames[i]}, {"shown", shown}});
    }
}

void canvasManager::writeState(nlohmann::ordered_json& s) const {
    nlohmann::ordered_json active = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < kPanelCount; ++i)
        if (panelActive(i)) active.push_back(kPanelNames[i]);
    s["active"] = std::move(active);
    const GameObject* panel = upgradeSystem.get();
    const UiRect* rect = panel ? panel->getComponent<UiRect>() : nullptr;
    // A y of 0 also stands for a missing panel or UiRect. During a slide, down already tells the
    // direction while y still shows the way left to go.
    s["upgradePanel"] = {{"down", down}, {"y", rect ? rect->anchoredPosition().y : 0.0f}};
    auto textOn = [](const GameObject* object) -> nlohmann::ordered_json {
        const Text* t = object ? object->getComponentInChildren<Text>(true) : nullptr;
        return t ? nlohmann::ordered_json(t->text) : nlohmann::ordered_json(nullptr);
    };
    auto counter = [&](const Ref<GameObject>& c) -> nlohmann::ordered_json {
        const GameObject* object = c.get();
        // A counter missing from the scene becomes null as a whole, while one that is only hidden
        // keeps its text with shown false.
        if (!object) return nullptr;
        return {{"shown", object->activeInHierarchy()}, {"text", textOn(object)}};
    };
    s["passengerCounter"] = counter(passengerCounter);
    s["GoodsCounter"] = counter(GoodsCounter);
    s["leftPassengerTxt"] = textOf(leftPassengerTxt);
    s["leftPassenger"] = leftPassenger;
    const Image* tint = painEffect.get();
    s["tint"] = {{"shown", tint && tint->gameObject().activeInHierarchy()},
                 {"color", tint ? nlohmann::ordered_json::array({tint->color.r, tint->color.g, tint->color.b, tint->color.a})
                                : nlohmann::ordered_json(nullptr)}};
    s["blink"] = blink;
    const GameObject* sign = LowFuelObj.get();
    s["lowFuelSign"] = sign && sign->activeInHierarchy();
    const myFuelSlider* gauge = fuelIndicator.get();
    s["fuelGaugeShown"] = gauge && gauge->gameObject().activeInHierarchy();
    // The member shieldTimer hides the class of that name here, so the type needs its full
    // qualification.
    const ::railhop::shieldTimer* timer = shieldTimer.get();
    const Image* fill = timer ? timer->Timer.get() : nullptr;
    s["shieldTimer"] = timer ? nlohmann::ordered_json{{"shown", timer->gameObject().activeInHierarchy()},
                                                      {"fill", fill ? fill->fillAmount() : 0.0f},
                                                      {"scale", timer->transform().localScale().x}}
                             : nlohmann::ordered_json(nullptr);
}

// Kept apart from the "panels" section that start registers: the caller decides whether and to
// which report the HUD values are added.
void canvasManager::addHudSection(StateReport& report) {
    report.add(*this, "hud", [this](nlohmann::ordered_json& s) { writeHudState(s); });
}

void canvasManager::writeHudState(nlohmann::ordered_json& s) const {
    s["levelText"] = textOf(levelText);
    s["moneyText"] = textOf(moneyText);
    s["msgText"] = textOf(msgText);
    nlohmann::ordered_json earned = nlohmann::ordered_json::array();
    for (const Ref<Text>& label : earnedMoney) earned.push_back(textOf(label));
    s["earnedMoney"] = std::move(earned);
    s["thisGameEarned"] = thisGameEarned;
    const myFuelSlider* gauge = fuelIndicator.get();
    // Reads 0 without a gauge, the same as an empty one; fuelGaugeShown in the panels section
    // helps to tell them apart.
    s["fuelGauge"] = gauge ? gauge->getSliderValue() : 0.0f;
}

// The strings are the names by which scene data and named calls reach these members, so renaming
// one breaks whatever uses it. Run values such as thisGameEarned, leftPassenger and blink are
// fields too, so a scene can set their start. The three delayed end-panel requests are not among
// the ops.
void canvasManager::describe(TypeBuilder<canvasManager>& t) {
    t.field("Canvas", &canvasManager::Canvas);
    t.field("healthSlider", &canvasManager::healthSlider);
    t.field("moneyText", &canvasManager::moneyText);
    t.field("upgradeSystem", &canvasManager::upgradeSystem);
    t.field("upPos", &canvasManager::upPos);
    t.field("DownPos", &canvasManager::DownPos);
    t.field("toggle", &canvasManager::toggle);
    t.field("msgText", &canvasManager::msgText);
    t.field("lossCause", &canvasManager::lossCause);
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
    t.op("setMoneyText", &canvasManager::setMoneyText);
    t.op("IdleFuelIndicate", &canvasManager::IdleFuelIndicate);
}

}  // namespace railhop
