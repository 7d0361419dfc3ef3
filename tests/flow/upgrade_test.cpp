// The upgrade system's purchases: who may buy, what each purchase raises and saves, the coach
// the capacity brings, the buttons' re-checks, and the win button's reset of the run keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hud_level_test.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_controls.h"
#include "stations/sit_manager.h"
#include "temp_path.h"
#include "train/wagon.h"

namespace railhop {
namespace {

// The tests put a balance in the store, load the HUD level, buy mostly by tapping buttons, and
// compare the UpgradeSystem's fields, the stored keys, the labels and the "upgrade" trace. A
// purchase takes its price from the money, raises its values, saves them as one group and checks
// all three buttons again. Upgrades are read when the scene loads, so the keys a test depends on
// are written before loadHudLevel. The field m is the balance at the last button check and can lag
// behind the real money.
struct Purchase {
    const char* which;      // the "upgrade" trace's name
    const char* buttonId;   // its button in the HUD level
    const char* buttonName; // the button object's name, for taps
    int firstPrice;         // at the first-launch values
    // The purchase itself, for calling it directly and bypassing the button's interactable flag.
    void (UpgradeSystem::*buy)();
};
// The prices hold for a store without upgrade keys; a test that uses them has to start from such a
// store.
const Purchase kPurchases[] = {
    {"fuel", "fuelButton", "FuelButton", 5, &UpgradeSystem::UpgradeSpeed},
    {"capacity", "capacityButton", "CapacityButton", 10, &UpgradeSystem::UpgradeCapacity},
    {"ticket", "ticketButton", "TicketButton", 7, &UpgradeSystem::UpgradePrice},
};

class UpgradeTest : public HudLevelTest {
protected:
    bool interactable(const char* buttonId) { return component<Button>(buttonId).interactable; }
    // Follows the back links from the engine until one is null. The engine itself is not counted,
    // so a train with one coach gives 1.
    int coaches() {
        int n = 0;
        for (const Wagon* w = component<Wagon>("engine").back.get(); w; w = w->back.get()) ++n;
        return n;
    }
};

TEST_F(UpgradeTest, TheButtonsFollowTheBalanceAtCreation) {
    struct Case {
        int money;
        bool fuel, capacity, ticket;
    };
    // The prices are 5, 10 and 7. The balances 4 and 9 lie one below a price, while 5, 7 and 10
    // meet one exactly. The ticket button therefore turns on before the capacity button.
    for (const Case c : {Case{4, false, false, false}, Case{5, true, false, false}, Case{7, true, false, true},
                         Case{9, true, false, true}, Case{10, true, true, true}}) {
        SCOPED_TRACE("money " + std::to_string(c.money));
        store().setInt("_Money", c.money);
        loadHudLevel();
        EXPECT_EQ(interactable("fuelButton"), c.fuel);
        EXPECT_EQ(interactable("capacityButton"), c.capacity);
        EXPECT_EQ(interactable("ticketButton"), c.ticket);
        EXPECT_EQ(upgrades().m, c.money);
    }
}

TEST_F(UpgradeTest, APurchaseAtExactlyItsPriceLeavesNothingAndOneBelowDoesNothing) {
    for (const Purchase& p : kPurchases) {
        for (const int money : {p.firstPrice, p.firstPrice - 1}) {
            SCOPED_TRACE(std::string(p.which) + " with " + std::to_string(money));
            // A purchase from the round before would leave raised prices and levels behind, and
            // firstPrice would no longer be the price asked.
            store().clear();
            store().setInt("_Money", money);
            loadHudLevel();
            const bool affordable = money >= p.firstPrice;
            EXPECT_EQ(interactable(p.buttonId), affordable);
            // The trace keeps the lines of earlier rounds, so the test compares against the count
            // before the tap instead of expecting one line in total.
            const auto before = traceLines("upgrade").size();
            const auto keysBefore = store().entries().size();
            tap(p.buttonName);
            // The operation called anyway (as another scene binding could) changes nothing either.
            if (!affordable) (upgrades().*p.buy)();
            const auto lines = traceLines("upgrade");
            if (affordable) {
                ASSERT_EQ(lines.size(), before + 1);
                EXPECT_EQ(lines.back()["which"], p.which);
                EXPECT_EQ(lines.back()["level"], 2);
                // The trace carries the price just paid, not the raised one for the next purchase,
                // while the level beside it is already the new one.
                EXPECT_EQ(lines.back()["price"], p.firstPrice);
                EXPECT_EQ(game().Money, 0);
                // The default of -1 tells a stored zero from a missing key.
                EXPECT_EQ(store().getInt("_Money", -1), 0);
            } else {
                EXPECT_EQ(lines.size(), before);
                EXPECT_EQ(game().Money, money);
                EXPECT_EQ(store().entries().size(), keysBefore) << "nothing saved";
            }
        }
    }
}

TEST_F(UpgradeTest, EachPurchaseRaisesAndSavesItsValuesAndLabels) {
    // 100 covers the three first prices, 22 together, so no tap here fails for lack of money.
    store().setInt("_Money", 100);
    loadHudLevel();
    tap("FuelButton");
    // One fuel purchase raises the amount from 9 to 11.
    EXPECT_FLOAT_EQ(upgrades().trainSpeed, 11.0f);
    EXPECT_FLOAT_EQ(store().getFloat("_TrainSpeed", 0), 11.0f);
    // The next price is saved along with the upgrade: fuel goes from 5 to 10, capacity from 10 to
    // 20, and the ticket from 7 to 14.
    EXPECT_EQ(store().getInt("_amountForUpgradeSpeed", 0), 10);
    EXPECT_EQ(store().getInt("_fuelLevel", 0), 2);
    EXPECT_EQ(textOf("fuelAmount"), "$10");
    EXPECT_EQ(textOf("fuelLevel"), "Level 2");
    EXPECT_FLOAT_EQ(game().Fuel, 11.0f) << "the running fuel is refilled to the new amount";

    tap("CapacityButton");
    EXPECT_EQ(store().getInt("_CapacityForGoods", 0), 12);
    EXPECT_EQ(store().getInt("_CapacityForPassenger", 0), 8);
    EXPECT_EQ(store().getInt("_amountForUpgradeCapacity", 0), 20);
    EXPECT_EQ(store().getInt("_capacityLevel", 0), 2);
    EXPECT_EQ(store().getInt("_coach", 0), 2);
    // The new capacities reach the running train at once, and the passenger counter shows them
    // without a reload.
    EXPECT_EQ(load().TotalPassengersForTrain, 8);
    EXPECT_EQ(load().TotalGoodsForTrain, 12);
    EXPECT_EQ(textOf("passengerCounter"), "0/8");
    EXPECT_EQ(textOf("capacityAmount"), "$20");
    EXPECT_EQ(textOf("capacityLevel"), "Level 2");

    tap("TicketButton");
    EXPECT_EQ(store().getInt("_PriceForGoods", 0), 3);
    EXPECT_EQ(store().getInt("_PriceForPassenger", 0), 6);
    EXPECT_EQ(store().getInt("_amountForUpgradePrice", 0), 14);
    EXPECT_EQ(store().getInt("_ticketLevel", 0), 2);
    // The multiplier moves with the ticket level, so one purchase raises both the price per
    // delivery and the factor applied to it.
    EXPECT_EQ(game().costMultiplier, 2);
    EXPECT_EQ(textOf("ticketAmount"), "$14");
    EXPECT_EQ(textOf("ticketLevel"), "Level 2");
    EXPECT_EQ(game().Money, 100 - 5 - 10 - 7);

    // The next scene reads them all back.
    loadHudLevel();
    // The scene has been built anew, so these values come from the store and not from the objects
    // that made the purchases.
    EXPECT_FLOAT_EQ(upgrades().trainSpeed, 11.0f);
    EXPECT_EQ(upgrades().HowManyCoaches, 2);
    EXPECT_EQ(upgrades().ticketLevel, 2);
    EXPECT_EQ(textOf("ticketAmount"), "$14");
}

TEST_F(UpgradeTest, EachPurchaseWritesItsKeysInOrder) {
    struct Case {
        const char* button;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"FuelButton", {"_Money", "_TrainSpeed", "_amountForUpgradeSpeed", "_fuelLevel"}},
        {"CapacityButton",
         {"_Money", "_CapacityForGoods", "_CapacityForPassenger", "_amountForUpgradeCapacity", "_capacityLevel", "_coach"}},
        {"TicketButton",
         {"_Money", "_PriceForGoods", "_PriceForPassenger", "_amountForUpgradePrice", "_ticketLevel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The store is not cleared between rounds, so later rounds start with earlier upgrades.
        // That does not matter here, as the balance is set back to 100 and the keys written are
        // compared, not their values.
        store().setInt("_Money", 100);
        loadHudLevel();
        std::vector<std::string> written;
        // Installed after the load, so that the balance written above and anything saved during
        // setup stay out of the list.
        store().setWriteListener([&](std::string_view key) { written.emplace_back(key); });
        tap(c.button);
        // The listener holds a reference to written, which ends with this round. It has to be
        // removed before the next round writes to the store.
        store().setWriteListener({});
        EXPECT_EQ(written, c.keys);
    }
}

// A purchase is saved whole or not at all: here the file refuses its last key, and the
// money it took stays in the file too (the run goes on with the purchase in memory).
TEST_F(UpgradeTest, APurchaseThatCannotBeSavedWholeLeavesTheFileAsItWas) {
    const std::string dir = testTempPath("purchase-store");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The folder is set before the balance is written, so that the row lands in the file opened
    // below.
    setSaveDir(dir);
    store().setInt("_Money", 100);
    loadHudLevel();
    sqlite3* db = nullptr;
    // A second connection to the same file: it sees what has been committed, not what the store
    // holds in memory.
    ASSERT_EQ(sqlite3_open((dir + "/progress.sqlite3").c_str(), &db), SQLITE_OK);
    // The key's write may arrive as an insert or as an update, so both are refused. _fuelLevel is
    // the last key of a fuel purchase: the money, the amount and the price have been written by
    // then and have to be rolled back.
    for (const char* when : {"INSERT", "UPDATE"}) {
        const std::string trigger = std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                                    " ON progress WHEN NEW.key = '_fuelLevel' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        ASSERT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const auto rowsInFile = [db] {
        sqlite3_stmt* stmt = nullptr;
        std::vector<std::string> rows;
        // A failed query gives an empty list instead of an error; the check for _Money=100 below
        // catches that for the first reading.
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM progress ORDER BY key", -1, &stmt, nullptr) != SQLITE_OK)
            return rows;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "=" +
                           reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        return rows;
    };
    const std::vector<std::string> before = rowsInFile();
    // Makes sure the balance really is in the file; otherwise two empty lists could compare equal
    // at the end.
    ASSERT_THAT(before, ::testing::Contains("_Money=100"));
    tap("FuelButton");
    // Memory and file part ways here: the run goes on with 95 and fuel level 2, while the file
    // still says 100 and has no new level.
    EXPECT_EQ(game().Money, 95);
    EXPECT_EQ(store().getInt("_fuelLevel", 0), 2);
    EXPECT_EQ(rowsInFile(), before);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
}

TEST_F(UpgradeTest, APurchaseReChecksEveryButtonAgainstTheNewBalance) {
    store().setInt("_Money", 17);  // all three affordable
    loadHudLevel();
    ASSERT_TRUE(interactable("capacityButton"));
    tap("FuelButton");  // 12 left: fuel now costs 10, capacity 10, ticket 7
    EXPECT_TRUE(interactable("fuelButton"));
    EXPECT_TRUE(interactable("capacityButton"));
    tap("TicketButton");  // 5 left
    // The ticket now costs 14 and the other two 10 each, so the 5 left buys nothing.
    EXPECT_FALSE(interactable("fuelButton"));
    EXPECT_FALSE(interactable("capacityButton"));
    EXPECT_FALSE(interactable("ticketButton"));
}

TEST_F(UpgradeTest, TheIncomeAndCoinsDoNotReCheckTheButtonsButTheRestartDoes) {
    // One below the fuel price, so a small income is enough to make the button's state out of
    // date.
    store().setInt("_Money", 4);
    loadHudLevel();
    ASSERT_FALSE(interactable("fuelButton"));
    press("HoldPad");
    ASSERT_TRUE(runUntil([&] { return game().Money >= 6; }, 20.0)) << "the income and the coin pay";
    release("HoldPad");
    EXPECT_FALSE(interactable("fuelButton")) << "only the listed moments re-check";
    // m still holds the 4 from the check at creation, although the money has reached at least 6.
    EXPECT_EQ(upgrades().m, 4);
    hud().Restart();
    EXPECT_TRUE(interactable("fuelButton"));
    EXPECT_EQ(upgrades().m, game().Money);
}

TEST_F(UpgradeTest, EachDeliveryReChecksTheButtons) {
    store().setInt("_Money", 0);
    loadHudLevel();
    // The other train stands across the line, and a crash would end the run before any delivery.
    object("npc").setActive(false);  // a clear line to the end
    press("HoldPad");
    // m starts at 0 and takes on the balance at a button check, not when money comes in. A value
    // above 0 therefore shows that a delivery made the check.
    ASSERT_TRUE(runUntil([&] { return upgrades().m > 0; }, 60.0)) << "the unloading re-checks the buttons";
    EXPECT_GE(load().thisLevelThings, 1);
    EXPECT_EQ(interactable("fuelButton"), upgrades().m >= 5);
    EXPECT_TRUE(interactable("fuelButton")) << "two deliveries pay 10";
}

TEST_F(UpgradeTest, TheCapacityUpgradeAddsOneCoachWithItsPlacesAndTheMatchingStop) {
    store().setInt("_Money", 10);
    loadHudLevel();
    ASSERT_EQ(coaches(), 1);
    tap("CapacityButton");
    // Checked right after the tap: the coach is coupled within the purchase, without waiting for a
    // frame.
    EXPECT_EQ(coaches(), 2);
    EXPECT_EQ(component<SitManager>("stations").allMyWagon.size(), 2u);
    EXPECT_TRUE(object("stopA2").activeSelf()) << "the stop for two coaches";
    EXPECT_FALSE(object("stopA1").activeSelf());
    EXPECT_FALSE(object("stopA3").activeSelf());
    // A second of frames gives a late addition the time to show up.
    simulate(1.0);
    EXPECT_EQ(coaches(), 2) << "exactly one coach";
    // The whole train boards at the new stop: six passengers, four in the first coach.
    boardAtThePlatform();
    EXPECT_EQ(load().passengers, 6);
}

TEST_F(UpgradeTest, TheTicketUpgradePaysTwiceOnEveryDelivery) {
    // Exactly the ticket's first price, so the balance is 0 when the run starts.
    store().setInt("_Money", 7);
    loadHudLevel();
    tap("TicketButton");
    ASSERT_EQ(upgrades().PriceForPassenger, 6);
    object("npc").setActive(false);
    press("HoldPad");
    ASSERT_TRUE(runUntil([&] { return load().thisLevelThings >= 1; }, 60.0));
    // The coin pays 1 x 2; each passenger the raised price times the raised multiplier.
    std::vector<int> rewards;
    // The running income is traced as money too; the source keeps it out of the list.
    for (const Json& line : traceLines("money"))
        if (line["source"] == "reward") rewards.push_back(line["amount"].get<int>());
    // At least the coin and one passenger are needed, or the loop below would check nothing.
    ASSERT_GE(rewards.size(), 2u);
    EXPECT_EQ(rewards[0], 2);
    for (std::size_t i = 1; i < rewards.size(); ++i) EXPECT_EQ(rewards[i], (5 + 1) * 2);
}

TEST_F(UpgradeTest, TheWinButtonPutsTheRunKeysBackAndKeepsPricesAndLevels) {
    store().setInt("_Money", 100);
    loadHudLevel();
    tap("FuelButton");
    tap("CapacityButton");
    tap("TicketButton");
    game().WinButton();
    // The fuel amount, the coaches and both capacities go back to their first-launch values: 9, 1,
    // 6 and 4.
    EXPECT_FLOAT_EQ(store().getFloat("_TrainSpeed", 0), 9.0f);
    EXPECT_EQ(store().getInt("_coach", 0), 1);
    EXPECT_EQ(store().getInt("_CapacityForGoods", 0), 6);
    EXPECT_EQ(store().getInt("_CapacityForPassenger", 0), 4);
    // The price stays raised although the coach is gone: buying the second coach again costs 20,
    // not 10.
    EXPECT_EQ(store().getInt("_amountForUpgradeCapacity", 0), 20);
    EXPECT_EQ(store().getInt("_capacityLevel", 0), 2);
    EXPECT_EQ(store().getInt("_fuelLevel", 0), 2);
    EXPECT_EQ(store().getInt("_ticketLevel", 0), 2);
    // The ticket's raised income is not among the values put back, unlike the fuel and the
    // capacity.
    EXPECT_EQ(store().getInt("_PriceForPassenger", 0), 6);
}

TEST_F(UpgradeTest, TheFreeRefillTakesNoMoney) {
    // 3 is below the fuel price of 5, so the refill cannot be an ordinary purchase.
    store().setInt("_Money", 3);
    loadHudLevel();
    // Lowered by hand so that a refill to 9 is visible; the level starts with a full 9.
    game().Fuel = 1;
    upgrades().fuelRefill();
    EXPECT_FLOAT_EQ(game().Fuel, 9.0f);
    EXPECT_EQ(game().Money, 3);
}

}  // namespace
}  // namespace railhop
