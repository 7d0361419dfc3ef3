// The end panels: their delays in game time, the counter each hides, the level each advances,
// the touches they keep from the hold control, and how they show in the trace and the state.
#include <gtest/gtest.h>

#include <functional>

#include "flow/splash_screen.h"
#include "hud_level_test.h"
#include "platform/core/state_report.h"
#include "platform/services/screen_wake.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_controls.h"

namespace railhop {
namespace {

using Mode = gameManager::gMode;

// Ties one end panel to the object id that `shown` looks up, the name its trace events carry and
// the HUD call that opens it after a delay in seconds. The calls share one signature, so the tests
// loop over the panels without a branch for each.
struct PanelCall {
    const char* name;
    const char* panelId;
    const char* traceName;
    std::function<void(canvasManager&, float)> call;
};
// The id and the trace name are separate on purpose: `winLeft` is traced as
// `winPanelPassengerLeft`. A row added here is picked up by the tests of the delay, of the screen
// wake and of the hidden counter.
const PanelCall kPanelCalls[] = {
    {"loss", "lossPanel", "LossPanel", [](canvasManager& h, float t) { h.showLossPanel(t); }},
    {"completed", "winCompleted", "winPanelCompleted", [](canvasManager& h, float t) { h.showWinPanelCompleted(t); }},
    {"passengers left", "winLeft", "winPanelPassengerLeft", [](canvasManager& h, float t) { h.showWinPanelPassengerLeft(t); }},
};

class PanelsTest : public HudLevelTest {};

// Makes six runs, each panel with and without slow motion. Both clocks are read just before the
// call and again when `runUntil` stops on the shown panel, so the differences are the delay as
// game time and as real time.
TEST_F(PanelsTest, EachPanelShowsThreeSecondsOfGameTimeLaterAndHidesTintAndGauge) {
    for (const PanelCall& c : kPanelCalls) {
        for (const bool slowMotion : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (slowMotion ? ", in slow motion" : ""));
            loadHudLevel();
            // Sets the pain effect going first, so the tint check at the end follows a run in
            // which the effect was used.
            hud().BlinkPainEffect();
            if (slowMotion) service<TweenSystem>().slowMotionRamp(scene().time(), 2.0);
            // The trace holds events from earlier rounds of the loop too, so their number is noted
            // and only what comes after it is compared.
            const std::size_t eventsBefore = panelEvents(c.traceName).size();
            const double gameStart = scene().time().time();
            const double realStart = scene().time().unscaledTime();
            c.call(hud(), 3.0f);
            ASSERT_TRUE(runUntil([&] { return shown(c.panelId); }, 10.0));
            EXPECT_NEAR(scene().time().time() - gameStart, 3.0, 0.02);
            // The game clock must give 3 s in both cases, so only the unscaled clock tells them
            // apart: over 3.5 s when slowed, 3.0 s within 0.02 otherwise.
            const double real = scene().time().unscaledTime() - realStart;
            if (slowMotion)
                EXPECT_GT(real, 3.5) << "slow motion stretches the wait in real time";
            else
                EXPECT_NEAR(real, 3.0, 0.02);
            EXPECT_FALSE(shown("tint"));
            EXPECT_FALSE(shown("fuelGauge"));
            const std::vector<bool> events = panelEvents(c.traceName);
            // The new events must be exactly one `true`; a panel traced as shown twice, or as
            // hidden again, fails here.
            EXPECT_EQ(std::vector<bool>(events.begin() + static_cast<std::ptrdiff_t>(eventsBefore), events.end()),
                      std::vector<bool>{true});
        }
    }
}

// The wish to keep the screen on has to drop when the panel appears, not when it is asked for, so
// it is read once inside the 3 s delay and once after it.
TEST_F(PanelsTest, TheScreenStaysOnWhileTheLevelIsPlayedAndMayDimOnEveryEndPanel) {
    for (const PanelCall& c : kPanelCalls) {
        SCOPED_TRACE(c.name);
        loadHudLevel();
        frames(1);
        const ScreenWake& wake = service<ScreenWake>();
        EXPECT_TRUE(wake.wanted()) << "from the level's start";
        c.call(hud(), 3.0f);
        EXPECT_TRUE(wake.wanted()) << "until the panel shows";
        ASSERT_TRUE(runUntil([&] { return shown(c.panelId); }, 10.0));
        EXPECT_FALSE(wake.wanted());
        hud().Restart();
        EXPECT_TRUE(wake.wanted()) << "the run restarted";
    }
}

// The counter goes at the moment of the call: no frame runs between the call and the checks,
// although the panel itself is still 3 s away.
TEST_F(PanelsTest, EachPanelHidesTheCounterOfTheLevelsKindOnly) {
    struct Case {
        Mode mode;
        const char* hidden;
        const char* kept;
    };
    for (const PanelCall& c : kPanelCalls)
        for (const Case m : {Case{Mode::passengerMode, "passengerCounter", "goodsCounter"},
                             Case{Mode::goodsMode, "goodsCounter", "passengerCounter"}}) {
            SCOPED_TRACE(std::string(c.name) + " in " + m.hidden + "'s mode");
            loadHudLevel();
            // The mode is set after loading and both counters are switched on, so the result
            // depends on the mode alone and not on how the level file sets them.
            game().gameMode = m.mode;
            object("passengerCounter").setActive(true);
            object("goodsCounter").setActive(true);
            c.call(hud(), 3.0f);
            EXPECT_FALSE(shown(m.hidden));
            EXPECT_TRUE(shown(m.kept));
        }
}

// Starts each case from saved level 3. The full win must give 4 and the other two panels must
// leave 3, with the saved number and the running number agreeing.
TEST_F(PanelsTest, OnlyTheFullWinRaisesTheLevelByOne) {
    struct Case {
        const char* name;
        bool withLoader;
        std::function<void(canvasManager&)> call;
        int levelAfter;
    };
    const Case cases[] = {
        {"completed", true, [](canvasManager& h) { h.showWinPanelCompleted(3); }, 4},
        {"completed, no loader", false, [](canvasManager& h) { h.showWinPanelCompleted(3); }, 4},
        {"passengers left", true, [](canvasManager& h) { h.showWinPanelPassengerLeft(3); }, 3},
        {"loss", true, [](canvasManager& h) { h.showLossPanel(3); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().setInt("_onLevel", 3);
        if (c.withLoader) {
            // The loader takes build index 0 and the HUD level fills 1 to 3, so saved level 3 has
            // a scene at index 3 to land on.
            setBuildList({loaderScenePath(), hudLevelPath(), hudLevelPath(), hudLevelPath()});
            store().setInt("tut1", 0);
            loadBuildIndex(0);
            simulate(2.1);
            ASSERT_EQ(scene().buildIndex(), 3) << "the loader loads the saved level";
        } else {
            loadHudLevel();
        }
        // The level is raised by the call itself, which is why it is read before any time passes.
        c.call(hud());
        EXPECT_EQ(store().getInt("_onLevel", 0), c.levelAfter);
        EXPECT_EQ(runningLevelNumber(scene()), c.levelAfter);
        // Runs past the 3 s delay; a second raise when the panel shows would turn 4 into 5.
        simulate(3.1);
        EXPECT_EQ(store().getInt("_onLevel", 0), c.levelAfter) << "the delayed showing changes nothing";
        // The splash screen is reached through a static pointer, so one left by the loader is
        // removed before the next case, which may run without a loader.
        if (splashScreen::instance) scene().destroy(splashScreen::instance->gameObject());
        frames(1);
    }
}

TEST_F(PanelsTest, ThePassengersLeftPanelShowsHowManyWereLeft) {
    loadHudLevel();
    hud().leftPassenger = 2;
    // The count is set before the call, but the text is filled in only with the showing: it is not
    // yet "2" here and is "2" at 3.05 s, just past the delay.
    hud().showWinPanelPassengerLeft(3);
    EXPECT_NE(textOf("leftText"), "2") << "written when the panel shows";
    simulate(3.05);
    EXPECT_EQ(textOf("leftText"), "2");
}

// Switches each panel on directly, so the touch blocking is tested apart from whatever opens the
// panel. The tap at the end is the counter-check: the same pad without the panel must count one
// press, which proves that the earlier zero came from the panel.
TEST_F(PanelsTest, APanelKeepsTouchesFromTheHoldControlBehindIt) {
    for (const char* panel : {"lossPanel", "winCompleted", "winLeft", "rewardPanel", "tut1", "tut2"}) {
        SCOPED_TRACE(panel);
        loadHudLevel();
        auto& presses = record(component<HoldControl>("holdPad").onPress);
        const Vec2 pad = centreOf("HoldPad");
        object(panel).setActive(true);
        // The finger stays down for two frames, so a press that reached the pad a frame late would
        // be counted as well.
        const auto finger = touchDown(pad);
        frames(2);
        touchUp(finger);
        frames(1);
        EXPECT_EQ(presses.count(), 0u);
        EXPECT_FALSE(speed().canMove && component<HoldControl>("holdPad").pressed());
        object(panel).setActive(false);
        tap("HoldPad");
        EXPECT_EQ(presses.count(), 1u) << "without the panel the pad takes the touch";
    }
}

// The money is stored before the level loads, because the HUD text "$12" is expected to come from
// the save.
TEST_F(PanelsTest, TheStateSnapshotListsTheActivePanelsAndTheHud) {
    store().setInt("_Money", 12);
    loadHudLevel();
    hud().showLossPanel(3);
    simulate(3.1);
    nlohmann::ordered_json state;
    service<StateReport>().write(state);
    ASSERT_TRUE(state.contains("panels"));
    const auto& panels = state["panels"];
    // The array comparison is strict about order and length, so one more active panel fails it as
    // surely as a missing one.
    EXPECT_EQ(panels["active"], nlohmann::ordered_json::array({"LossPanel", "upgradeSystem"}));
    EXPECT_EQ(panels["upgradePanel"]["down"], false);
    EXPECT_EQ(panels["passengerCounter"]["shown"], false);
    EXPECT_EQ(panels["fuelGaugeShown"], false);
    const auto& upgrades = state["upgrades"];
    EXPECT_EQ(upgrades["fuel"]["interactable"], true);
    EXPECT_EQ(upgrades["capacity"]["interactable"], true);
    EXPECT_EQ(upgrades["ticket"]["interactable"], true);
    EXPECT_EQ(upgrades["capacity"]["amountText"], "$10");
    EXPECT_EQ(upgrades["ticket"]["levelText"], "Level 1");
    EXPECT_EQ(state["hud"]["moneyText"], "$12");
}

}  // namespace
}  // namespace railhop
