// Boarding at a platform: the stop's timing, the capacity, who turns angry and when, the goods
// carrier, and what deliveries and the run restart do to the platforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "station_test.h"
#include "platform/tween/tween.h"
#include "stations/goods.h"
#include "stations/my_passengers.h"
#include "stations/pin_anim.h"

namespace railhop {
namespace {

// The tests load a level, adjust its capacity or lists, and let driveToTheStop bring the train in;
// the game time it returns is the zero point for everything measured afterwards. The helpers turn
// trace lines into seconds since that stop, so boarding and anger can be compared with fixed
// timetables. A level must be loaded before train(), platforms() or object() is used, and changes
// to a platform belong between the load and the drive.
class Boarding : public StationTest {
protected:
    /// Game times, relative to `stop`, of the trace lines of `kind`.
    std::vector<double> timesOf(std::string_view kind, double stop) {
        std::vector<double> out;
        for (const Json& line : traceLines(kind))
            if (line["time"].get<double>() >= stop) out.push_back(line["time"].get<double>() - stop);
        return out;
    }
    /// Times, relative to `stop`, of the log lines that start with `prefix`.
    std::vector<double> logTimes(const std::string& prefix, double stop) {
        std::vector<double> out;
        // rfind with position 0 matches only at the start of the text, so "Show Angry Emojis" does
        // not also count the "Show Goods Angry Emojis" lines.
        for (const Json& line : traceLines("log"))
            if (line["time"].get<double>() >= stop && line["text"].get<std::string>().rfind(prefix, 0) == 0)
                out.push_back(line["time"].get<double>() - stop);
        return out;
    }
    /// Runs until the train is handed back; returns the time since `stop`.
    double handBackAfter(double stop) {
        // Call this only while the train is held: if canMove is already true it returns at once. A
        // timeout is recorded as a failure but still returns a time, since a fatal assertion
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(runUntil([&] { return speed().canMove; }, 15.0));
        return scene().time().time() - stop;
    }
    static void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
        // A size mismatch leaves this helper before the loop can index past the shorter list; the
        // calling test carries on.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 0.02) << "entry " << i;
    }
};

TEST_F(Boarding, PassengersBoardUpToTheCapacityAndTheRestTurnAngryTogether) {
    struct Case {
        const char* what;
        int capacity;
        bool emptyPlatform;
        std::vector<double> boards;  // seconds after the stop
        std::vector<double> angry;
        double handBack;
    };
    // Boarding starts 0.3 s after the stop and goes on in steps of 0.5 s. With capacity 4 the last
    // passenger boards at 1.8, the two left over turn angry together one step later at 2.3, and
    // the train is released 1.7 s after that, at 4.0. With nobody to board, the release comes at
    // 0.3 + 1.7 = 2.0, whether six are refused or none wait.
    const std::vector<Case> cases = {
        {"capacity 4, six waiting", 4, false, {0.3, 0.8, 1.3, 1.8}, {2.3, 2.3}, 4.0},
        {"already full on arrival", 0, false, {}, {0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, 2.0},
        {"nothing waiting", 4, true, {}, {}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadPassengerLevel();
        train().TotalPassengersForTrain = c.capacity;
        // Only the platform's list is emptied; the passenger objects stay in the scene, so this
        // shows that boarding goes by the list.
        if (c.emptyPlatform) platforms().things[0].allPassengers.clear();
        const double stop = driveToTheStop();
        EXPECT_EQ(engineSpeed(), 0.0f);
        const double handBack = handBackAfter(stop);
        EXPECT_NEAR(handBack, c.handBack, 0.02);
        expectTimes(timesOf("board", stop), c.boards);
        expectTimes(logTimes("Show Angry Emojis", stop), c.angry);
        EXPECT_EQ(train().passengers, static_cast<int>(c.boards.size()));
        EXPECT_TRUE(component<SplineFollower>("engine").enabled());
        EXPECT_FALSE(object("passengerCounter").activeSelf()) << "the load counter goes when the train leaves";
    }
}

TEST_F(Boarding, TheLeftBehindShowTheirAngryEmoji) {
    loadPassengerLevel();
    driveToTheStop();
    // Long enough to pass the moment at 2.3 s when p4 and p5 turn angry and to let their emoji
    // grow to full scale.
    simulate(4.0);
    for (const char* id : {"p4", "p5"}) {
        EXPECT_EQ(component<Animator>(id).currentState(), "Angry") << id;
        EXPECT_NEAR(component<myPassengers>(id).angryEmoji->transform().localScale().x, 1.0f, 1e-5f) << id;
    }
    EXPECT_NE(component<Animator>("p0").currentState(), "Angry");
}

TEST_F(Boarding, GoodsBoardAQuarterStepApartAndTheCarrierReacts) {
    struct Case {
        const char* what;
        int capacity;
        int boarded;
        int carrierAngry;
        bool waves;
        double handBack;  // 0.3 + boarded × 0.125 + 1.7
    };
    // Worked out: 0.3 + 6 × 0.125 + 1.7 = 2.75 for all six, and 0.3 + 4 × 0.125 + 1.7 = 2.5 for
    // four. The carrier's angry count is the goods left behind, 6 - 4 = 2.
    for (const Case& c : {Case{"room for all six", 6, 6, 0, true, 2.75}, Case{"room for four", 4, 4, 2, false, 2.5}}) {
        SCOPED_TRACE(c.what);
        // A quarter step is exactly 8 of these frames; at 60 frames a second it would be 7.5, and
        // the steps could not all end on a frame.
        setTimeStep(1.0 / 64);  // frames that a quarter step of 0.125 s fills exactly
        loadGoodsLevel();
        train().TotalGoodsForTrain = c.capacity;
        const double stop = driveToTheStop();
        EXPECT_NEAR(handBackAfter(stop), c.handBack, 0.02);
        std::vector<double> boards;
        for (int i = 0; i < c.boarded; ++i) boards.push_back(0.3 + 0.125 * i);  // up to a frame late
        expectTimes(timesOf("board", stop), boards);
        EXPECT_EQ(static_cast<int>(logTimes("Show Goods Angry Emojis", stop).size()), c.carrierAngry);
        EXPECT_EQ(train().goods, c.boarded);
        EXPECT_EQ(component<Animator>("carrier").currentState(), c.waves ? "Wave" : (c.carrierAngry ? "Angry" : "Idle"));
        EXPECT_EQ(platforms().inTrain.size(), static_cast<std::size_t>(c.boarded));
    }
}

TEST_F(Boarding, TheStopSendsThePinAwayAndUsesThePlatformTheTriggerNamed) {
    loadPassengerLevel();
    platforms().platformInt = 3;  // the trigger's own event sets it back to 0
    driveToTheStop();
    EXPECT_EQ(platforms().platformInt, 0);
    EXPECT_EQ(platforms().currentPin.get(), &component<pinAnim>("pinA"));
    simulate(1.1);
    EXPECT_FALSE(object("pinA").activeSelf());
}

TEST_F(Boarding, ABoardingAtAPlatformTheListLacksBoardsNothingAndLetsTheTrainGo) {
    loadPassengerLevel();
    // The boarding is started by hand because driving in would let the trigger overwrite the
    // index. The train is still held for the same 2.0 s as at an empty platform.
    platforms().platformInt = 5;
    platforms().StartTheBoarding();
    const double stop = scene().time().time();
    EXPECT_NEAR(handBackAfter(stop), 2.0, 0.02);
    EXPECT_EQ(train().passengers, 0);
}

TEST_F(Boarding, ADeliveryThatEmptiesAPlatformSwitchesItsStopsOff) {
    {
        loadPassengerLevel();
        // Removes p0 to p4, one short of the full list, to show that the stops stay on until the
        // last passenger is gone.
        for (int i = 0; i < 5; ++i) platforms().RemovePassengerFromThings(&component<myPassengers>(numbered("p", i)));
        EXPECT_TRUE(object("stopsA").activeSelf()) << "one passenger is still listed";
        platforms().RemovePassengerFromThings(&component<myPassengers>("p5"));
        EXPECT_FALSE(object("stopsA").activeSelf());
    }
    {
        loadGoodsLevel();
        for (int i = 0; i < 6; ++i) platforms().RemoveGoodsFromThings(&component<Goods>(numbered("g", i)));
        EXPECT_FALSE(object("stopsA").activeSelf());
        EXPECT_FALSE(object("carrier").activeSelf()) << "the carrier goes with the last goods";
    }
}

TEST_F(Boarding, TheRunRestartPutsEveryoneListedBackAndBringsThePinsOfLoadedPlatforms) {
    loadPassengerLevel();
    // The resting places are read before the drive, because boarding moves both the pin and the
    // passengers.
    const Vec3 restPin = positionOf("pinA");
    const Vec3 platformPlace = positionOf("p1");
    driveToTheStop();
    // Runs past the release at 4.0 s, so p1 is aboard and p4 is angry before the passengers are
    // thrown out.
    simulate(4.5);
    train().mythrow();
    simulate(1.0);
    // Running tweens are finished before the reset; one still in progress could go on moving a pin
    // or passenger after it was put back.
    scene().service<TweenSystem>().completeAll();
    platforms().ResetPin();
    platforms().ResetAllEmoji();
    EXPECT_TRUE(object("pinA").activeSelf());
    EXPECT_NEAR(glm::length(positionOf("pinA") - restPin), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(positionOf("p1") - platformPlace), 0.0f, 1e-4f) << "thrown out, and back";
    // Matching the position is not enough: the passenger must also hang under the platform again,
    // not under the train or the scene root.
    EXPECT_EQ(object("p1").transform().parent(), &object("platformA").transform());
    EXPECT_EQ(component<Animator>("p4").currentState(), "Idle") << "the angry ones calm down too";
    EXPECT_EQ(component<myPassengers>("p4").angryEmoji->transform().localScale().x, 0.0f);
}

}  // namespace
}  // namespace railhop
