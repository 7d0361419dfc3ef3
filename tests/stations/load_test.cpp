// The train's load: counting in and out, throwing out, the four unloading routines and the
// level's outcome.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hazards/triggers.h"
#include "platform/anim/animator.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/canvas_manager.h"
#include "station_test.h"
#include "stations/goods.h"
#include "stations/my_passengers.h"

namespace railhop {
namespace {

// Checks the books kept on the train's load: the list of who is aboard, the running count, the HUD
// text and the number delivered. Some tests add characters to the train by direct calls, while
// others let it board at the platform and drive on to a drop point or the end triggers. Unloading
// is judged from the trace, by who left and how many seconds after the trigger fired, so levels
// are set up before driving and the trace is read afterwards.
class Load : public StationTest {
protected:
    std::string counterText() { return component<Text>("passengerCounter").text; }
    /// (who, seconds after `from`) of the unload lines since `from`.
    std::vector<std::pair<std::string, double>> unloadsSince(double from) {
        std::vector<std::pair<std::string, double>> out;
        for (const Json& line : traceLines("unload"))
            if (line["time"].get<double>() >= from)
                out.emplace_back(line["who"].get<std::string>(), line["time"].get<double>() - from);
        return out;
    }
    // Gives the delay of the first outcome at or after the given moment. With none it returns -1,
    // which fails the comparisons with a positive delay.
    double outcomeTimeSince(double from) {
        for (const Json& line : traceLines("outcome"))
            if (line["time"].get<double>() >= from) return line["time"].get<double>() - from;
        return -1;
    }
    /// Boards the platform's passengers (or goods) and lets the train go on.
    void boardAndLeave() {
        driveToTheStop();
        // The train may move again once boarding is over. A failed assertion leaves just this
        // helper, and the calling test runs on.
        ASSERT_TRUE(runUntil([&] { return speed().canMove; }, 10.0));
    }
    /// Arms the drop point and drives into it; returns the time it fired.
    double driveIntoTheDropPoint() {
        object("dropA").setActive(true);
        // The number of drops so far is noted first, so an earlier one is not mistaken for the one
        // awaited. The wait uses EXPECT because a fatal assertion cannot stand in a function that
        // returns a value.
        const std::size_t before = traceLines("drop").size();
        EXPECT_TRUE(runUntil([&] { return traceLines("drop").size() > before; }, 30.0));
        return traceLines("drop").back()["time"].get<double>();
    }

};

TEST_F(Load, BoardersAreCountedInOnceAndShownAsCountSlashCapacity) {
    loadPassengerLevel();
    EXPECT_EQ(counterText(), "0/4");
    train().addPassenger(&object("p0"));
    // The same passenger is added twice on purpose: the count goes to 2 while the list stays at
    // one entry.
    train().addPassenger(&object("p0"));
    EXPECT_EQ(train().passengers, 2) << "the counter counts calls";
    EXPECT_EQ(train().allPassengerInTrain.size(), 1u) << "the list holds each once";
    EXPECT_EQ(counterText(), "2/4");
    train().RemovePassengersInTrain(&object("p0"));
    train().RemovePassengersInTrain(&object("p0"));
    EXPECT_TRUE(train().allPassengerInTrain.empty());
}

TEST_F(Load, AHitThrowsOutSomeOfTheLatestBoardersButNeverTheWholeTrain) {
    struct Case {
        int onBoard;
        int fewest, most;
    };
    // A lone passenger can be thrown; with more aboard at least one stays, so 2 allow exactly 1
    // and 5 allow 1 to 4.
    for (const Case c : {Case{1, 1, 1}, Case{2, 1, 1}, Case{5, 1, 4}}) {
        std::set<int> seen;
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(numbered("on board ", c.onBoard) + numbered(", seed ", seed));
            // The seed is set before the level loads, so the whole run of this round depends on
            // it.
            setSeed(seed);
            loadPassengerLevel();
            for (int i = 0; i < c.onBoard; ++i) train().addPassenger(&object(numbered("p", i)));
            // Adding passengers directly skips the boarding that hands out places, so the places
            // are filled in by hand. Wagons in use are rounded up at four seats each: 1 and 2
            // aboard give 1, 5 give (5 + 3) / 4 = 2.
            places().counter = c.onBoard;
            places().onWagon = (c.onBoard + 3) / 4;
            train().mythrowOne();
            const int left = static_cast<int>(train().allPassengerInTrain.size());
            const int thrown = c.onBoard - left;
            EXPECT_GE(thrown, c.fewest);
            EXPECT_LE(thrown, c.most);
            seen.insert(thrown);
            EXPECT_EQ(train().passengers, left) << "list and counter stay in step";
            EXPECT_EQ(places().counter, left) << "the places come back";
            EXPECT_EQ(counterText(), std::to_string(left) + "/4");
            const Json log = traceLines("log").back();
            EXPECT_EQ(log["text"], numbered("HHh ", thrown));
            // The first boarders stay aboard.
            for (int i = 0; i < left; ++i)
                EXPECT_EQ(train().allPassengerInTrain[static_cast<std::size_t>(i)].get(), &object(numbered("p", i)));
        }
        // With one or two aboard the number thrown is fixed, so just the case of five can show a
        // varying draw.
        if (c.onBoard == 5) {
            EXPECT_GT(seen.size(), 1u) << "the number thrown is drawn";
        }
    }
}

TEST_F(Load, AWreckThrowsEverythingOutAndLeavesTheCountsToTheRestart) {
    loadPassengerLevel();
    boardAndLeave();
    // Unlike mythrowOne, this call leaves the count and the HUD text at 4 although four were
    // thrown; ResetTrainCounter clears them.
    train().mythrow();
    EXPECT_EQ(traceLines("throw").size(), 4u);
    EXPECT_EQ(train().passengers, 4);
    EXPECT_EQ(counterText(), "4/4");
    EXPECT_FALSE(component<Animator>("p0").enabled()) << "limp";
    train().ResetTrainCounter();
    EXPECT_EQ(train().passengers, 0);
    EXPECT_TRUE(train().allPassengerInTrain.empty());
    EXPECT_EQ(counterText(), "0/4");
}

TEST_F(Load, AnEmptyTankMakesThePassengersAboardAngry) {
    loadPassengerLevel();
    // The passengers must have boarded first, because the reaction is meant for those aboard.
    boardAndLeave();
    train().showInTrainEmoji();
    for (const char* id : {"p0", "p1", "p2", "p3"}) EXPECT_EQ(component<Animator>(id).currentState(), "Angry") << id;
}

TEST_F(Load, ADropPointUnloadsPassengersFirstBoardedFirstAndAsksForTheOutcome) {
    struct Case {
        int totalThings;
        bool completed;
    };
    // Four are aboard in both cases. Against a total of 4 the level is completed; against 6, two
    // are left over.
    for (const Case c : {Case{4, true}, Case{6, false}}) {
        SCOPED_TRACE(numbered("the level holds ", c.totalThings));
        loadPassengerLevel();
        train().totalThings = c.totalThings;
        boardAndLeave();
        const double drop = driveIntoTheDropPoint();
        simulate(0.95);
        EXPECT_EQ(counterText(), "1/4") << "the last count-down is at 1.0";
        simulate(0.1);
        EXPECT_EQ(counterText(), "0/4");
        // This brings the time since the drop to 0.95 + 0.1 + 1.2 = 2.25 s, just past the outcome
        // at 2.0 s.
        simulate(1.2);
        const auto unloads = unloadsSince(drop);
        ASSERT_EQ(unloads.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(unloads[static_cast<std::size_t>(i)].first, numbered("Passenger ", i));
            // The four leave at 0.2, 0.4, 0.6 and 0.8 s, ahead of the last count-down on the HUD.
            EXPECT_NEAR(unloads[static_cast<std::size_t>(i)].second, 0.2 * (i + 1), 0.02);
        }
        EXPECT_NEAR(outcomeTimeSince(drop), 2.0, 0.02);
        EXPECT_TRUE(train().allPassengerInTrain.empty());
        EXPECT_EQ(train().thisLevelThings, 4);
        EXPECT_TRUE(standsStill(0.5)) << "the outcome stops the train";
        canvasManager& hud = component<canvasManager>("hud");
        if (!c.completed) {
            EXPECT_EQ(hud.leftPassenger, 2);
            EXPECT_EQ(component<Text>("msgText").text, "Bring All Passenger... \n FYI - Upgrade Capacity");
        }
        simulate(2.5);
        EXPECT_EQ(object("winCompleted").activeSelf(), c.completed);
        EXPECT_EQ(object("winLeft").activeSelf(), !c.completed);
    }
}

TEST_F(Load, ADropPointUnloadsGoodsLastBoardedFirstWithoutCountingThem) {
    loadGoodsLevel();
    boardAndLeave();
    const double drop = driveIntoTheDropPoint();
    simulate(3.5);
    const auto unloads = unloadsSince(drop);
    ASSERT_EQ(unloads.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // The order runs backwards: Goods 5 leaves at once, Goods 4 at 0.5 s and Goods 0 at 2.5 s.
        EXPECT_EQ(unloads[static_cast<std::size_t>(i)].first, numbered("Goods ", 5 - i));
        EXPECT_NEAR(unloads[static_cast<std::size_t>(i)].second, 0.5 * i, 0.02);
    }
    // Four passengers put the outcome at 4 x 0.2 + 1.2 = 2.0 s in the test above. With none aboard
    // the 1.2 s remain, so the outcome comes while goods are still leaving.
    EXPECT_NEAR(outcomeTimeSince(drop), 1.2, 0.02) << "the passenger routine runs in goods levels too";
    EXPECT_EQ(train().thisLevelThings, 0);
    EXPECT_EQ(train().allGoodsInTrain.size(), 6u) << "the goods routine leaves the list";
    EXPECT_EQ(platforms().things[0].allGoods.size(), 6u) << "and the platform's";
    EXPECT_EQ(train().goods, 0);
}

TEST_F(Load, EndTriggersUnloadTwoEachAndOneComingUpShortIsArmedAgainByTheRestart) {
    loadPassengerLevel();
    // Three passengers against two triggers of two leave the second trigger one short, and
    // lowering the total to 3 still lets the level be completed.
    train().TotalPassengersForTrain = 3;
    train().totalThings = 3;
    boardAndLeave();
    ASSERT_TRUE(runUntil([&] { return !traceLines("outcome").empty(); }, 40.0));
    const auto unloads = unloadsSince(0);
    ASSERT_EQ(unloads.size(), 3u);
    EXPECT_DOUBLE_EQ(unloads[0].second, unloads[1].second) << "two in the same step";
    EXPECT_GT(unloads[2].second, unloads[1].second);
    EXPECT_TRUE(train().LastTriggerNotComplete);
    EXPECT_EQ(train().LastTrigger.get(), &object("end2"));
    // Each trigger adds its full two, even the one that found a single passenger.
    EXPECT_EQ(train().dropCounter, 4);
    const std::vector<Json> events = traceLines("event");
    EXPECT_EQ(events.back()["trigger"], "End trigger 2");
    EXPECT_TRUE(traceLines("outcome").back()["completed"].get<bool>());
    EXPECT_NEAR(traceLines("outcome").back()["time"].get<double>() - events.back()["time"].get<double>(), 1.0 / 60, 1e-6)
        << "one frame after the short trigger";

    train().ResetTrainCounter();
    EXPECT_FALSE(train().LastTriggerNotComplete);
    EXPECT_FALSE(component<Triggers>("end2").Trigger) << "the short one can fire again";
    EXPECT_TRUE(component<Triggers>("end1").Trigger) << "earlier ones stay spent";
    EXPECT_EQ(train().dropCounter, 0);
    EXPECT_EQ(train().thisLevelThings, 3) << "deliveries are kept";
}

TEST_F(Load, EndTriggersInAGoodsLevelSpaceTheirTwoItemsAndNeverTakeTheSameOnesTwice) {
    loadGoodsLevel();
    boardAndLeave();
    ASSERT_TRUE(runUntil([&] { return !traceLines("outcome").empty(); }, 40.0));
    const auto unloads = unloadsSince(0);
    ASSERT_EQ(unloads.size(), 6u);
    std::set<std::string> who;
    for (std::size_t i = 0; i < unloads.size(); ++i) {
        // The set drops repeats, so six names among six unloads prove that nothing was delivered
        // twice.
        who.insert(unloads[i].first);
        EXPECT_EQ(unloads[i].first, numbered("Goods ", i)) << "first boarded first";
    }
    EXPECT_EQ(who.size(), 6u);
    EXPECT_NEAR(unloads[1].second - unloads[0].second, 0.1, 0.02);
    EXPECT_EQ(train().thisLevelThings, 6);
    EXPECT_TRUE(platforms().things[0].allGoods.empty());
    // Back to back, a second trigger takes the next two even while the first two are leaving.
    train().ResetTrainCounter();
    for (int i = 0; i < 4; ++i) train().addGoods(&object(numbered("g", i)));
    train().startingEndUnBoarding(&object("end1"));
    // No time passes between the two calls, so the first pair is still aboard when the second
    // trigger chooses and must be passed over.
    train().startingEndUnBoarding(&object("end2"));
    simulate(0.5);
    // The window covers just the last half second and so leaves out the six earlier deliveries.
    const auto again = unloadsSince(scene().time().time() - 0.5);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[0].first, "Goods 0");
    // Both triggers release their first item before either releases its second, so Goods 2 comes
    // ahead of Goods 1.
    EXPECT_EQ(again[1].first, "Goods 2");
}

}  // namespace
}  // namespace railhop
