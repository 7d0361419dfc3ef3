// The place registry, the wagons' places and the platforms' stop triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "hazards/triggers.h"
#include "platform/tween/tween.h"
#include "station_test.h"
#include "stations/boarding_collider.h"
#include "stations/my_wagon.h"

namespace railhop {
namespace {

class Places : public StationTest {
protected:
    /// One boarder's questions in the registry's order; returns (wagon number, place index).
    std::pair<int, int> takePlace(bool goods) {
        // The questions keep one fixed order, and the wagon number is read after the last of them,
        // so it belongs to the place just taken.
        Transform* body = places().getWagon();
        // These checks are EXPECT and not ASSERT because a fatal check returns without a value,
        // which a function with a result can't do.
        EXPECT_NE(places().getWalkPoint(), nullptr);
        Transform* place = goods ? places().getSitPoint() : places().getSitPos();
        EXPECT_NE(body, nullptr);
        EXPECT_NE(place, nullptr);
        const auto& list = goods ? places().MainAllGoodaPos : places().MainAllSitPos;
        // The index stays -1 when the place is not in the level's list, so a stray pointer fails
        // the caller's comparison instead of looking like place 0.
        int index = -1;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == place) index = static_cast<int>(i);
        return {places().onWagon, index};
    }
    /// A train of two wagons: the scene's coach and one restored from the saved coach count.
    void loadWithTwoCoaches(bool goods) {
        // The saved count has to be in the store before the level loads, since the load is what
        // restores the second coach.
        store().setInt("_coach", 2);
        goods ? loadGoodsLevel() : loadPassengerLevel();
        frames(1);
        // A fatal failure here leaves this helper only; the calling test carries on.
        ASSERT_EQ(places().allMyWagon.size(), 2u);
    }
};

TEST_F(Places, PlacesAreHandedOutInWagonOrder) {
    struct Case {
        bool goods;
        std::size_t listed;  // places of two wagons
        int perWagon;
    };
    // With two wagons, passengers get 2 x 4 = 8 places and goods 2 x 6 = 12.
    for (const Case c : {Case{false, 8, 4}, Case{true, 12, 6}}) {
        SCOPED_TRACE(c.goods ? "goods" : "passengers");
        loadWithTwoCoaches(c.goods);
        EXPECT_EQ((c.goods ? places().MainAllGoodaPos : places().MainAllSitPos).size(), c.listed);
        EXPECT_TRUE((c.goods ? places().MainAllSitPos : places().MainAllGoodaPos).empty()) << "only the level's kind";
        // One place more than the first wagon holds is taken, to cross into the second. For
        // passengers k runs from 0 to 4: places 0 to 3 report wagon 1 and place 4 reports wagon 2,
        // so indexes run on across wagons while wagon numbers start at 1.
        for (int k = 0; k < c.perWagon + 1; ++k) {
            const auto [wagon, index] = takePlace(c.goods);
            EXPECT_EQ(index, k);
            EXPECT_EQ(wagon, k < c.perWagon ? 1 : 2) << "place " << k;
        }
        EXPECT_EQ(places().counter, c.perWagon + 1);
        // The second wagon's first place belongs to the coach added from the template.
        EXPECT_EQ(places().getWalkPoint(), places().allMyWagon[1]->walkPoint.get());
    }
}

TEST_F(Places, GivingPlacesBackTakesTheWagonNumberAlong) {
    loadWithTwoCoaches(false);
    // Five passengers fill the four seats of wagon 1 and take one in wagon 2. Giving two back
    // leaves three taken, all in wagon 1, so the next two places are index 3 in wagon 1 and index
    // 4 in wagon 2.
    for (int k = 0; k < 5; ++k) takePlace(false);
    ASSERT_EQ(places().onWagon, 2);
    places().counterMinus();
    places().counterMinus();
    EXPECT_EQ(places().counter, 3);
    EXPECT_EQ(places().onWagon, 1);
    EXPECT_EQ(takePlace(false), std::make_pair(1, 3));
    EXPECT_EQ(takePlace(false), std::make_pair(2, 4));
}

TEST_F(Places, AnAddedCoachAppendsOnlyItsOwnPlaces) {
    loadPassengerLevel();
    // The seat pointers are kept from before the coach is added, to show that the first four
    // entries stay in their order and are not replaced.
    std::vector<Transform*> before;
    for (const auto& seat : places().MainAllSitPos) before.push_back(seat.get());
    ASSERT_EQ(before.size(), 4u);
    frames(1);
    component<gameManager>("game").addPassengerCoach();
    myWagon* added = places().allMyWagon.back().get();
    ASSERT_EQ(places().allMyWagon.size(), 2u);
    places().addToAllMyWagon(added);  // a second registration changes nothing
    // Collecting the wagons' data again must not list seats twice: the total stays 4 + 4 = 8, with
    // the new coach's seats at 4 to 7.
    places().getAllWagonData();
    ASSERT_EQ(places().allMyWagon.size(), 2u);
    ASSERT_EQ(places().MainAllSitPos.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(places().MainAllSitPos[i].get(), before[i]);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(places().MainAllSitPos[4 + i].get(), added->allSitPos[i].get());
}

TEST_F(Places, TheRegistryHandsOutNothingBeyondItsPlaces) {
    loadPassengerLevel();
    for (int k = 0; k < 4; ++k) takePlace(false);
    EXPECT_EQ(places().getWagon(), nullptr) << "a second wagon that does not exist";
    EXPECT_EQ(places().getSitPos(), nullptr);
    // A refused request must not count as a place taken, or the counter would run ahead of the
    // places really handed out.
    EXPECT_EQ(places().counter, 4);
}

TEST_F(Places, GoodsWagonsHideTheirSeatsAndPassengerWagonsKeepThem) {
    for (const bool goods : {false, true}) {
        SCOPED_TRACE(goods ? "goods" : "passengers");
        loadWithTwoCoaches(goods);
        frames(1);  // the added coach starts
        // Both the scene's coach and the restored one are checked, since the two come into the
        // level by different ways.
        for (const auto& wagon : places().allMyWagon)
            for (const auto& chair : wagon->allChair) EXPECT_EQ(chair->activeSelf(), !goods);
    }
}

TEST_F(Places, ThePopPunchesTheLoadCounterAndSettlesItAtHalfSize) {
    loadPassengerLevel();
    // The level's kind decides which counter is punched, so the target is checked before its scale
    // is watched.
    ASSERT_EQ(places().counterObject.get(), &object("passengerCounter"));
    places().PopEffect();
    simulate(0.05);
    // At 0.05 s the punch is still under way; by 0.15 s the scale has to equal 0.5 exactly, so
    // repeated pops can't let the size drift.
    EXPECT_NE(object("passengerCounter").transform().localScale().x, 0.5f);
    simulate(0.1);
    EXPECT_EQ(object("passengerCounter").transform().localScale(), Vec3(0.5f));
}

TEST_F(Places, OnlyTheStopTriggerThatFitsTheTrainIsLive) {
    loadPassengerLevel();
    BoardingCollider& stops = component<BoardingCollider>("stopsA");
    struct Case {
        int coaches;
        int live;  // index, or -1
    };
    // The live index is the coach count less one, capped at 2: 2 coaches give 1, and both 3 and 5
    // give 2. A count of 0 leaves every trigger off.
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{5, 2}, Case{0, -1}}) {
        SCOPED_TRACE(numbered("coaches ", c.coaches));
        // The same platform is reused from case to case, so each call must also switch off the
        // trigger that the case before left on.
        stops.setBoardingTrigger(c.coaches);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(stops.allTriggers[static_cast<std::size_t>(i)]->activeSelf(), i == c.live);
    }
}

TEST_F(Places, ReArmingTheStopTriggersLeavesWhichOneIsLive) {
    loadPassengerLevel();
    BoardingCollider& stops = component<BoardingCollider>("stopsA");
    // All three are marked as already fired, the inactive ones included, so the re-arming has to
    // reach triggers that are switched off.
    for (const auto& t : stops.allTriggers) t->getComponent<Triggers>()->Trigger = true;
    stops.setBoardingTrigger(2);
    stops.falseAllTrigger();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(stops.allTriggers[static_cast<std::size_t>(i)]->getComponent<Triggers>()->Trigger);
        EXPECT_EQ(stops.allTriggers[static_cast<std::size_t>(i)]->activeSelf(), i == 1);
    }
}

}  // namespace
}  // namespace railhop
