// The object pool's hand-out order and growth, and the smoke that borrows from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_test.h"
#include "presentation/object_pooler.h"
#include "presentation/register_types.h"

namespace railhop {
namespace {

class PoolTest : public GameTest {
protected:
    PoolTest() { registerPresentationTypes(types()); }

    /// A pool of one kind: `amount` copies of a shelf object, growing or not.
    ObjectPooler& loadPool(int amount, bool expand) {
        // The original sits under an inactive parent, so it does not appear in the scene itself.
        // The amount and the growth flag are spliced into the scene text.
        load(R"({"objects": [
          {"id": "shelf", "active": false},
          {"id": "puff", "name": "Puff", "parent": "@shelf"},
          {"id": "pool", "components": [{"type": "ObjectPooler", "itemsToPool": [
            {"objectToPool": "@puff", "amountToPool": )" + std::to_string(amount) +
             R"(, "shouldExpand": )" + (expand ? "true" : "false") + R"(}]}]}
        ]})");
        return component<ObjectPooler>("pool");
    }
    /// Slot of `copy` in kind 0, or -1.
    int slotOf(const ObjectPooler& pool, const GameObject* copy) {
        const auto& all = pool.pooledObjectsList.at(0);
        // Slots are found by address, because the copies are alike in everything else.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].get() == copy) return static_cast<int>(i);
        return -1;
    }
    /// Borrows one copy (activating it, as callers do) and returns its slot.
    int borrow(ObjectPooler& pool) {
        GameObject* copy = pool.GetPooledObject(0);
        if (!copy) return -1;
        // Being active is what marks a copy as taken. A caller that skips this may be handed the
        // same copy again.
        copy->setActive(true);
        return slotOf(pool, copy);
    }
};

TEST_F(PoolTest, BuildingMakesInactiveCopiesUnderThePool) {
    ObjectPooler& pool = loadPool(3, true);
    EXPECT_EQ(ObjectPooler::SharedInstance, &pool);
    ASSERT_EQ(pool.GetAllPooledObjects(0).size(), 3u);
    for (const Ref<GameObject>& copy : pool.GetAllPooledObjects(0)) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->transform().parent(), &object("pool").transform());
    }
    // The stored position is the slot handed out last. It starts at 0, so the first search begins
    // at slot 1.
    EXPECT_EQ(pool.positions, std::vector<std::int32_t>{0});
}

TEST_F(PoolTest, HandsOutInRingOrderStartingAfterTheLastSlot) {
    ObjectPooler& pool = loadPool(3, false);
    // With three slots the order is 1, 2, 0. The fourth request finds slots 1 and 2 busy and gives
    // null, as the pool may not grow.
    EXPECT_EQ(borrow(pool), 1) << "slot 0 is the last handed out after building";
    EXPECT_EQ(borrow(pool), 2);
    EXPECT_EQ(borrow(pool), 0);
    EXPECT_EQ(borrow(pool), -1) << "all in use and no growth";
    // Two slots are freed so that the order matters: the search after slot 0 must give 1, not 2.
    pool.GetAllPooledObjects(0)[1]->setActive(false);
    pool.GetAllPooledObjects(0)[2]->setActive(false);
    EXPECT_EQ(borrow(pool), 1) << "the scan starts after slot 0";
    EXPECT_EQ(pool.positions[0], 1);
}

TEST_F(PoolTest, TheSlotHandedOutLastIsNotExaminedAgain) {
    ObjectPooler& pool = loadPool(2, false);
    // The copy stays inactive, so it is still free, yet the next request starts after it and gives
    // slot 0. The one after that comes round to slot 1.
    GameObject* copy = pool.GetPooledObject(0);  // slot 1, left inactive
    ASSERT_EQ(slotOf(pool, copy), 1);
    EXPECT_EQ(slotOf(pool, pool.GetPooledObject(0)), 0);
    EXPECT_EQ(slotOf(pool, pool.GetPooledObject(0)), 1);
}

TEST_F(PoolTest, AFullKindThatMayExpandGrowsByOneAndKeepsItsPosition) {
    ObjectPooler& pool = loadPool(2, true);
    borrow(pool);
    borrow(pool);
    // The two loans took slots 1 and 0. This search looks at slot 1, finds it busy and adds slot
    // 2.
    GameObject* grown = pool.GetPooledObject(0);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(slotOf(pool, grown), 2);
    EXPECT_FALSE(grown->activeSelf()) << "the caller activates it";
    EXPECT_EQ(grown->transform().parent(), &object("pool").transform());
    // Growth does not move the position, so the next search starts at slot 1 again and not after
    // the new copy.
    EXPECT_EQ(pool.positions[0], 0);
}

TEST_F(PoolTest, AKindOfOneCopyGrowsOnTheFirstRequestThenGoesRoundTheRing) {
    ObjectPooler& pool = loadPool(1, true);
    // A search looks at one slot fewer than the kind holds, leaving out the last one handed out.
    // With one copy it looks at none, so the pool grows although slot 0 is free.
    EXPECT_EQ(slotOf(pool, pool.GetPooledObject(0)), 1) << "the scan covers no slot";
    EXPECT_EQ(pool.GetAllPooledObjects(0).size(), 2u);
    EXPECT_EQ(slotOf(pool, pool.GetPooledObject(0)), 1) << "now slot 1 comes after slot 0";
    EXPECT_EQ(slotOf(pool, pool.GetPooledObject(0)), 0);
    // Without growth, a kind of one copy gives null on its first request even though that copy is
    // idle.
    ObjectPooler& fixed = loadPool(1, false);
    EXPECT_EQ(fixed.GetPooledObject(0), nullptr);
}

TEST_F(PoolTest, AddObjectBuildsAtLeastTwoCopiesAndGivesTheNextKind) {
    ObjectPooler& pool = loadPool(3, true);
    // Amounts 0 and 1 are raised to 2, and 5 stays 5. Two is the smallest size at which a search
    // has a slot to look at.
    for (int amount : {0, 1, 5}) {
        const std::int32_t kind = pool.AddObject(&object("puff"), amount, false);
        EXPECT_EQ(static_cast<std::size_t>(kind), pool.pooledObjectsList.size() - 1);
        EXPECT_EQ(pool.GetAllPooledObjects(kind).size(), static_cast<std::size_t>(std::max(amount, 2)));
        EXPECT_EQ(pool.positions.size(), pool.itemsToPool.size());
    }
    EXPECT_EQ(pool.itemsToPool.size(), 4u);
    // One kind from the scene and three added make kinds 0 to 3, so 4 is the first invalid one.
    EXPECT_THROW(pool.GetPooledObject(4), std::out_of_range);
}

// ---- Smoke

class SmokeTest : public PoolTest {
protected:
    void loadSmoke(int amount) {
        // A puff lasts 0.8 s and a new one comes every 0.5 s, so two overlap for 0.3 s and a
        // steady stream needs more than one copy.
        load(R"({"objects": [
          {"id": "shelf", "active": false},
          {"id": "puff", "name": "Puff", "parent": "@shelf"},
          {"id": "pool", "components": [{"type": "ObjectPooler", "itemsToPool": [
            {"objectToPool": "@puff", "amountToPool": )" + std::to_string(amount) + R"(, "shouldExpand": false}]}]},
          {"id": "chimney", "position": [2, 3, 4], "components": [{"type": "mySmokeParticle", "spawnRate": 0.5,
            "startSize": 0.2, "endSize": 1.5, "scaleTime": 0.3, "moveTime": 0.8, "yPlus": 2, "xzPlus": 0.5}]}
        ]})");
    }
    std::vector<GameObject*> activePuffs() {
        std::vector<GameObject*> out;
        for (const Ref<GameObject>& p : component<ObjectPooler>("pool").GetAllPooledObjects(0))
            if (p->activeSelf()) out.push_back(p.get());
        return out;
    }
};

TEST_F(SmokeTest, APuffStartsAtTheSpawnerGrowsDriftsAndReturnsToThePool) {
    loadSmoke(3);
    simulate(0.49);
    EXPECT_TRUE(activePuffs().empty()) << "the first puff comes after spawnRate";
    frames(1);
    ASSERT_EQ(activePuffs().size(), 1u);
    // The reference stays usable after the puff ends, because its copy goes back to the pool
    // instead of being destroyed.
    const Transform& puff = activePuffs()[0]->transform();
    EXPECT_NEAR(puff.position().y, 3.0f, 0.1f);
    simulate(0.31);
    EXPECT_NEAR(puff.localScale().x, 1.5f, 1e-5f);
    // The first puff has been returned, and the one still active is the second, in another slot.
    // The first one's copy keeps its last place: height 3 + 2 = 5.
    simulate(0.5);  // 0.81 s: the drift is over, and the next puff came at 0.5 s
    ASSERT_EQ(activePuffs().size(), 1u);
    EXPECT_NE(&activePuffs()[0]->transform(), &puff);
    EXPECT_NEAR(puff.position().y, 5.0f, 1e-4f);
    EXPECT_LE(std::abs(puff.position().x - 2.0f), 0.5f);
    EXPECT_LE(std::abs(puff.position().z - 4.0f), 0.5f);
    EXPECT_NE(puff.position().x, 2.0f) << "a random sideways drift";
}

TEST_F(SmokeTest, WhenThePoolIsDryThePuffIsSkipped) {
    loadSmoke(2);
    simulate(0.5);
    // The first puff took slot 1, so marking slot 0 as active leaves nothing for the puff due at 1
    // s.
    component<ObjectPooler>("pool").GetAllPooledObjects(0)[0]->setActive(true);  // someone else holds slot 0
    simulate(0.5);
    EXPECT_EQ(activePuffs().size(), 2u) << "the second puff got no copy and was skipped";
    // At 1.4 s the first puff has ended, at 0.5 + 0.8 = 1.3 s, and the next is not due until 1.5
    // s. What remains is the copy the test activated.
    simulate(0.4);
    EXPECT_EQ(activePuffs().size(), 1u);
}

}  // namespace
}  // namespace railhop
