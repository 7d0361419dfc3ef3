// The game manager on the drive test level: first launch, coaches bought earlier, money,
// fuel, the shield, the crash and the end-of-level buttons.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "flow/game_manager.h"
#include "flow/splash_screen.h"
#include "flow/upgrade_system.h"
#include "level_test.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/outline.h"
#include "platform/spline/spline_follower.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "train/my_input.h"
#include "train/speed_manager.h"
#include "train/tilt.h"
#include "train/train_engine.h"
#include "train/wagon.h"

namespace railhop {
namespace {

// The lookups below fetch the component anew at each call, which matters in tests that load the
// level more than once: a reference taken before a load belongs to the scene that was replaced.
class GameManagerTest : public LevelTest {
protected:
    gameManager& game() { return component<gameManager>("game"); }
    canvasManager& hud() { return component<canvasManager>("hud"); }

    /// Progression reports of `status` ("start", "complete", "fail") so far.
    int progressionReports(const std::string& status) {
        int n = 0;
        // The analytics trace carries other services and operations too, so a line counts only
        // when service, operation and status all match. Tests use the count to show that a loss is
        // reported once and not again on later frames.
        for (const Json& line : traceLines("analytics"))
            if (line["service"] == "progression" && line["op"] == "addProgressionEvent" &&
                line["args"]["status"] == status)
                ++n;
        return n;
    }
    /// Wagons behind the engine, front to back.
    std::vector<Wagon*> coaches() {
        std::vector<Wagon*> out;
        Wagon* engine = component<TrainEngine>("engine").wagon();
        // The walk starts behind the engine and follows the live back links until one is null, so
        // the engine is not in the list and the last element is the tail of the train.
        for (Wagon* w = engine->back.get(); w; w = w->back.get()) out.push_back(w);
        return out;
    }
};

// Nothing is put in the store first, so each value here is the fallback used when no key has been
// saved. A changed default has to be changed here as well.
TEST_F(GameManagerTest, FirstLaunchStartsFromTheDefaults) {
    loadTestLevel();
    EXPECT_EQ(textOf("moneyText"), "$10");
    EXPECT_EQ(textOf("levelText"), "Level 1");
    EXPECT_FLOAT_EQ(game().Fuel, 9.0f);
    EXPECT_EQ(game().Money, 10);
    EXPECT_EQ(game().costMultiplier, 1);
    const UpgradeSystem& up = component<UpgradeSystem>("game");
    EXPECT_FLOAT_EQ(up.trainSpeed, 9.0f);
    EXPECT_EQ(up.HowManyCoaches, 1);
    EXPECT_EQ(up.CapacityForGoods, 6);
    EXPECT_EQ(up.CapacityForPassenger, 4);
    EXPECT_EQ(up.PriceForGoods, 2);
    EXPECT_EQ(up.PriceForPassenger, 5);
    EXPECT_EQ(up.amountForUpgradeSpeed, 5);
    EXPECT_EQ(up.amountForUpgradeCapacity, 10);
    EXPECT_EQ(up.amountForUpgradePrice, 7);
    EXPECT_EQ(up.fuelLevel, 1);
    EXPECT_EQ(up.capacityLevel, 1);
    EXPECT_EQ(up.ticketLevel, 1);
    EXPECT_EQ(progressionReports("start"), 1);
    const Outline* outline = object("trunk").getComponent<Outline>();
    ASSERT_NE(outline, nullptr) << "track pieces with a mesh get an outline";
    // Colour channels run from 0 to 1, so each byte is divided by 255; 0x2b, for example, is 43 /
    // 255, about 0.169.
    EXPECT_EQ(outline->color, (Color{0x2b / 255.0f, 0x2b / 255.0f, 0x3a / 255.0f, 1.0f}));
    EXPECT_EQ(outline->width, 2.0f);
    EXPECT_EQ(outline->mode, OutlineMode::VisibleOnly);
    // The gauge counts from full to the fuel over 0.7 s.
    simulate(0.35);
    // Halfway through the count the gauge must still be above its goal. The second 0.35 s
    // completes the 0.7 s, and the 9 units of starting fuel show as a fill of 0.9.
    EXPECT_GT(component<Image>("fuelFill").fillAmount(), 0.9f);
    simulate(0.35);
    EXPECT_NEAR(component<Image>("fuelFill").fillAmount(), 0.9f, 1e-6f);
}

TEST_F(GameManagerTest, CoachesBoughtEarlierComeBackTogetherJustAfterTheStart) {
    struct Case {
        int savedCoaches;
        std::size_t coachesAfter;  // the test level has two coaches of its own
    };
    // The saved number includes one coach that adds nothing: a saved 1 leaves the scene's two
    // coaches alone, while a saved 3 adds two, giving 2 + (3 - 1) = 4.
    for (const Case c : {Case{1, 2}, Case{3, 4}}) {
        SCOPED_TRACE("saved coaches " + std::to_string(c.savedCoaches));
        // The count has to be in the store before the level loads, because the manager restores
        // the coaches from it just after the start.
        store().setInt("_coach", c.savedCoaches);
        loadTestLevel();
        EXPECT_EQ(coaches().size(), 2u) << "nothing is added before the first frame";
        frames(1);  // the routine's 0.01 s wait ends in the first frame: every coach in that one step
        ASSERT_EQ(coaches().size(), c.coachesAfter);
        // currentWagon has to move on to the new tail; left on an old coach, it would no longer
        // name the end of the train.
        EXPECT_EQ(game().currentWagon.get(), coaches().back());
        const auto& bodies = component<myInput>("game").TrainVFX;
        // The list holds one body for each coach and none for the engine, so its size equals the
        // coach count.
        ASSERT_EQ(bodies.size(), c.coachesAfter);
        // The timing and segment checks apply only when coaches were added. With four coaches the
        // expected lean times halve from front to back: 0.5, 0.25, 0.125, 0.0625.
        if (c.coachesAfter > 2) {
            // Every body's lean timing is spread again, whatever the scene said.
            float expected = 0.5f;
            for (const Ref<Tilt>& body : bodies) {
                EXPECT_FLOAT_EQ(body->inTime, expected);
                expected *= 0.5f;
            }
            // The new coaches share the engine's one fresh segment.
            for (Wagon* w : coaches()) EXPECT_EQ(w->segment, component<TrainEngine>("engine").wagon()->segment);
        }
        if (c.coachesAfter > 2) {
            EXPECT_NE(coaches().back()->transform().localScale(), Vec3(1.0f)) << "popping in";
        }
        // One second is enough for the pop to finish at full scale, and the repeated count shows
        // that no further coach turns up later.
        simulate(1.0);
        EXPECT_EQ(coaches().size(), c.coachesAfter);
        EXPECT_EQ(coaches().back()->transform().localScale(), Vec3(1.0f));
    }
}

// Two sums are kept apart: the balance gets the amount times the multiplier, the run total only
// the amount. With ticket level 3, addMoney(1) takes the balance from 10 to 13 and the run total
// from 0 to 1.
TEST_F(GameManagerTest, MoneyPaysTheMultiplierButTheRunTotalCountsTheBaseAmount) {
    store().setInt("_ticketLevel", 3);
    loadTestLevel();
    ASSERT_EQ(game().costMultiplier, 3);
    game().addMoney(1, &object("engine").transform(), true);
    EXPECT_EQ(game().Money, 13);
    EXPECT_EQ(hud().thisGameEarned, 1);
    EXPECT_EQ(textOf("moneyText"), "$13");
    EXPECT_EQ(store().getInt("_Money", 0), 13);
    GameObject* label = scene().find("Money label");
    ASSERT_NE(label, nullptr);
    // The label shows what was paid, 1 x 3, and not the base amount that was passed in.
    EXPECT_EQ(label->transform().child(0)->gameObject().getComponent<Text>()->text, "$3");
    EXPECT_EQ(label->transform().parent(), &object("hud").transform());
    GameObject* blast = scene().find("Effect");
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->transform().parent(), &object("engine").transform()) << "the effect rides with the train";

    game().addMoneyWithoutText(3);  // the driving income: no multiplier, no label
    EXPECT_EQ(game().Money, 16);
    EXPECT_EQ(hud().thisGameEarned, 4);
    // 16 - 20 leaves -4, and that is saved too. A caller that skips its own check can therefore
    // store a negative balance.
    game().deductMoney(20);  // unchecked: the purchases check first
    EXPECT_EQ(game().Money, -4);
    EXPECT_EQ(store().getInt("_Money", 0), -4);

    const auto money = traceLines("money");
    // Each of the three calls writes one money line, and a deduction appears as a negative amount.
    ASSERT_EQ(money.size(), 3u);
    EXPECT_EQ(money[0]["amount"], 3);
    EXPECT_EQ(money[0]["balance"], 13);
    EXPECT_EQ(money[2]["amount"], -20);
    EXPECT_EQ(money[2]["source"], "purchase");
    simulate(3.0);
    EXPECT_EQ(scene().find("Money label"), nullptr) << "the label goes after 3 s";
}

TEST_F(GameManagerTest, TheBalanceGrowsPastTheIntRangeAndStopsAtTheTop) {
    constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
    store().setInt("_Money", std::numeric_limits<int>::max());  // what a 32-bit store held at most
    loadTestLevel();
    // 2,147,483,647 + 1 no longer fits in 32 bits, so the balance, the store and the text all have
    // to carry 64.
    game().addMoneyWithoutText(1);
    EXPECT_EQ(game().Money, 2'147'483'648);
    EXPECT_EQ(store().getInt64("_Money", 0), 2'147'483'648);
    EXPECT_EQ(textOf("moneyText"), "$2147483648");
    // Loading again forces the balance through the store, which would show a value cut short on
    // saving or on reading.
    loadTestLevel();
    EXPECT_EQ(game().Money, 2'147'483'648) << "read back whole";

    store().setInt64("_Money", kTop - 1);
    store().setInt("_ticketLevel", 3);
    loadTestLevel();
    // The ticket level makes this pay 3, which is 2 more than the room left below the top. The sum
    // has to be held at the limit, since signed overflow is undefined in C++.
    game().addMoney(1, &object("engine").transform(), false);
    EXPECT_EQ(game().Money, kTop) << "held at the top, not wrapped";
    EXPECT_EQ(store().getInt64("_Money", 0), kTop);
    // Being held at the top is no lasting state: the next deduction counts down from it exactly.
    game().deductMoney(5);
    EXPECT_EQ(game().Money, kTop - 5);
}

// The fuel runs 2, 1, 0, -1 over three driven frames. The loss needs a value below zero, so
// reaching exactly 0 lets the train drive one more frame.
TEST_F(GameManagerTest, FuelAtExactlyZeroIsNoLossTheNextDrivenFrameIsOnce) {
    setTimeStep(0.25);  // exact in binary: 4 units a second burn exactly 1 per frame
    loadTestLevel();
    // Fuel and rate are set after the load because starting the level writes its own fuel value.
    game().Fuel = 2.0f;
    game().fuelRate = 4.0f;
    component<SpeedManager>("game").Accelerate();
    frames(1);
    EXPECT_FLOAT_EQ(game().Fuel, 1.0f);
    EXPECT_FALSE(hud().blink) << "1 is not below 1";
    frames(1);
    EXPECT_FLOAT_EQ(game().Fuel, 0.0f);
    EXPECT_EQ(progressionReports("fail"), 0);
    EXPECT_TRUE(hud().blink) << "below 1 the tint blinks";
    frames(1);
    EXPECT_FLOAT_EQ(game().Fuel, -1.0f);
    EXPECT_EQ(progressionReports("fail"), 1);
    EXPECT_EQ(textOf("msgText"), "Fuel Finished... \n FYI - Upgrade Fuel");
    EXPECT_TRUE(object("lowFuel").activeSelf());
    EXPECT_EQ(game().gameState, gameManager::gstate::Game) << "running dry does not end the game state";
    // Eight frames of 0.25 s are 2 s, so the panel is still hidden. They also show that the burn
    // has stopped and that the loss is not reported again.
    frames(8);
    EXPECT_FLOAT_EQ(game().Fuel, -1.0f) << "no frame burns below zero";
    EXPECT_EQ(progressionReports("fail"), 1);
    EXPECT_FALSE(object("lossPanel").activeSelf());
    frames(4);  // 3 s after the loss
    EXPECT_TRUE(object("lossPanel").activeSelf());
}

// One frame burns 4 x 0.25 = 1 unit, taking 1.5 to 0.5: low enough for the blinking tint, but not
// below zero, so no loss.
TEST_F(GameManagerTest, FuelBetweenZeroAndOneBlinksWithoutALoss) {
    setTimeStep(0.25);
    loadTestLevel();
    game().Fuel = 1.5f;
    game().fuelRate = 4.0f;
    component<SpeedManager>("game").Accelerate();
    frames(1);
    EXPECT_FLOAT_EQ(game().Fuel, 0.5f);
    EXPECT_TRUE(hud().blink);
    EXPECT_TRUE(object("tint").activeSelf());
    EXPECT_EQ(progressionReports("fail"), 0);
    // A can above 1 hides the tint again when its count ends.
    component<SpeedManager>("game").Deaccelerate();
    // The can brings 0.5 up to 2.5. The train was slowed first because at 1 unit a frame the three
    // frames below would burn it down to -0.5. The tint stays on until the count ends, even though
    // the fuel is already above 1.
    game().addFuel(2.0f);
    EXPECT_TRUE(object("tint").activeSelf());
    frames(3);
    EXPECT_FALSE(object("tint").activeSelf());
}

// Timed from the first pickup: the second comes at 1 s, the power is still on at 2.95 s and off at
// 3.05 s. If the second pickup restarted the time, the power would last until 4 s.
TEST_F(GameManagerTest, ASecondShieldDoesNotLengthenTheFirst) {
    loadTestLevel();
    GameObject& shield = object("shield");
    game().activateShield();
    EXPECT_TRUE(game().shieldPower);
    EXPECT_TRUE(shield.activeSelf());
    simulate(1.0);
    EXPECT_NEAR(shield.transform().localScale().x, 0.033f, 1e-6f);
    game().activateShield();
    simulate(1.95);
    EXPECT_TRUE(game().shieldPower);
    simulate(0.1);  // 3 s after the first pickup
    EXPECT_FALSE(game().shieldPower);
    EXPECT_TRUE(shield.activeSelf()) << "it shrinks first";
    simulate(0.5);
    EXPECT_FALSE(shield.activeSelf());
    // This runs to about 4.55 s, past the 4 s mark where the second pickup's own timer ends. That
    // late end must neither bring the shield back nor disturb the hidden object.
    simulate(1.0);  // the second pickup's own end comes and changes nothing
    EXPECT_FALSE(game().shieldPower);
    EXPECT_FALSE(shield.activeSelf());
}

TEST_F(GameManagerTest, TheCrashStopsShakesAndTumblesTheTrainAndEndsInTheUiState) {
    loadTestLevel();
    press("HoldPad");
    simulate(1.0);
    // The loss is called directly, with no collision needed; the name passed in is what the crash
    // trace reports as hit.
    game().LossCondition(gameManager::lossCause::wall, "Wall");
    const auto crash = traceLines("crash");
    ASSERT_EQ(crash.size(), 1u);
    EXPECT_EQ(crash[0]["hit"], "Wall");
    const auto haptic = traceLines("haptic");
    ASSERT_EQ(haptic.size(), 1u);
    EXPECT_EQ(haptic[0]["preset"], "medium");
    // The fail report comes at once, while the panel itself is checked only after the 3 s below.
    EXPECT_EQ(progressionReports("fail"), 1) << "the loss panel is asked for";
    // This differs from running dry, which leaves the state at Game.
    EXPECT_EQ(game().gameState, gameManager::gstate::UI);
    const SpeedManager& speed = component<SpeedManager>("game");
    EXPECT_EQ(speed.a, 0.0f);
    EXPECT_FALSE(component<SplineFollower>("engine").enabled());
    EXPECT_TRUE(component<myInput>("game").isEnded());
    // A kinematic body ignores forces, so the coach bodies have to leave that mode before physics
    // can throw them about.
    EXPECT_FALSE(component<Rigidbody>("coach1Body").isKinematic) << "the bodies tumble";
    simulate(3.0);
    EXPECT_TRUE(object("lossPanel").activeSelf());
}

// The order inside LossCondition matters: the switch to the loss view has to come before the state
// becomes UI, because in that state camera switches are refused and the chase view would stay.
TEST_F(GameManagerTest, TheCrashTurnsToTheLossViewBeforeItsStateStopsTheCameras) {
    loadTestLevel();
    // The test level films with its one chase camera; a director with the loss and effects views.
    auto camera = [this](const char* name) {
        return Ref<VirtualCamera>(&scene().createObject(name).addComponent<VirtualCamera>());
    };
    auto& director = object("game").addComponent<cameraManger>();
    director.gameCam = camera("Chase");
    director.LossCam = camera("Loss");
    director.vfxCam = camera("Effects");
    // The director was added after the level had loaded, so it needs a frame to start and give the
    // chase camera its priority.
    frames(1);
    EXPECT_EQ(director.gameCam->priority(), 1) << "the chase view when the scene starts";
    // Going to the effects view leaves a return to the chase view pending. The crash has to cancel
    // it, or it could take the picture away from the loss view later.
    director.GotoVFXCam();
    game().LossCondition(gameManager::lossCause::wall, "Wall");
    EXPECT_EQ(director.LossCam->priority(), 1);
    EXPECT_EQ(director.gameCam->priority(), 0);
    EXPECT_DOUBLE_EQ(scene().time().timeScale(), 0.35) << "the loss view starts the slow motion";
    simulate(2.5);  // the effects view's return was cancelled, and the UI state refuses switches
    director.gotoGameCam();
    EXPECT_EQ(director.LossCam->priority(), 1);
    EXPECT_EQ(director.gameCam->priority(), 0);
    // The priorities are only the request; this asks the camera service which camera it really
    // films with.
    EXPECT_EQ(service<CameraDirector>().liveCamera(), director.LossCam.get());
}

TEST_F(GameManagerTest, RunningDryChoosesTheLossViewWithoutSlowMotion) {
    setTimeStep(0.25);
    loadTestLevel();
    auto& director = object("game").addComponent<cameraManger>();
    director.gameCam = Ref<VirtualCamera>(&scene().createObject("Chase").addComponent<VirtualCamera>());
    director.LossCam = Ref<VirtualCamera>(&scene().createObject("Loss").addComponent<VirtualCamera>());
    // One frame burns 1 unit, so 0.5 falls to -0.5 and the loss comes in the first driven frame.
    // The slow motion at 0.35 belongs to the crash, so the time scale stays 1 here.
    game().Fuel = 0.5f;
    game().fuelRate = 4.0f;
    component<SpeedManager>("game").Accelerate();
    frames(1);
    EXPECT_EQ(director.LossCam->priority(), 1);
    EXPECT_DOUBLE_EQ(scene().time().timeScale(), 1.0);
}

TEST_F(GameManagerTest, TheWinButtonResetsTheTrainAndGoesOnByLevel) {
    struct Case {
        int level;
        bool rewardPanel;
    };
    // Level 5 stops at the reward panel in the same scene, while levels 6 and 9 go straight on to
    // a randomly chosen scene.
    for (const Case c : {Case{5, true}, Case{6, false}, Case{9, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Build indices 0 to 5 must exist for a random level to load: five small scenes first.
        for (int i = 0; i < 5; ++i) load(R"({"objects": []})");
        // Speed, capacities and the price differ from their defaults, so a reset is visible and so
        // is a value that was left alone. The coach count is already 1 and can only show that it
        // stays there.
        store().setFloat("_TrainSpeed", 14.0f);
        store().setInt("_coach", 1);
        store().setInt("_CapacityForGoods", 12);
        store().setInt("_CapacityForPassenger", 8);
        store().setInt("_amountForUpgradePrice", 21);
        store().setInt("_onLevel", c.level);
        loadTestLevel();
        // The index is noted before the button is pressed, since the press may replace the scene.
        const int levelIndex = scene().buildIndex();
        game().WinButton();
        EXPECT_FLOAT_EQ(store().getFloat("_TrainSpeed", 0), 9.0f);
        EXPECT_EQ(store().getInt("_coach", 0), 1);
        EXPECT_EQ(store().getInt("_CapacityForGoods", 0), 6);
        EXPECT_EQ(store().getInt("_CapacityForPassenger", 0), 4);
        EXPECT_EQ(store().getInt("_amountForUpgradePrice", 0), 21) << "prices carry on";
        if (c.rewardPanel) {
            EXPECT_EQ(scene().buildIndex(), levelIndex);
            EXPECT_TRUE(object("rewardPanel").activeSelf());
        } else {
            // The pick is random, so the test checks its range, 1 to 5, and not one index; index 0
            // is never an acceptable result.
            EXPECT_GE(scene().buildIndex(), 1);
            EXPECT_LE(scene().buildIndex(), 5);
            EXPECT_EQ(gameManager::instance, nullptr) << "a level scene of its own replaced this one";
        }
    }
}

TEST_F(GameManagerTest, RetryWithTheFinalFlagReplaysOneLevelLowerButNeverBelowOne) {
    struct Case {
        int level;
        bool final;
        int saved;  // "_onLevel" and the running level afterwards
    };
    // With the flag, level 3 goes back to 2, and level 1 stays at 1 where plain subtraction would
    // give 0. Without it, level 3 is replayed as it is.
    for (const Case c : {Case{3, true, 2}, Case{1, true, 1}, Case{3, false, 3}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.final ? " final" : ""));
        // Keeping lines has to be switched on before the retry, as the log is searched for its
        // message afterwards.
        scene().log().keepLines(true);
        load(R"({"objects": [ { "id": "loader", "components": [ { "type": "splashScreen" } ] } ]})");
        splashScreen::instance->onLevel = c.level;
        // The loader holds the running level, and the next load would remove it with its scene
        // unless it is kept.
        scene().keepAcrossLoads(splashScreen::instance->gameObject());
        store().setInt("_onLevel", c.level);
        loadTestLevel();
        // After the retry this pointer belongs to the replaced scene: it serves for the comparison
        // below and must not be followed any more.
        gameManager* before = gameManager::instance;
        before->retryButton(c.final);
        EXPECT_EQ(store().getInt("_onLevel", 0), c.saved);
        // Play again after a completion replays the level just completed, so the running level
        // follows the saved one back (the completion had raised both).
        EXPECT_EQ(splashScreen::instance->onLevel, c.saved) << "the running level follows the saved one";
        EXPECT_NE(gameManager::instance, before) << "the scene was loaded again";
        EXPECT_EQ(scene().sceneName(), "drive-test-level");
        const auto& lines = scene().log().lines();
        // Only a final retry writes this line, with the lowered level at its end: "LLL2" for level
        // 3.
        const bool logged = std::find(lines.begin(), lines.end(), "LLL" + std::to_string(c.saved)) != lines.end();
        EXPECT_EQ(logged, c.final);
        // A kept object outlives later loads, so it is removed by hand; otherwise the next case
        // would start with this loader still in the scene.
        scene().destroy(splashScreen::instance->gameObject());
    }
}

}  // namespace
}  // namespace railhop
