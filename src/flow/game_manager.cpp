/*
 * Runs a level scene from load to exit and is the meeting point of its money, fuel, shield and
 * coaches. The reward, driving and purchase paths change Money first and then pass through
 * saveMoney, which shows, stores and traces the new balance. Fuel is burnt frame by frame or set
 * in one step, with the gauge counting after it. A crash and an empty tank both go through
 * claimRunEnd, so whichever comes first decides the outcome. Other systems are reached through
 * their own static instances, which are tested for null before use.
 */
#include "flow/game_manager.h"

#include <algorithm>
#include <string>

#include "analytics/apps_flyer_controller.h"
#include "analytics/game_analytics_controller.h"
#include "flow/progress_keys.h"
#include "flow/splash_screen.h"
#include "flow/upgrade_system.h"
#include "hazards/arrow.h"
#include "hazards/collectable.h"
#include "hazards/health_system.h"
#include "platform/camera/camera.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/numeric/saturating.h"
#include "platform/particles/particle_effects.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/outline.h"
#include "platform/services/screen_wake.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "presentation/game_sounds.h"
#include "presentation/haptic_controller.h"
#include "presentation/my_fuel_slider.h"
#include "presentation/popup_pool.h"
#include "stations/boarding_collider.h"
#include "stations/my_wagon.h"
#include "stations/sit_manager.h"
#include "stations/train_manager.h"
#include "train/my_input.h"
#include "train/speed_manager.h"
#include "train/train_engine.h"
#include "train/wagon.h"

namespace railhop {

gameManager* gameManager::instance = nullptr;

namespace {
const Quat kNoRotation{1, 0, 0, 0};
}  // namespace

// ---- Lifecycle ----

void gameManager::awake() {
    // The most recently woken manager owns the pointer, which is why onDestroy compares before
    // clearing it.
    instance = this;
    // Without a preference store, Money keeps the value from the scene file, since it is also a
    // registered field.
    if (auto* prefs = scene().findService<PrefStore>()) Money = readSavedInt64(*prefs, keys::Money);
    if (canvasManager* hud = canvasManager::instance)
        if (Text* label = hud->levelText.get()) label->setText("Level " + std::to_string(runningLevel()));
    scene().time().setTargetFrameRate(300);
}

void gameManager::start() {
    // A level being played keeps the phone's screen on, until an end panel or the next scene.
    if (auto* wake = scene().findService<ScreenWake>()) wake->setWanted(true);
    // 1. Outline the track pieces that have a mesh.
    for (const Ref<GameObject>& piece : allTrack) {
        GameObject* object = piece.get();
        if (!object || !object->getComponent<MeshRenderer>()) continue;
        auto& outline = object->addComponent<Outline>();
        outline.color = outlineColor;
        outline.width = 2.0f;
        outline.mode = OutlineMode::VisibleOnly;
    }
    canvasManager* hud = canvasManager::instance;
    // 2. Money; 3. the gauge's maximum and the fuel.
    if (hud) {
        hud->setMoneyText();
        if (myFuelSlider* gauge = hud->fuelIndicator.get()) gauge->maxValue = maxFuel;
        hud->setFuel(Fuel);
    }
    // 4. The coaches bought earlier (the scene already has the first one).
    if (UpgradeSystem::instance) startRoutine(restoreCoaches(UpgradeSystem::instance->HowManyCoaches - 1));
    // 5. The level start, attribution first.
    if (AppsFlyerController::Instance) AppsFlyerController::Instance->OnLevelStart();
    if (GameAnalyticsController::Instance) GameAnalyticsController::Instance->OnLevelStart();
    // 6. The boarding triggers; 7. the money multiplier.
    setBoardingColliders();
    // Read once per scene start: a ticket level raised later changes rewards only if
    // costMultiplier is written as well.
    if (UpgradeSystem::instance) costMultiplier = UpgradeSystem::instance->ticketLevel;

    if (auto* report = scene().findService<StateReport>()) {
        // The values are read when the section is produced, not here, so the report follows the
        // live run. The coach count falls back to 0 without an UpgradeSystem, while
        // setBoardingColliders falls back to 1.
        report->add(*this, "game", [this](nlohmann::ordered_json& s) {
            s["Money"] = Money;
            s["Fuel"] = Fuel;
            s["shieldPower"] = shieldPower;
            s["gameState"] = EnumText<gstate>::nameOf(gameState);
            s["runOutcome"] = EnumText<runEnd>::nameOf(runOutcome);
            s["gameMode"] = EnumText<gMode>::nameOf(gameMode);
            s["costMultiplier"] = costMultiplier;
            s["HowManyCoaches"] = UpgradeSystem::instance ? UpgradeSystem::instance->HowManyCoaches : 0;
        });
        if (hud) hud->addHudSection(*report);
    }
}

void gameManager::onDestroy() {
    // If the next scene's manager has already woken, instance points at that one and must survive
    // the end of this one.
    if (instance == this) instance = nullptr;
    if (auto* wake = scene().findService<ScreenWake>()) wake->setWanted(false);
}

int gameManager::runningLevel() const { return runningLevelNumber(scene()); }

// `num` leaves out the coach already in the scene: with HowManyCoaches at 3, start passes 2 and
// two coaches are added; with 1 it passes 0 and the loop does nothing. The wait lets the rest of
// start finish first, so the train grows after the HUD and the boarding triggers are set up.
Routine gameManager::restoreCoaches(int num) {
    co_await WaitSeconds{0.01};
    for (int i = 0; i < num; ++i) addPassengerCoach();
}

// ---- The crash ----

bool gameManager::claimRunEnd(runEnd how) {
    // The first claim stays until clearRunEnd. If the run is already PassengersLeft and the tank
    // then runs dry, the outcome remains PassengersLeft and DecreaseFull shows no loss panel.
    if (runOutcome != runEnd::None) return false;
    runOutcome = how;
    return true;
}

// Returns string literals, so callers may keep the pointer. `unknown` breaks out to the general
// line at the end, as does a value without a case of its own.
const char* gameManager::lossCauseText(lossCause cause) {
    switch (cause) {
        case lossCause::fuel: return "Fuel Finished... \n FYI - Upgrade Fuel";
        case lossCause::wall: return "You hit a wall... \n FYI - Pick the other track or a shield";
        case lossCause::car: return "You hit a car... \n FYI - Let go while the barrier is down";
        case lossCause::otherTrain: return "You hit the other train... \n FYI - Let go and let it pass";
        case lossCause::obstacle: return "You hit an obstacle... \n FYI - A shield breaks it";
        case lossCause::unknown: break;
    }
    return "You crashed... \n FYI - Let go before you hit something";
}

void gameManager::LossCondition() { LossCondition(lossCause::unknown, std::string()); }

void gameManager::LossCondition(lossCause cause, const std::string& hit) {
    // A second detector, or a crash after the fuel ran out, meets a run that has ended: the
    // train still stops and tumbles, but the player is told only once.
    const bool endsRun = claimRunEnd(runEnd::Lost);
    // Each crash is recorded, also one after the run has ended; endsRun tells the deciding crash
    // from the later ones.
    if (scene().trace().enabled())
        scene().trace().record("crash", {{"hit", hit}, {"cause", EnumText<lossCause>::nameOf(cause)}, {"endsRun", endsRun}});
    if (endsRun) {
        if (HapticController::instance) HapticController::instance->HapticMedium();
        GameSounds::play(GameSound::Crash);
        if (myInput::instance) myInput::instance->wobble();
    }
    if (SpeedManager::instance) SpeedManager::instance->StopImmediately();
    if (TrainManager::instance) TrainManager::instance->mythrow();
    if (myInput::instance) myInput::instance->BreakTrain();
    if (cameraManger::instance) cameraManger::instance->gotoLossCam();
    if (endsRun)
        if (canvasManager* hud = canvasManager::instance) {
            hud->showLossPanel(3.0f);
            hud->setLossCause(lossCauseText(cause));
        }
    // Set last, so the steps above still run under the state from before the crash. It is set for
    // a repeated crash too, outside the endsRun test.
    gameState = gstate::UI;
}

// ---- Money ----

void gameManager::saveMoney(const char* source, std::int64_t amount) {
    // Call this only after Money has changed: the HUD and the store take the balance from the
    // field, while `amount` goes to the trace alone, negative for a purchase.
    if (canvasManager::instance) canvasManager::instance->setMoneyText();
    if (auto* prefs = scene().findService<PrefStore>()) prefs->setInt64(keys::Money, Money);
    Trace& trace = scene().trace();
    if (trace.enabled()) trace.record("money", {{"amount", amount}, {"balance", Money}, {"source", source}});
}

void gameManager::addMoney(int addmoney, Transform* t, bool showBlast) {
    // With addmoney 10 and costMultiplier 3, Money grows by 30 and the label reads $30, but
    // thisGameEarned grows by 10. The saturating helpers stop at the limits of the type instead of
    // wrapping round.
    const std::int64_t paid = saturating::mul(addmoney, costMultiplier);
    Money = saturating::add(Money, paid);
    if (canvasManager* hud = canvasManager::instance) hud->thisGameEarned = saturating::add(hud->thisGameEarned, addmoney);
    ShowMoneyPrefab(t, paid);
    // A null `t` drops the label and the effect, but the reward is still paid and saved.
    if (showBlast && t)
        if (GameObject* blast = moneyBlast.get()) {
            TrainEngine* engine = mainEngine.get();
            playEffect(scene(), *blast, t->position(), kNoRotation, 1.0f, 3.0, engine ? &engine->transform() : nullptr);
        }
    saveMoney("reward", paid);
}

void gameManager::ShowMoneyPrefab(Transform* t, std::int64_t money) {
    GameObject* label = moneyPrefab.get();
    const canvasManager* hud = canvasManager::instance;
    const Camera* camera = findMainCamera(scene());
    // The label is decoration: with no template, target or main camera it is left out, and the
    // caller's money is unaffected.
    if (!label || !t || !camera) return;
    const Vec3 screen = camera->worldToScreenPoint(t->position());
    const float jitter = scene().random().range(-30.0f, 30.0f);
    // The sideways offset keeps labels earned at one spot from stacking exactly. A target at
    // screen (400, 300) gets its label at y 350 and x between 370 and 430.
    const Vec3 at(screen.x + jitter, screen.y + 50.0f, screen.z);
    GameObject* canvas = hud ? hud->Canvas.get() : nullptr;
    PopupPool* pool = canvas ? &PopupPool::on(canvas->transform()) : nullptr;
    GameObject& copy = pool ? pool->lend(*label, at, kNoRotation) : scene().instantiate(*label, at, kNoRotation);
    if (canvas) copy.transform().setParent(&canvas->transform(), true);
    // Set after the parenting, so the local scale ends at 0.5 whatever the new parent did to it. A
    // copy lent by the pool gets it afresh on each use.
    copy.transform().setLocalScale(Vec3(0.5f));
    if (Transform* first = copy.transform().child(0))
        if (Text* text = first->gameObject().getComponent<Text>()) text->setText("$" + std::to_string(money));
    // A copy must end the way it began: a lent one goes back through the pool, and only one
    // instantiated here is destroyed. Destroying a lent copy would take it from under the pool.
    if (pool)
        pool->endAfter(copy, 3.0);
    else
        scene().destroy(copy, 3.0);
}

void gameManager::addMoneyWithoutText(int addmoney) {
    Money = saturating::add(Money, addmoney);
    if (canvasManager* hud = canvasManager::instance) hud->thisGameEarned = saturating::add(hud->thisGameEarned, addmoney);
    saveMoney("drive", addmoney);
}

// The multiplier is itself the amount, one unit times the ticket level. At multiplier 3 both Money
// and thisGameEarned grow by 3, whereas addMoney keeps the multiplier out of the run total.
void gameManager::moveTrainMoney() { addMoneyWithoutText(costMultiplier); }

void gameManager::deductMoney(int _deductmoney) {
    Money = saturating::sub(Money, _deductmoney);
    // Widened before the minus sign, because negating the lowest int would overflow.
    saveMoney("purchase", -std::int64_t{_deductmoney});
}

// ---- Fuel ----

void gameManager::DecreaseFull() {
    canvasManager* hud = canvasManager::instance;
    // Scaled by frame time, so the burn does not depend on the frame rate: at fuelRate 1, a tank
    // of 10 lasts 10 seconds of driving.
    Fuel -= fuelRate * static_cast<float>(scene().time().deltaTime());
    if (hud) hud->setFuel(Fuel);
    // Out of fuel ends the run only if nothing ended it before (a crash with the finger held).
    if (Fuel < 0.0f && hud && claimRunEnd(runEnd::Lost)) {
        // claimRunEnd stands last in the condition because it changes state: a frame with fuel
        // left, or without a HUD, must not use up the run's one end. gameState is left as it is
        // here; only LossCondition turns it to UI.
        hud->showLossPanel(3.0f);
        const char* message = lossCauseText(lossCause::fuel);
        if (Text* label = hud->msgText.get()) label->setText(message);
        hud->setLossCause(message);
        if (TrainManager::instance) TrainManager::instance->showInTrainEmoji();
        hud->lowFuelIndicate();
    }
    if (Fuel < 1.0f && hud) hud->BlinkPainEffect();
}

void gameManager::checkForFuel() {
    // Exactly 1 is a neutral point: DecreaseFull blinks only below it, and the tint is hidden only
    // above it.
    if (Fuel <= 1.0f) return;
    if (canvasManager* hud = canvasManager::instance)
        if (Image* tint = hud->painEffect.get()) tint->gameObject().setActive(false);
}

void gameManager::countFuelTo(float val, bool thenCheck) {
    const canvasManager* hud = canvasManager::instance;
    const myFuelSlider* gauge = hud ? hud->fuelIndicator.get() : nullptr;
    // Only the gauge moves over time; Fuel already holds its final value. The slider value is a
    // fraction of maxFuel: at 0.4 of 10 the count starts from 4, so adding 2 runs it from 4 to 6.
    // Without a gauge it starts at `val` and has no distance to cover.
    const float shown = gauge ? gauge->getSliderValue() * maxFuel : val;
    Tween tween = scene().service<TweenSystem>().floatFromTo(
        *this, shown, val,
        [](float v) {
            // The HUD is looked up at each step rather than captured, since it may be gone before
            // the count ends.
            if (canvasManager::instance) canvasManager::instance->setFuel(v);
        },
        0.7);
    // checkForFuel reads Fuel when the count ends, so fuel burnt during those 0.7 seconds is taken
    // into account.
    if (thenCheck) tween.onComplete([this] { checkForFuel(); });
}

void gameManager::upgradeFuel(float val) {
    Fuel = val;
    countFuelTo(Fuel, false);
}

void gameManager::addFuel(float val) {
    Fuel += val;
    countFuelTo(Fuel, true);
}

// ---- Shield ----

void gameManager::activateShield() {
    TrainEngine* engine = mainEngine.get();
    GameObject* shield = engine ? engine->shield.get() : nullptr;
    if (shield) {
        shield->setActive(true);
        scene().service<TweenSystem>().scale(shield->transform(), Vec3(0.033f), 0.5);
    }
    // Set outside the test above: the protection holds even when the engine has no shield object
    // to show.
    shieldPower = true;
    // Pickups at 0 and 2 seconds still end the shield at 3, because the first delayed call stays
    // in force.
    invoke("deActivateShield", 3.0, [this] { deActivateShield(); });
}

void gameManager::deActivateShield() {
    TrainEngine* engine = mainEngine.get();
    if (GameObject* shield = engine ? engine->shield.get() : nullptr) {
        // The callback runs half a second later, so it holds a Ref and tests it, in case the
        // shield object has been destroyed meanwhile.
        Ref<GameObject> shieldRef(shield);
        scene().service<TweenSystem>().scale(shield->transform(), Vec3(0.0f), 0.5).onComplete([shieldRef] {
            if (GameObject* s = shieldRef.get()) s->setActive(false);
        });
    }
    // Cleared while the shield is still shrinking, so the protection ends up to half a second
    // before the shield disappears from view.
    shieldPower = false;
}

// ---- Coaches ----

void gameManager::addPassengerCoach() {
    GameObject* coachTemplate = passengerCoach.get();
    Wagon* last = currentWagon.get();
    if (!coachTemplate || !last) return;
    GameObject& coach = scene().instantiate(*coachTemplate, parent.get(), false);
    Wagon* wagon = coach.getComponentInChildren<Wagon>(true);
    if (!wagon) return;
    // The new wagon is hooked onto the old last one before currentWagon moves on. When two coaches
    // are restored, the first hangs on the scene's last car and the second on the first coach;
    // moving currentWagon earlier would lose the wagon to hook onto.
    last->back = Ref<Wagon>(wagon);
    wagon->tweenScale();
    if (TrainEngine* engine = mainEngine.get()) engine->setNewWagon();
    if (myInput* input = myInput::instance) input->TrainVFX.push_back(wagon->tilt);
    currentWagon = Ref<Wagon>(wagon);
    // Called once the new tilt body is in TrainVFX and currentWagon names the new coach, so it
    // works on the lengthened train.
    if (myInput* input = myInput::instance) input->changeTiltVar();
    if (SitManager::instance) SitManager::instance->addToAllMyWagon(coach.getComponentInChildren<myWagon>(true));
    if (cameraManger::instance) cameraManger::instance->addOffsetToGameCam();
    if (myInput* input = myInput::instance) input->callUpDown(true);
    // The triggers follow HowManyCoaches, not the wagons counted here, so a purchase has to raise
    // that number before it adds the coach.
    setBoardingColliders();
}

// ---- End-of-level buttons ----

void gameManager::WinButton() {
    if (auto* prefs = scene().findService<PrefStore>()) {
        // The transaction lasts until the end of this block, so it is closed before a scene load
        // can begin below.
        const PrefTransaction runKeys(prefs);  // the four go back together or not at all
        prefs->setFloat(keys::TrainSpeed, 9.0f);
        prefs->setInt(keys::coach, 1);
        prefs->setInt(keys::CapacityForGoods, 6);
        prefs->setInt(keys::CapacityForPassenger, 4);
    }
    // Level 5 still opens the reward panel; level 6 leaves at once for a random scene.
    if (runningLevel() > 5) {
        scene().loadScene(scene().random().range(1, 6));
        return;
    }
    if (canvasManager* hud = canvasManager::instance)
        if (GameObject* panel = hud->rewardPanel.get()) panel->setActive(true);
}

// The level number serves directly as the scene index, so level 3 loads scene 3.
void gameManager::rewardButton() { scene().loadScene(runningLevel()); }

void gameManager::retryButton(bool final) {
    // Running level 4 goes back to 3; running level 1 would give 0 and is held at 1. The loader's
    // copy and the saved number change together, so this session and the next launch agree.
    if (final) {
        // Never below 1: a saved 0 would start the next launch on the loader's own scene.
        const int saved = std::max(runningLevel() - 1, 1);
        if (auto* prefs = scene().findService<PrefStore>()) prefs->setInt(keys::onLevel, saved);
        // The replay is the level just completed: it shows that number, and completing it
        // leads to the next one, not to the one after.
        if (splashScreen* loader = splashScreen::instance) loader->onLevel = saved;
        scene().log().write("LLL" + std::to_string(saved));
    }
    // Reloads by build index, not level number: past level 5 the scene is a random one, and the
    // replay must bring back that same scene.
    scene().loadScene(scene().buildIndex());
}

// ---- Resets used by the run restart ----

void gameManager::resetAllCollectables() {
    // Entries whose object is gone give null and are passed over, as in the other list loops here.
    for (const Ref<collectable>& c : allCollectables)
        if (collectable* item = c.get()) item->ResetCollectable();
}

void gameManager::BoardingColliderFalse() {
    for (const Ref<BoardingCollider>& b : boardingColliders)
        if (BoardingCollider* station = b.get()) station->falseAllTrigger();
}

void gameManager::setDirectional() {
    invoke("settingDirectional", 0.1, [this] { settingDirectional(); });
}

void gameManager::settingDirectional() {
    for (const Ref<arrow>& a : arrows)
        if (arrow* sign = a.get()) {
            sign->REsetThis();
            scene().log().write(sign->gameObject().name());
        }
}

void gameManager::setBoardingColliders() {
    scene().log().write("Collider");
    const int coaches = UpgradeSystem::instance ? UpgradeSystem::instance->HowManyCoaches : 1;
    for (const Ref<BoardingCollider>& b : boardingColliders)
        if (BoardingCollider* station = b.get()) station->setBoardingTrigger(coaches);
}

void gameManager::DealDamage() {
    if (healthSystem::instance) healthSystem::instance->setHealth(20.0f);
}

// ---- Registration ----

void gameManager::describe(TypeBuilder<gameManager>& t) {
    // These strings are the keys by which scene files and named calls find the members, so
    // renaming one breaks the data that uses it. runOutcome is left out because a run always loads
    // with no end claimed.
    t.field("gameMode", &gameManager::gameMode);
    t.field("gameState", &gameManager::gameState);
    t.field("mainEngine", &gameManager::mainEngine);
    t.field("outlineColor", &gameManager::outlineColor);
    t.field("Fuel", &gameManager::Fuel);
    t.field("fuelRate", &gameManager::fuelRate);
    t.field("maxFuel", &gameManager::maxFuel);
    t.field("allTrack", &gameManager::allTrack);
    t.field("Money", &gameManager::Money);
    t.field("moneyPrefab", &gameManager::moneyPrefab);
    t.field("moneyBlast", &gameManager::moneyBlast);
    t.field("costMultiplier", &gameManager::costMultiplier);
    t.field("passengerCoach", &gameManager::passengerCoach);
    t.field("parent", &gameManager::parent);
    t.field("currentWagon", &gameManager::currentWagon);
    t.field("shieldPower", &gameManager::shieldPower);
    t.field("confetti", &gameManager::confetti);
    t.field("allCollectables", &gameManager::allCollectables);
    t.field("boardingColliders", &gameManager::boardingColliders);
    t.field("arrows", &gameManager::arrows);
    // The cast picks the overload without arguments; the bare name would be ambiguous.
    t.op("LossCondition", static_cast<void (gameManager::*)()>(&gameManager::LossCondition));
    t.op("moveTrainMoney", &gameManager::moveTrainMoney);
    t.op("deductMoney", &gameManager::deductMoney);
    t.op("checkForFuel", &gameManager::checkForFuel);
    t.op("upgradeFuel", &gameManager::upgradeFuel);
    t.op("addFuel", &gameManager::addFuel);
    t.op("activateShield", &gameManager::activateShield);
    t.op("deActivateShield", &gameManager::deActivateShield);
    t.op("addPassengerCoach", &gameManager::addPassengerCoach);
    t.op("WinButton", &gameManager::WinButton);
    t.op("rewardButton", &gameManager::rewardButton);
    t.op("retryButton", &gameManager::retryButton);
    t.op("resetAllCollectables", &gameManager::resetAllCollectables);
    t.op("BoardingColliderFalse", &gameManager::BoardingColliderFalse);
    t.op("setDirectional", &gameManager::setDirectional);
    t.op("setBoardingColliders", &gameManager::setBoardingColliders);
    t.op("DealDamage", &gameManager::DealDamage);
}

void gameManager::checkSceneEntry(const ComponentEntryCheck& check) {
    // A missing key and an explicit null are both rejected, and the end test must come first
    // because the iterator is dereferenced after it. Only presence is checked, so the methods
    // above still test mainEngine before using it.
    const auto engine = check.entry.find("mainEngine");
    if (engine == check.entry.end() || engine->is_null())
        check.error("field \"mainEngine\": a game manager needs the player's engine");
}

}  // namespace railhop
