// Pickups and track triggers on the pickups test level: a one-shot trigger, an arrow, a fuel
// can, a coin and a shield on the way to the platform, and a smoke switch on a road.
#include <gtest/gtest.h>

#include <string>

#include "flow/game_manager.h"
#include "hazards/arrow.h"
#include "hazards/collectable.h"
#include "hazards/fuel_power.h"
#include "hazards/pick_up_money.h"
#include "hazards/shield_power.h"
#include "hazards/triggers.h"
#include "level_test.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/spline/spline_follower.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "train/train_engine.h"

namespace railhop {
namespace {

class Pickups : public LevelTest {
protected:
    void loadPickupsLevel() { loadFile(std::string(RAILHOP_SOURCE_DIR) + "/tests/hazards/scenes/pickups-level.json"); }
    gameManager& game() { return component<gameManager>("game"); }
    /// Drives until the engine has passed world z `z`.
    void driveTo(float z) {
        press("HoldPad");
        for (int i = 0; i < 60 * 20 && object("engine").transform().position().z < z; ++i) frames(1);
        release("HoldPad");
    }
    int pickupsOf(const char* kind) {
        int n = 0;
        for (const Json& line : traceLines("pickup")) n += line["pickup"] == kind;
        return n;
    }
    /// Puts `id` on the engine again, as a second pass would.
    void bringBackOntoTheEngine(const char* id) {
        object(id).transform().setPosition(object("engine").transform().position() + Vec3(0, 1, 0));
        frames(2);
    }
};

TEST_F(Pickups, EachPickupIsTakenOnceEvenIfTheEngineMeetsItAgainWhileItShrinks) {
    loadPickupsLevel();
    game().Fuel = 9.9f;
    const int money = game().Money;
    driveTo(30);
    EXPECT_EQ(pickupsOf("fuel"), 1);
    EXPECT_EQ(pickupsOf("money"), 1);
    EXPECT_EQ(pickupsOf("shield"), 1);
    EXPECT_TRUE(game().shieldPower);
    for (const char* id : {"fuel", "coin", "shieldUp"}) bringBackOntoTheEngine(id);
    EXPECT_EQ(pickupsOf("fuel") + pickupsOf("money") + pickupsOf("shield"), 3);
    simulate(1.0);
    // A fifth of maxFuel, past the capacity, less what driving burnt.
    EXPECT_GT(game().Fuel, 10.0f + 1.5f);
    EXPECT_LE(game().Fuel, 9.9f + 2.0f);
    EXPECT_GE(game().Money, money + 1);
    EXPECT_FALSE(object("fuel").activeSelf()) << "shrunk away";
    EXPECT_FALSE(object("shieldUp").activeSelf());
}

TEST_F(Pickups, ACoinPaysTheTicketMultiplierAndShowsIt) {
    loadPickupsLevel();
    game().costMultiplier = 2;
    driveTo(26);
    int reward = 0;
    for (const Json& line : traceLines("money"))
        if (line["source"] == "reward") reward += line["amount"].get<int>();
    EXPECT_EQ(reward, 2);
    EXPECT_FALSE(component<Rigidbody>("coin").isKinematic) << "tossed up under physics";
}

TEST_F(Pickups, OnlyTheEngineTakesPickupsAndFiresTriggers) {
    loadPickupsLevel();
    GameObject& stranger = scene().createObject("stranger");
    stranger.addComponent<BoxCollider>().size = {1, 1, 1};
    stranger.addComponent<Rigidbody>().isKinematic = true;
    for (const char* id : {"oneShot", "arrow1", "fuel", "coin", "shieldUp"}) {
        stranger.transform().setPosition(object(id).transform().position());
        frames(2);
    }
    EXPECT_TRUE(traceLines("pickup").empty());
    EXPECT_TRUE(traceLines("event").empty());
    EXPECT_TRUE(object("arrow1").activeSelf());
}

TEST_F(Pickups, AOneShotTriggerFiresItsEventOnceAndAnArrowVanishes) {
    loadPickupsLevel();
    driveTo(18);
    EXPECT_TRUE(object("flag").activeSelf()) << "the event's scene listener ran";
    EXPECT_FALSE(object("arrow1").activeSelf());
    object("flag").setActive(false);
    bringBackOntoTheEngine("oneShot");
    EXPECT_EQ(traceLines("event").size(), 1u);
    EXPECT_FALSE(object("flag").activeSelf());
    component<TrainEngine>("engine").trainRestart();  // the run restart: the engine back at its start,
    game().setDirectional();                          // and the arrows back 0.1 s later
    simulate(0.05);
    EXPECT_FALSE(object("arrow1").activeSelf());
    simulate(0.1);
    EXPECT_TRUE(object("arrow1").activeSelf());
    EXPECT_FALSE(component<arrow>("arrow1").trigger);
}

TEST_F(Pickups, TheRestartBringsEveryPickupBackEvenMidTween) {
    loadPickupsLevel();
    const Vec3 coinPlace = object("coin").transform().localPosition();
    const Vec3 coinScale = object("coin").transform().localScale();
    driveTo(29);
    simulate(0.2);  // the shrinks and the coin's toss are under way
    scene().service<TweenSystem>().completeAll();
    game().resetAllCollectables();
    for (const char* id : {"fuel", "coin", "shieldUp"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(object(id).activeSelf());
        EXPECT_EQ(object(id).transform().parent(), &object("pickups").transform());
    }
    EXPECT_LT(glm::length(object("coin").transform().localPosition() - coinPlace), 1e-5f);
    EXPECT_EQ(object("coin").transform().localScale(), coinScale);
    EXPECT_TRUE(component<Rigidbody>("coin").isKinematic);
    EXPECT_FALSE(component<FuelPower>("fuel").trigger);
    EXPECT_FALSE(component<pickUpMoney>("coin").trigger);
    EXPECT_FALSE(component<shieldPower>("shieldUp").trigger);
    // The coin spins again, at its own rate (one spin, not two).
    const Quat before = object("coin").transform().localRotation();
    frames(1);
    const float turned = glm::degrees(glm::angle(glm::inverse(before) * object("coin").transform().localRotation()));
    EXPECT_NEAR(turned, 180.0f / 60.0f, 0.05f);
}

TEST_F(Pickups, ASmokeSwitchSetsTheSmokeOfEveryCarThatEnters) {
    loadPickupsLevel();
    ASSERT_TRUE(object("carSmoke").activeSelf());
    simulate(3.0);  // the car drives its road into the zone
    EXPECT_FALSE(object("carSmoke").activeSelf());
    object("carSmoke").setActive(true);
    component<SplineFollower>("car").setPercent(0.0);  // round again
    simulate(3.0);
    EXPECT_FALSE(object("carSmoke").activeSelf()) << "every time";
}

}  // namespace
}  // namespace railhop
