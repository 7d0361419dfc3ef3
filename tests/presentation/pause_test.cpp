// The pause button and the pause and settings panels on level 1: the pause freezes the game
// and pays nothing, it opens only during a live run, the window losing the player opens it,
// the panels' buttons, the settings they keep, and what the automatic player can reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/headless_runner.h"
#include "app/runtime.h"
#include "autoplay/screen_controls.h"
#include "flow/game_manager.h"
#include "platform/audio/audio.h"
#include "level_test.h"
#include "platform/prefs/settings.h"
#include "platform/services/haptics.h"
#include "platform/services/screen_wake.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_system.h"
#include "presentation/pause_menu.h"
#include "temp_path.h"
#include "train/speed_manager.h"

namespace railhop {
namespace {

using Role = ScreenControls::Role;

// Runs the real level 1 and reaches the pause menu in three ways: by taps on its buttons, by
// direct calls and through the application pause. Tests that loop over cases load the level anew
// for each, so component references must be fetched after the load.
class PauseTest : public LevelTest {
protected:
    // The tutorial value has to be stored before the file is loaded. One frame is run so that
    // tests start from a level that has already been updated once.
    void loadLevel1() {
        store().setInt("tut1", 0);  // the first tutorial's card would cover the screen
        loadFile(std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/level1.json");
        frames(1);
    }
    PauseMenu& menu() { return component<PauseMenu>("hud/pauseMenu"); }
    // Reads the screen afresh on each call, so the list holds for that moment only. It keeps the
    // order and the duplicates of `tappable()`, which the last panel test relies on when it
    // compares whole lists.
    std::vector<Role> roles() {
        ScreenControls screen;
        screen.read(scene(), service<UiSystem>());
        std::vector<Role> out;
        for (const auto& t : screen.tappable()) out.push_back(t.role);
        return out;
    }
    static bool has(const std::vector<Role>& roles, Role role) {
        return std::find(roles.begin(), roles.end(), role) != roles.end();
    }
};

// Works on its own copy, so the caller's snapshot keeps both keys. These two are what a pause may
// change; the rest has to match.
nlohmann::ordered_json withoutClockAndPause(nlohmann::ordered_json state) {
    state.erase("real");
    state.erase("paused");
    return state;
}

// Has income, a slow-motion ramp and sounding voices under way when the pause comes, so a part of
// the game that ran on would show up as a difference between the two snapshots.
TEST_F(PauseTest, TenSecondsOfPauseChangeNothingButTheFlagAndRealTimeAndPayNothing) {
    loadLevel1();
    press("HoldPad");
    simulate(3.5);  // driving: the per-second income runs
    service<TweenSystem>().slowMotionRamp(scene().time(), 2.0);
    simulate(0.5);
    const auto before = stateSnapshot(scene());
    const std::size_t moneyLines = traceLines("money").size();
    ASSERT_GT(moneyLines, 0u);
    ASSERT_FALSE(before["audio"]["voices"].empty()) << "sounds play when the pause comes";

    menu().Pause();
    // Ten seconds of frames must add 10 to the real clock, which shows that the frames did run and
    // that the rest of the state stood still in spite of them.
    simulate(10.0);
    const auto after = stateSnapshot(scene());
    EXPECT_EQ(before["paused"], false);
    EXPECT_EQ(after["paused"], true);
    EXPECT_NEAR(after["real"].get<double>() - before["real"].get<double>(), 10.0, 1e-6);
    // Comparing the dumps as text makes one changed digit count, and the indented form puts the
    // values on separate lines in a failure message.
    EXPECT_EQ(withoutClockAndPause(after).dump(1), withoutClockAndPause(before).dump(1));
    EXPECT_EQ(traceLines("money").size(), moneyLines) << "no income while paused";

    menu().Resume();
    simulate(2.0);
    // Without this check a game whose income had stopped for good would pass the paused part as
    // well.
    EXPECT_GT(traceLines("money").size(), moneyLines) << "the income goes on after the resume";
    EXPECT_GT(scene().time().time(), before["time"].get<double>());
    release("HoldPad");
}

TEST_F(PauseTest, TheButtonsOpenTheRightPanelsAndResumeLetsTheGameRunOn) {
    loadLevel1();
    EXPECT_FALSE(shown("hud/pauseMenu/pausePanel"));
    ASSERT_TRUE(shown("hud/pauseButton"));
    tap("PauseButton");
    EXPECT_TRUE(scene().time().paused());
    EXPECT_FALSE(scene().paused()) << "the application pause is not the game's";
    EXPECT_TRUE(service<Audio>().suspended());
    EXPECT_TRUE(shown("hud/pauseMenu/pausePanel"));
    EXPECT_FALSE(shown("hud/pauseButton"));
    // Asks for the control at the centre of each button the panel covers; null means that a touch
    // there reaches nothing.
    for (const char* below : {"CapacityButton", "UpgradeToggle"})
        EXPECT_EQ(service<UiSystem>().controlAt(scene(), centreOf(below)), nullptr)
            << "the panel keeps touches from " << below << " and the hold control";

    tap("SettingsButton");
    EXPECT_FALSE(shown("hud/pauseMenu/pausePanel"));
    EXPECT_TRUE(shown("hud/pauseMenu/settingsPanel"));
    tap("SettingsBackButton");
    EXPECT_TRUE(shown("hud/pauseMenu/pausePanel"));
    EXPECT_FALSE(shown("hud/pauseMenu/settingsPanel"));

    // Taken while still paused, so a larger value after one frame proves that the clock runs
    // again.
    const double time = scene().time().time();
    tap("ResumeButton");
    frames(1);
    EXPECT_FALSE(scene().time().paused());
    EXPECT_FALSE(service<Audio>().suspended());
    EXPECT_FALSE(shown("hud/pauseMenu/pausePanel"));
    EXPECT_TRUE(shown("hud/pauseButton"));
    EXPECT_GT(scene().time().time(), time);
    const auto pauses = traceLines("pause");
    // One line for opening and one for resuming: the detour through the settings panel must not
    // add a pause or a resume of its own.
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0]["by"], "button");
    EXPECT_EQ(pauses[1]["by"], "resume");
}

TEST_F(PauseTest, RestartReloadsTheLevelUnpaused) {
    loadLevel1();
    press("HoldPad");
    simulate(2.0);
    release("HoldPad");
    tap("PauseButton");
    // Counted after the pause and before the tap, so the difference of one belongs to the restart
    // and not to the first load.
    const std::size_t loads = traceLines("scene").size();
    tap("RestartLevelButton");
    EXPECT_EQ(traceLines("scene").size(), loads + 1);
    EXPECT_EQ(traceLines("scene").back()["name"], "level1");
    EXPECT_FALSE(scene().time().paused());
    EXPECT_FALSE(shown("hud/pauseMenu/pausePanel"));
    EXPECT_EQ(component<SpeedManager>("game").a, 0.0f) << "a fresh run";
    // A reloaded scene could still carry a stopped clock, so time has to move over two frames.
    const double time = scene().time().time();
    frames(2);
    EXPECT_GT(scene().time().time(), time);
}

// Ends a live run in four ways, then tries both the menu call and the loss of the window. Neither
// may stop the clock or open the panel.
TEST_F(PauseTest, ThePauseOpensOnlyDuringALiveRun) {
    struct Case {
        const char* name;
        std::function<void()> endTheRun;
    };
    // The lambdas look their components up when called, not when the table is built, so they act
    // on the level loaded for their own case.
    const Case cases[] = {
        {"crash", [this] { component<gameManager>("game").LossCondition(); }},
        {"fuel out", [this] { component<gameManager>("game").Fuel = -0.1f; }},
        {"end station", [this] { component<SpeedManager>("game").endSeq(); }},
        {"end panel shown", [this] { object("hud/winCompleted").setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadLevel1();
        ASSERT_TRUE(menu().runIsLive());
        c.endTheRun();
        // No frame runs after the run is ended, so `runIsLive` has to work from the current state
        // and not from a value refreshed once a frame.
        EXPECT_FALSE(menu().runIsLive());
        menu().Pause();
        scene().setPaused(true);  // the window lost the player
        scene().setPaused(false);
        EXPECT_FALSE(scene().time().paused());
        // Reads the panel's own flag, so a parent that is switched off cannot hide a panel that
        // was opened.
        EXPECT_FALSE(object("hud/pauseMenu/pausePanel").activeSelf());
        // The button's visibility is looked at only after a frame has been run.
        frames(1);
        EXPECT_FALSE(shown("hud/pauseButton"));
    }
}

// Two pauses are at work: the application's, set here, and the one of the game clock. Coming back
// clears the first only, and three frames later the second must still hold.
TEST_F(PauseTest, LosingTheWindowOpensThePausePanelAndItStaysOpenOnReturn) {
    loadLevel1();
    scene().setPaused(true);
    EXPECT_TRUE(scene().time().paused());
    EXPECT_TRUE(shown("hud/pauseMenu/pausePanel"));
    scene().setPaused(false);
    frames(3);
    EXPECT_TRUE(scene().time().paused()) << "the player comes back to a paused game";
    EXPECT_TRUE(shown("hud/pauseMenu/pausePanel"));
    EXPECT_EQ(traceLines("pause").back()["by"], "focus");
}

TEST_F(PauseTest, ThePausedGameLetsTheScreenDimUntilTheRunGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> pause;
        const char* goOn;
    };
    // The second case loses the window and gets it back in one go, so the screen may dim because
    // of the open panel and not because the application is still paused.
    const Case cases[] = {
        {"the pause button", [this] { tap("PauseButton"); }, "ResumeButton"},
        {"the window lost and back", [this] { scene().setPaused(true), scene().setPaused(false); }, "ResumeButton"},
        {"the pause button, then restart", [this] { tap("PauseButton"); }, "RestartLevelButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadLevel1();
        ASSERT_TRUE(service<ScreenWake>().shouldHold()) << "the level is being played";
        c.pause();
        ASSERT_TRUE(shown("hud/pauseMenu/pausePanel"));
        EXPECT_FALSE(service<ScreenWake>().shouldHold()) << "on the pause panel";
        // Resume continues the same run while restart loads the level again; by either way the
        // screen must be held on again one frame later.
        tap(c.goOn);
        frames(1);
        EXPECT_TRUE(service<ScreenWake>().shouldHold()) << "after " << c.goOn;
    }
}

// Two of the three settings are switched off and sound effects are left alone, so each check of a
// changed setting has an unchanged one beside it.
TEST_F(PauseTest, TheSwitchesSaveApplyAndShowAtOnce) {
    loadLevel1();
    tap("PauseButton");
    tap("SettingsButton");
    EXPECT_EQ(component<Text>("hud/pauseMenu/vibrationButtonState").text, "ON");
    tap("VibrationButton");
    tap("MusicButton");
    Settings& settings = service<Settings>();
    EXPECT_FALSE(settings.isOn(Setting::vibration));
    EXPECT_FALSE(settings.isOn(Setting::music));
    EXPECT_TRUE(settings.isOn(Setting::soundEffects));
    EXPECT_FALSE(service<Haptics>().deviceEnabled());
    const auto buses = service<Audio>().state()["buses"];
    EXPECT_EQ(buses["music"]["enabled"], false);
    EXPECT_EQ(buses["effects"]["enabled"], true);
    EXPECT_EQ(component<Text>("hud/pauseMenu/vibrationButtonState").text, "OFF");
    EXPECT_EQ(component<Image>("hud/pauseMenu/vibrationButton").color, menu().offColor);
    EXPECT_EQ(component<Image>("hud/pauseMenu/soundButton").color, menu().onColor);
    const auto lines = traceLines("settings");
    // Two taps so far, two lines, in the order of the taps; the trace is read before vibration is
    // switched back on.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "vibration");
    EXPECT_EQ(lines[0]["on"], false);
    tap("VibrationButton");
    EXPECT_TRUE(service<Haptics>().deviceEnabled());
}

// Compares complete lists for the two panels, so a control of the level that could still be tapped
// behind them would fail the test as an extra entry.
TEST_F(PauseTest, TheAutomaticPlayerReachesEveryButtonOfThePanels) {
    loadLevel1();
    std::vector<Role> live = roles();
    EXPECT_TRUE(has(live, Role::pause));
    EXPECT_FALSE(has(live, Role::other)) << "nothing it would take for a card";

    menu().Pause();
    frames(1);
    const std::vector<Role> paused = roles();
    EXPECT_EQ(paused, (std::vector<Role>{Role::resume, Role::restartLevel, Role::settingsPanel}));

    menu().ShowSettings();
    frames(1);
    // Three switches share one role, and the fourth entry has the same role that opened the
    // settings from the pause panel.
    EXPECT_EQ(roles(), (std::vector<Role>{Role::toggleSetting, Role::toggleSetting, Role::toggleSetting,
                                          Role::settingsPanel}));
}

// Uses no level fixture: each `Runtime` is built on the same save folder, and the first goes out
// of scope before the second starts, as in a real relaunch.
TEST(Settings, SurviveARelaunchAndApplyBeforeTheFirstScene) {
    namespace fs = std::filesystem;
    const fs::path dir = testTempPath("settings-relaunch");
    // Clears what an earlier run may have left, so music, which is never set here, is known to be
    // on by default.
    fs::remove_all(dir);
    RunOptions options;
    options.saveDir = dir.string();
    {
        Runtime runtime(options);
        runtime.scene().service<Settings>().set(Setting::vibration, false);
        runtime.scene().service<Settings>().set(Setting::soundEffects, false);
    }
    {
        Runtime relaunched(options);
        Scene& scene = relaunched.scene();
        EXPECT_FALSE(scene.service<Settings>().isOn(Setting::vibration));
        EXPECT_FALSE(scene.service<Settings>().isOn(Setting::soundEffects));
        EXPECT_TRUE(scene.service<Settings>().isOn(Setting::music));
        // No frame has been run yet, so the device switch can only have been set while the runtime
        // was being built.
        EXPECT_FALSE(scene.service<Haptics>().deviceEnabled()) << "applied at launch";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace railhop
