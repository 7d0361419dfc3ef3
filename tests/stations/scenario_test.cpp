// Whole runs on the stations test levels: load boarded at the platform, carried, delivered at
// the end platform, and the level's outcome.
#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/canvas_manager.h"
#include "hazards/arrow.h"
#include "platform/anim/animator.h"
#include "platform/tween/tween.h"
#include "station_test.h"
#include "stations/my_passengers.h"
#include "train/my_input.h"
#include "train/train_engine.h"

namespace railhop {
namespace {

// Plays whole runs through the station fixture: a test loads a level, drives to the stop, lets
// simulated time pass until the train may move again, and goes on to an end panel or a crash.
// Results are read from the trace lines the run leaves, from the counters and from the state of
// the scene objects. Coaches bought earlier are put in the store before the level is loaded.
class Scenario : public StationTest {
protected:
    /// Money paid for deliveries so far.
    int deliveryMoney() {
        int paid = 0;
        // Money from other sources is traced under the same name, so the source is checked before
        // adding. Six passengers at 5 each give 30.
        for (const Json& line : traceLines("money"))
            if (line["source"] == "reward") paid += line["amount"].get<int>();
        return paid;
    }
    /// Drives the whole level: stop, boarding, on to the end; true once an end panel shows.
    bool playToTheEnd() {
        driveToTheStop();
        // The train may move again once boarding is over. If that does not happen within 10
        // simulated seconds the run counts as failed, without waiting for an end panel.
        if (!runUntil([&] { return speed().canMove; }, 10.0)) return false;
        // Either panel ends the run, so a true result does not tell which outcome came; the
        // callers check the panel themselves.
        return runUntil([&] { return object("winLeft").activeSelf() || object("winCompleted").activeSelf(); }, 60.0);
    }
    /// A train of two coaches with room for eight passengers or twelve goods, as bought earlier.
    void boughtASecondCoach() {
        // Two coaches at 4 seats or 6 goods points each give the 8 and 12 below. The three values
        // have to agree with each other.
        store().setInt("_coach", 2);
        store().setInt("_CapacityForPassenger", 8);
        store().setInt("_CapacityForGoods", 12);
    }
};

TEST_F(Scenario, EveryPassengerRidesToTheEndAndTheLevelIsCompleted) {
    // The level's six passengers do not fit the 4 seats of a single coach; without this purchase
    // two would stay behind.
    boughtASecondCoach();
    loadPassengerLevel();
    ASSERT_TRUE(playToTheEnd());
    EXPECT_TRUE(object("winCompleted").activeSelf());
    EXPECT_EQ(traceLines("board").size(), 6u);
    EXPECT_EQ(traceLines("board").back()["wagon"], 2) << "the last two sit in the second coach";
    EXPECT_EQ(traceLines("unload").size(), 6u);
    EXPECT_EQ(train().thisLevelThings, 6);
    EXPECT_EQ(deliveryMoney(), 6 * 5);
    EXPECT_EQ(component<Text>("passengerCounter").text, "0/8");
    EXPECT_TRUE(platforms().things[0].allPassengers.empty());
    EXPECT_FALSE(object("stopsA").activeSelf()) << "an emptied platform loses its stops";
    EXPECT_TRUE(standsStill(0.5));
    const Json outcome = traceLines("outcome").back();
    EXPECT_TRUE(outcome["completed"].get<bool>());
}

TEST_F(Scenario, EveryGoodsItemRidesToTheEndAndTheLevelIsCompleted) {
    // No second coach is needed here, as one coach holds all six goods, which the counter's "0/6"
    // confirms at the end.
    loadGoodsLevel();
    ASSERT_TRUE(playToTheEnd());
    EXPECT_TRUE(object("winCompleted").activeSelf());
    EXPECT_EQ(traceLines("board").size(), 6u);
    EXPECT_EQ(train().thisLevelThings, 6);
    EXPECT_EQ(deliveryMoney(), 6 * 2);
    EXPECT_EQ(component<Text>("goodsCounter").text, "0/6");
    EXPECT_FALSE(object("carrier").activeSelf()) << "the carrier goes with the last goods";
}

TEST_F(Scenario, AHitOnTheWayThrowsLoadOutAndThePassengersLeftOutcomeFollows) {
    boughtASecondCoach();
    loadPassengerLevel();
    // Switched on after loading, so this test meets the wall on its way while the other runs on
    // this level do not switch it on.
    object("sideWall").setActive(true);
    ASSERT_TRUE(playToTheEnd());
    EXPECT_TRUE(object("winLeft").activeSelf());
    // The number thrown out is not fixed, so the later checks are worked out from it: with 2
    // thrown, 4 are delivered, 20 is paid and 2 stay listed on the platform.
    const int thrown = static_cast<int>(traceLines("throw").size());
    EXPECT_GE(thrown, 1);
    EXPECT_LE(thrown, 5) << "a hit never empties the train";
    EXPECT_EQ(train().thisLevelThings, 6 - thrown);
    EXPECT_EQ(deliveryMoney(), (6 - thrown) * 5);
    EXPECT_EQ(component<canvasManager>("hud").leftPassenger, thrown);
    EXPECT_EQ(component<Text>("leftText").text, std::to_string(thrown));
    EXPECT_EQ(component<Text>("msgText").text, "Bring All Passenger... \n FYI - Upgrade Capacity");
    EXPECT_EQ(platforms().things[0].allPassengers.size(), static_cast<std::size_t>(thrown))
        << "the thrown ones stay listed for the restart";
}

TEST_F(Scenario, ACrashThrowsEveryoneOutAndTheRestartedRunBoardsThemAgain) {
    loadPassengerLevel();
    gameManager& game = component<gameManager>("game");
    // Noted before boarding moves the passenger, to compare with the place it is put back to after
    // the restart.
    const Vec3 waitingAt = positionOf("p0");
    driveToTheStop();
    ASSERT_TRUE(runUntil([&] { return speed().canMove; }, 10.0));
    simulate(1.0);
    game.LossCondition(gameManager::lossCause::unknown, "test");
    EXPECT_EQ(traceLines("throw").size(), 4u);
    EXPECT_FALSE(component<Animator>("p0").enabled()) << "limp";
    simulate(3.0);

    // The run restart's steps that reach the stations, in its order; the restart button also
    // hides the loss panel, which would take the finger.
    object("lossPanel").setActive(false);
    // Finishes tweens that are still running before the reset steps; one left over could go on
    // changing what those steps put back.
    scene().service<TweenSystem>().completeAll();
    game.gameState = gameManager::gstate::Game;
    component<TrainEngine>("engine").trainRestart();
    // Checked straight after trainRestart: the seat count has to be back at 0 for the second
    // boarding to begin at the first seat.
    EXPECT_EQ(places().counter, 0);
    EXPECT_EQ(places().onWagon, 0);
    platforms().ResetPin();
    component<myInput>("game").ResetVFX();
    train().ResetTrainCounter();
    game.resetAllCollectables();
    platforms().ResetAllEmoji();
    game.BoardingColliderFalse();
    game.setDirectional();
    EXPECT_LT(glm::length(positionOf("p0") - waitingAt), 1e-4f);
    EXPECT_TRUE(component<Animator>("p0").enabled());
    EXPECT_TRUE(object("pinA").activeSelf());

    // The trace keeps the lines of the first run, so the second boarding is read from this offset
    // on.
    const std::size_t boardedBefore = traceLines("board").size();
    driveToTheStop();
    ASSERT_TRUE(runUntil([&] { return speed().canMove; }, 10.0));
    const std::vector<Json> boards = traceLines("board");
    ASSERT_EQ(boards.size(), boardedBefore + 4);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(boards[boardedBefore + i]["who"], numbered("Passenger ", i)) << "the same passengers";
        EXPECT_EQ(boards[boardedBefore + i]["place"], i) << "from the first seat again";
    }
}

TEST_F(Scenario, AnEmptyTankAngersThePassengersAboard) {
    loadPassengerLevel();
    driveToTheStop();
    ASSERT_TRUE(runUntil([&] { return speed().canMove; }, 10.0));
    // A small rest rather than zero, so the tank runs dry during the simulated half second. Four
    // passengers are checked because one coach seats four.
    component<gameManager>("game").Fuel = 0.001f;
    simulate(0.5);
    for (const char* id : {"p0", "p1", "p2", "p3"}) EXPECT_EQ(component<Animator>(id).currentState(), "Angry") << id;
}

}  // namespace
}  // namespace railhop
