// Passengers and goods: their journeys into the train and to the end platform, their
// reactions, the throw-out and the reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"
#include "station_test.h"
#include "stations/goods.h"
#include "stations/my_passengers.h"
#include "stations/my_wagon.h"
#include "train/tilt.h"

namespace railhop {
namespace {

// Drives one character, p0 or g0, through boarding, leaving, anger, throwing and reset by calling
// its own methods, then steps simulated time and checks where the journey stands. The base fixture
// supplies the loaded level, the train and its places; each test loads its own level before
// touching any of them. What a call sets at once is checked before time is stepped, and what a
// walk, jump or fall brings about is checked after it. Exit follows a boarding that has had time
// to finish, and payments and smiles are read back from the trace.
class Characters : public StationTest {
protected:
    myPassengers& passenger(const char* id) { return component<myPassengers>(id); }
    myWagon& wagon() { return component<myWagon>("coach1"); }
    float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
    // Adds up the amounts of the money lines with this source, so a reward paid twice shows as a
    // doubled sum; with no such line the result is 0.
    int moneyFrom(const char* source) {
        int paid = 0;
        for (const Json& line : traceLines("money"))
            if (line["source"] == source) paid += line["amount"].get<int>();
        return paid;
    }
    /// The ragdoll's limbs of character `id`.
    std::vector<GameObject*> limbsOf(const char* id) {
        std::vector<Rigidbody*> bodies;
        object(id).getComponentsInChildren(bodies, true);
        std::vector<GameObject*> out;
        // The search can also return the body on the root, which carries the whole figure, so it
        // is left out and just the limbs remain.
        for (Rigidbody* b : bodies)
            if (&b->gameObject() != &object(id)) out.push_back(&b->gameObject());
        return out;
    }
};

TEST_F(Characters, APassengerWalksToTheWagonJumpsIntoItsSeatAndIsCountedAtTheStart) {
    loadPassengerLevel();
    frames(1);
    myPassengers& p = passenger("p0");
    // No time passes between this call and the first simulate, so the count, the chosen door, the
    // clip and the physics switches must all be set inside the call.
    p.GoToTrain(&object("doorA").transform(), &places());
    EXPECT_EQ(train().passengers, 1) << "counted before the walk";
    EXPECT_EQ(p.currentDoor.get(), wagon().walkPoint.get()) << "the wagon's walk point, not the platform door";
    EXPECT_EQ(component<Animator>("p0").currentState(), "walk");
    // From here the journey moves the transform; a body left to physics, or a live collider, would
    // fight that movement.
    EXPECT_TRUE(component<Rigidbody>("p0").isKinematic);
    EXPECT_FALSE(component<CapsuleCollider>("p0").enabled());
    // The list holds Animator pointers, and the count must be exactly 1, so a passenger entered
    // twice fails as well as one left out.
    const auto& tiltList = component<Tilt>("coach1Body").passengerInWagon;
    EXPECT_EQ(std::count(tiltList.begin(), tiltList.end(), &component<Animator>("p0")), 1) << "it leans with the wagon";

    // The first second covers the walk. At its end the passenger is still at the walk point but
    // already hangs under the wagon in its floating clip, so the jump is just starting; the next
    // second takes it to the seat.
    simulate(1.0);
    EXPECT_LT(distance(p.transform().position(), wagon().walkPoint->position()), 1e-3f);
    EXPECT_EQ(p.transform().parent(), wagon().WagonVFX.get());
    EXPECT_EQ(component<Animator>("p0").currentState(), "Floating");
    simulate(1.0);
    EXPECT_LT(distance(p.transform().position(), wagon().allSitPos[0]->position()), 1e-3f);
    EXPECT_EQ(component<Animator>("p0").currentState(), "Sitting Idle");
    EXPECT_NEAR(p.transform().localScale().x, 1.3f, 1e-5f);
    // The turn to face the seat's way ends after the landing, so the angle is checked a quarter of
    // a second later.
    simulate(0.25);
    EXPECT_NEAR(p.transform().localEulerAngles().z, 0.0f, 1e-3f);
    const float sit = component<Animator>("p0").getFloat("SitFloat");
    EXPECT_TRUE(sit == 0.0f || sit == 1.0f);
}

TEST_F(Characters, APassengerLeavingPaysAtOnceAndStandsOnTheEndPlatform) {
    loadPassengerLevel();
    component<gameManager>("game").costMultiplier = 2;
    frames(1);
    myPassengers& p = passenger("p0");
    p.GoToTrain(&object("doorA").transform(), &places());
    // Longer than the 2.25 s that boarding takes in the test above, so Exit starts from the seat.
    simulate(2.5);
    p.Exit();
    EXPECT_EQ(moneyFrom("reward"), 10) << "ticket price 5 times the multiplier, before the jump";
    // The passenger must be off the wagon's transform before it jumps, or a moving train would
    // carry it along.
    EXPECT_EQ(p.transform().parent(), nullptr);
    simulate(1.5);
    EXPECT_LT(distance(p.transform().position(), positionOf("endPos0")), 1e-3f);
    EXPECT_EQ(component<Animator>("p0").currentState(), "Win");
    EXPECT_FALSE(component<Rigidbody>("p0").isKinematic);
    EXPECT_TRUE(component<CapsuleCollider>("p0").enabled());
    const auto& tiltList = component<Tilt>("coach1Body").passengerInWagon;
    EXPECT_EQ(std::count(tiltList.begin(), tiltList.end(), &component<Animator>("p0")), 0);
    // Physics holds the figure now, so three more seconds would show it sinking or toppling. The y
    // of its up vector is the cosine of the lean: 3 degrees gives 0.9986, already outside the
    // tolerance.
    simulate(3.0);
    EXPECT_NEAR(p.transform().position().y, 0.2f, 0.02f) << "standing on the end platform, upright";
    EXPECT_NEAR(p.transform().up().y, 1.0f, 1e-3f);
}

TEST_F(Characters, AngerShowsTheEmojiAndPlaysAngryAgainEachTime) {
    loadPassengerLevel();
    frames(1);
    std::set<float> drawn;
    for (int i = 0; i < 12; ++i) {
        passenger("p0").startAngry();
        // From the second round on the Angry clip may already be playing, so a time of exactly 0
        // shows that the call restarts it instead of letting it run on.
        EXPECT_EQ(component<Animator>("p0").normalizedTime(), 0.0) << "played again";
        drawn.insert(component<Animator>("p0").getFloat("angryFloat"));
        simulate(0.3);
    }
    EXPECT_EQ(component<Animator>("p0").currentState(), "Angry");
    EXPECT_NEAR(passenger("p0").angryEmoji->transform().localScale().x, 1.0f, 1e-5f);
    for (float v : drawn) EXPECT_TRUE(v == 0 || v == 1 || v == 2 || v == 3) << v;
    // With even draws from four values, twelve equal ones would come up about once in four million
    // runs.
    EXPECT_GT(drawn.size(), 1u);
}

TEST_F(Characters, TheClipsPoseTheRagdollsOwnLimbsUntilTheFigureGoesLimp) {
    loadPassengerLevel();
    frames(1);
    Transform& hips = *object("p0").transform().find("Hips");
    Transform& armR = *hips.find("Arm R");
    ASSERT_NE(armR.gameObject().getComponent<Rigidbody>(), nullptr) << "the waving arm is a ragdoll body";
    // Taken before the wave starts, this height is the base for both arm checks: more than 0.3
    // above it while waving, and below that mark once limp.
    const float restArm = armR.localPosition().y;
    passenger("p0").startWave();
    simulate(0.5);
    EXPECT_GT(armR.localPosition().y, restArm + 0.3f) << "the arm is up, waving";

    passenger("p0").throwThisPassenger(false);
    simulate(1.5);
    // The root stands where it was; the limbs, left to physics, have folded up on the ground.
    EXPECT_LT(hips.localPosition().y, 0.6f);
    EXPECT_LT(armR.localPosition().y, restArm + 0.3f);
}

TEST_F(Characters, AThrownPassengerFallsAsOneFigureLiesStillAndTheResetStandsItUpAgain) {
    loadPassengerLevel();
    const Vec3 platformPlace = positionOf("p0");
    // The limbs' local poses are stored before boarding, because the fall changes them and the
    // reset has to bring back exactly these.
    std::vector<std::pair<GameObject*, Vec3>> restPoses;
    for (GameObject* limb : limbsOf("p0")) restPoses.emplace_back(limb, limb->transform().localPosition());
    ASSERT_GE(restPoses.size(), 5u);
    driveToTheStop();
    ASSERT_TRUE(runUntil([&] { return speed().canMove; }, 10.0));
    simulate(1.5);  // seated, and the train running on at full speed
    ASSERT_EQ(passenger("p0").transform().parent(), wagon().WagonVFX.get());

    passenger("p0").throwThisPassenger(false);
    EXPECT_EQ(passenger("p0").transform().parent(), nullptr);
    EXPECT_FALSE(component<Animator>("p0").enabled());
    GameObject& hips = object("p0").transform().find("Hips")->gameObject();
    std::vector<BallJoint*> joints;
    object("p0").getComponentsInChildren(joints, true);
    ASSERT_GE(joints.size(), 5u);
    // A joint's two anchors coincide while it holds, so their distance is how far it has been
    // pulled apart. The largest gap over all frames is kept, since a limb could tear loose and
    // snap back before the end.
    float widest = 0;
    double stillAt = -1;
    for (int i = 0; i < 6 * 60 && stillAt < 0; ++i) {
        frames(1);
        for (const BallJoint* j : joints) widest = std::max(widest, distance(j->worldAnchor(), j->connectedWorldAnchor()));
        // The first 31 frames never count as still, so a calm moment right after the throw is not
        // taken for the end of the fall; the earliest result is 31 / 60, about 0.52 s.
        bool still = i > 30;
        for (GameObject* limb : limbsOf("p0")) {
            const Rigidbody& rb = *limb->getComponent<Rigidbody>();
            // A sleeping body counts as still whatever its velocity reads; one that is awake must
            // be slower than 0.05.
            if (!rb.isSleeping() && glm::length(rb.velocity()) > 0.05f) still = false;
        }
        if (still) stillAt = i / 60.0;
    }
    for (const BallJoint* j : joints) EXPECT_TRUE(j->holding());
    EXPECT_LT(widest, 0.1f) << "the limbs stay on the figure";
    EXPECT_GT(stillAt, 0.0) << "still moving after six seconds";
    EXPECT_LT(hips.transform().position().y, 1.2f) << "down on the ground";
    EXPECT_GT(glm::length(hips.transform().position() - positionOf("coach1Body")), 3.0f) << "off the train";
    for (GameObject* limb : limbsOf("p0"))
        EXPECT_LT(distance(limb->transform().position(), hips.transform().position()), 1.2f) << limb->name();

    // Running tweens are finished first, so that none can move the figure after the reset has
    // placed it.
    scene().service<TweenSystem>().completeAll();
    // Despite its name this call restores the whole character: place, animator, collider, emoji
    // scale and limbs.
    passenger("p0").resetEmoji();
    EXPECT_LT(distance(positionOf("p0"), platformPlace), 1e-4f);
    EXPECT_TRUE(component<Animator>("p0").enabled());
    EXPECT_EQ(component<Animator>("p0").currentState(), "Idle");
    EXPECT_TRUE(component<CapsuleCollider>("p0").enabled());
    EXPECT_EQ(passenger("p0").angryEmoji->transform().localScale().x, 0.0f);
    for (const auto& [limb, local] : restPoses) {
        EXPECT_LT(distance(limb->transform().localPosition(), local), 1e-5f) << limb->name();
        // Limbs left to physics would fall away from the pose that the clips give them.
        EXPECT_TRUE(limb->getComponent<Rigidbody>()->isKinematic) << limb->name();
    }
    simulate(2.0);
    EXPECT_NEAR(positionOf("p0").y, platformPlace.y, 0.02f) << "standing where it waited";
}

TEST_F(Characters, GoodsAreCountedWhenTheyJumpAndLandHalfASecondLater) {
    loadGoodsLevel();
    frames(1);
    Goods& box = component<Goods>("g0");
    const Vec3 platformScale = box.transform().localScale();
    // Goods are given no door: they hang under the wagon at once and jump straight to their place.
    box.GoToTrain(nullptr, &places());
    EXPECT_EQ(train().goods, 1);
    EXPECT_EQ(box.transform().parent(), wagon().WagonVFX.get());
    EXPECT_TRUE(component<Rigidbody>("g0").isKinematic);
    const auto smiles = [&] {
        int n = 0;
        for (const Json& line : traceLines("log")) n += line["text"] == "Smile";
        return n;
    };
    // The two checks, at 0.45 s and 0.55 s, enclose the landing at half a second.
    simulate(0.45);
    EXPECT_EQ(smiles(), 0);
    simulate(0.1);
    EXPECT_EQ(smiles(), 1) << "the smile and the pop come on landing";
    EXPECT_LT(distance(box.transform().position(), wagon().allSitPoint[0]->position()), 1e-3f);
    simulate(0.2);
    EXPECT_EQ(box.transform().localScale(), Vec3(0.53f));
    EXPECT_NEAR(box.transform().eulerAngles().y, 250.0f, 0.5f);

    // Thrown and reset: back at its platform pose, kinematic, still at its train size.
    box.throwThisGood(false);
    EXPECT_EQ(box.gameObject().layer(), 11);
    EXPECT_FALSE(component<Rigidbody>("g0").isKinematic);
    simulate(1.0);
    box.resetGoods();
    EXPECT_EQ(box.transform().parent(), &object("platformA").transform());
    EXPECT_LT(distance(box.transform().localPosition(), box.pos), 1e-5f);
    EXPECT_TRUE(component<Rigidbody>("g0").isKinematic);
    EXPECT_EQ(box.transform().localScale(), Vec3(0.53f));
    EXPECT_EQ(platformScale, Vec3(0.53f));
    EXPECT_EQ(box.gameObject().layer(), 11) << "the reset leaves the layer";
}

TEST_F(Characters, DeliveredGoodsPayThePriceTimesTheMultiplierAndSettleUnderPhysics) {
    loadGoodsLevel();
    component<gameManager>("game").costMultiplier = 3;
    frames(1);
    Goods& box = component<Goods>("g0");
    box.GoToTrain(nullptr, &places());
    simulate(1.0);
    box.Exit();
    // A price of 2 times the multiplier 3 gives 6.
    EXPECT_EQ(moneyFrom("reward"), 6);
    simulate(1.0);
    EXPECT_LT(distance(box.transform().position(), positionOf("endPos0")), 1e-3f);
    EXPECT_FALSE(component<Rigidbody>("g0").isKinematic);
    simulate(2.0);
    // The box's origin is its centre, so it rests half its 0.53 size, 0.265, above the platform
    // top at 0.2.
    EXPECT_NEAR(box.transform().position().y, 0.2f + 0.265f, 0.05f) << "resting on the end platform";
}

}  // namespace
}  // namespace railhop
