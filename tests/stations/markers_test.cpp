// Station markers, drop points and the end platform's places and crowd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "station_test.h"
#include "stations/drop_point.h"
#include "stations/end_positions.h"
#include "stations/goods.h"
#include "stations/pin_anim.h"

namespace railhop {
namespace {

class Markers : public StationTest {
protected:
    // The component is looked up again at each call instead of being kept in the fixture, so a
    // test that loads a level gets that level's pin.
    pinAnim& pin() { return component<pinAnim>("pinA"); }
    EndPositions& ends() { return component<EndPositions>("stations"); }
};

TEST_F(Markers, APinBobsBetweenItsRestHeightAndOneBelow) {
    loadPassengerLevel();
    // The height comes from the pin's own stored position, the same field resetPin is held to
    // below, so the bob is measured against the rest place and not against wherever the pin is
    // now.
    const float rest = pin().pos.y;
    // Both extremes start at the rest height, so the check on the high end can fail only by
    // overshoot, while the low end has to be reached: from a rest of 5 the loop must see 4.
    float low = rest, high = rest;
    for (int i = 0; i < 2 * 72; ++i) {  // two full swings of 1.2 s
        frames(1);
        low = std::min(low, positionOf("pinA").y);
        high = std::max(high, positionOf("pinA").y);
    }
    EXPECT_NEAR(low, rest - 1.0f, 1e-3f);
    EXPECT_NEAR(high, rest, 1e-3f);
    // The loop stops after exactly two periods, 144 frames, so this also holds the period: a
    // longer or shorter swing would generally leave the pin somewhere below the top.
    EXPECT_NEAR(positionOf("pinA").y, rest, 1e-3f) << "back at the top after each 1.2 s";
}

// The exit is sampled twice: at 0.5 s the pin is upside down and still shown, and at 0.5 + 0.55 =
// 1.05 s it is gone.
TEST_F(Markers, APinLeavesWithinASecondWhateverTheBobDoesAndTheResetBringsItBack) {
    loadPassengerLevel();
    simulate(0.9);  // mid-swing
    pin().startAnim();
    simulate(0.5);
    EXPECT_NEAR(object("pinA").transform().eulerAngles().z, 180.0f, 0.5f);
    EXPECT_TRUE(object("pinA").activeSelf());
    simulate(0.55);
    EXPECT_FALSE(object("pinA").activeSelf());
    // The object is inactive here, so the reset has to work on a hidden pin and restore its
    // visibility, place, scale and rotation together.
    pin().resetPin();
    EXPECT_TRUE(object("pinA").activeSelf());
    EXPECT_LT(glm::length(positionOf("pinA") - pin().pos), 1e-5f);
    EXPECT_EQ(object("pinA").transform().localScale(), pin().scale);
    EXPECT_NEAR(object("pinA").transform().eulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(Markers, ADropPointFiresOnceWhileTheTrainStaysInside) {
    loadPassengerLevel();
    object("dropA").setActive(true);
    object("dropA").transform().setPosition({0, 1, 80});  // 30 long: the train stops inside it
    hold();
    ASSERT_TRUE(runUntil([&] { return component<dropPoint>("dropA").done; }, 25.0));
    EXPECT_TRUE(speed().end) << "the unloading rolls the train on by itself";
    // The train goes on overlapping the trigger for these seconds, so a drop point that fired per
    // frame would add more trace lines than the one expected.
    simulate(3.0);  // the outcome stops the train still inside
    EXPECT_EQ(traceLines("drop").size(), 1u);
    EXPECT_EQ(traceLines("outcome").size(), 1u);
}

TEST_F(Markers, ADropPointIgnoresWhatIsNotTaggedPlayer) {
    loadPassengerLevel();
    object("coach1Body").setTag("Untagged");  // the engine itself is tagged "Engine"
    object("dropA").setActive(true);
    object("dropA").transform().setPosition({0, 1, 80});
    hold();
    simulate(20.0);
    // Without this the test would also pass for a train that never reached the trigger at z 80.
    EXPECT_GT(positionOf("engine").z, 100.0f) << "the train went through";
    EXPECT_FALSE(component<dropPoint>("dropA").done);
}

TEST_F(Markers, GoodsDeliveredInARowTakeTheNextPlacesAndTheCrowdCheersOneByOne) {
    loadGoodsLevel();
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(object(numbered("crowd", k)).activeSelf()) << "the crowd stands in goods levels";
    for (int k = 0; k < 3; ++k) {
        // Exit is called directly, so the order of delivery is the loop's own and no train has to
        // run.
        component<Goods>(numbered("g", k)).Exit();
        EXPECT_EQ(ends().index, k + 1);
        EXPECT_NE(component<Animator>(numbered("crowd", k)).currentState(), "Win") << "not in the same frame";
        // The cheer is picked up in a later frame, so some time has to pass before the state is
        // read.
        simulate(0.1);
        EXPECT_EQ(component<Animator>(numbered("crowd", k)).currentState(), "Win");
    }
    const std::vector<Json> unloads = traceLines("unload");
    ASSERT_EQ(unloads.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(unloads[static_cast<std::size_t>(k)]["where"], numbered("End place ", k));
    // Three deliveries reach crowd0 to crowd2 only; a cheer here would mean that one delivery sets
    // off more than its own spectator.
    EXPECT_NE(component<Animator>("crowd3").currentState(), "Win");
}

TEST_F(Markers, InPassengerLevelsTheEndCrowdIsHidden) {
    loadPassengerLevel();
    for (int k = 0; k < 8; ++k) EXPECT_FALSE(object(numbered("crowd", k)).activeSelf());
}

TEST_F(Markers, AnEndPlaceBeyondTheLastIsNotHandedOut) {
    loadPassengerLevel();
    // The eight calls use up the places, so the ninth gets null and a caller has to be ready for
    // that.
    for (int k = 0; k < 8; ++k) EXPECT_NE(ends().getEndPos(), nullptr);
    EXPECT_EQ(ends().getEndPos(), nullptr);
}

}  // namespace
}  // namespace railhop
