// The HUD's own pieces: the first-run tutorial and the upgrade panel's slides, the labels, the
// low-fuel sign, the tint's hit flash and low-fuel blink (and how they meet), the objective
// card and the shield countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hud_level_test.h"
#include "platform/anim/animator.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_rect.h"
#include "presentation/my_fuel_slider.h"
#include "presentation/shield_timer.h"

namespace railhop {
namespace {

// Resting heights of the upgrade panel, as anchored y: shown at the first, slid away at the
// second.
constexpr float kUpPos = -600, kDownPos = -1300;
// The flash is half-opaque red, and the tint's own colour is fully transparent white. Blinks and
// flashes move between these two.
const Color kFlash{1, 0, 0, 0.5f};
const Color kOwnTint{1, 1, 1, 0};

// Tweened colours rarely land on exact values, so each channel, alpha included, may differ by less
// than the tolerance.
bool near(const Color& a, const Color& b, float tolerance = 1e-3f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance &&
           std::abs(a.a - b.a) < tolerance;
}

class HudTest : public HudLevelTest {
protected:
    float panelY() { return component<UiRect>("upgradePanel").anchoredPosition().y; }
    bool panelActiveSelf() { return object("upgradePanel").activeSelf(); }
    /// The handle's turn about the screen axis, degrees in (-180, 180].
    float handleAngle() {
        // Euler angles can come back as 270 for a quarter turn the other way; 270 - 360 gives the
        // -90 the tests compare with.
        float z = object("upgradeToggle").transform().localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    std::string_view gaugeState() { return component<Animator>("fuelGauge").currentState(); }
};

TEST_F(HudTest, TheFirstTutorialShowsOnceAndSendsTheUpgradePanelAway) {
    struct Case {
        bool seenBefore;
        bool tutorialShown;
        bool panelActive;
        float panelAt;
    };
    // The first-run case must come first. Showing the tutorial stores its key, and the store
    // outlives the reload, so no later load in this test would show it again.
    for (const Case c : {Case{false, true, false, kDownPos}, Case{true, false, true, kUpPos}}) {
        SCOPED_TRACE(c.seenBefore ? "tutorial seen before" : "first run");
        loadHudLevel(c.seenBefore);
        EXPECT_EQ(shown("tut1"), c.tutorialShown);
        EXPECT_TRUE(store().hasKey("tut1"));
        // The fallback of -1 tells a stored 0 from a missing key.
        EXPECT_EQ(store().getInt("tut1", -1), 0);
        // Hiding slides for 0.5 s and deactivates the panel at the end, so both are checked after
        // 0.6 s.
        simulate(0.6);
        EXPECT_EQ(panelActiveSelf(), c.panelActive);
        EXPECT_FLOAT_EQ(panelY(), c.panelAt);
        EXPECT_TRUE(shown("fuelGauge"));
        // The next scene load of the same store skips it.
        loadHudLevel(false);
        EXPECT_FALSE(shown("tut1"));
    }
}

TEST_F(HudTest, TheHandleSlidesThePanelButOnlyUpgradeShowActivatesIt) {
    loadHudLevel(false);  // first run: UpgradeHide at scene start
    // The tutorial is closed first, so that the later taps can reach the handle.
    tap("Tutorial 1");
    simulate(0.6);
    ASSERT_FALSE(panelActiveSelf());
    EXPECT_NEAR(handleAngle(), 90, 0.01);

    // The panel was deactivated by UpgradeHide. The handle changes its position and its own angle,
    // from 90 to -90, but leaves the active flag as it was.
    tap("UpgradeToggle");
    simulate(0.4);
    EXPECT_FLOAT_EQ(panelY(), kUpPos);
    EXPECT_FALSE(panelActiveSelf()) << "a showing toggle moves the panel but does not activate it";
    EXPECT_NEAR(handleAngle(), -90, 0.01);

    tap("UpgradeToggle");
    simulate(0.6);
    EXPECT_FLOAT_EQ(panelY(), kDownPos);
    EXPECT_NEAR(handleAngle(), 90, 0.01);

    // Position and active flag are separate: this call sets the flag at once, and the panel then
    // needs 0.35 s to arrive at the upper height.
    hud().UpgradeShow();
    EXPECT_TRUE(panelActiveSelf()) << "at once, before the slide";
    simulate(0.4);
    EXPECT_FLOAT_EQ(panelY(), kUpPos);

    // Shown: the handle hides it and it stays active down there.
    tap("UpgradeToggle");
    // Sliding down by the handle does not deactivate the panel, unlike UpgradeHide, so code that
    // needs to know whether it is visible cannot go by the active flag.
    simulate(0.6);
    EXPECT_FLOAT_EQ(panelY(), kDownPos);
    EXPECT_TRUE(panelActiveSelf());
}

TEST_F(HudTest, TheUpgradePanelTakesItsTimesToSlide) {
    loadHudLevel();
    hud().UpgradeHide();
    // At 0.4 s the slide is still under way, and the panel must stay active until it ends. The
    // second check falls at 0.55 s.
    simulate(0.4);
    EXPECT_GT(panelY(), kDownPos) << "hiding takes 0.5 s";
    EXPECT_TRUE(panelActiveSelf());
    simulate(0.15);
    EXPECT_FLOAT_EQ(panelY(), kDownPos);
    EXPECT_FALSE(panelActiveSelf());

    hud().UpgradeShow();
    // The two checks, at 0.3 and 0.4 s, enclose the 0.35 s the slide takes.
    simulate(0.3);
    EXPECT_LT(panelY(), kUpPos) << "showing takes 0.35 s";
    simulate(0.1);
    EXPECT_FLOAT_EQ(panelY(), kUpPos);
}

TEST_F(HudTest, TheSecondTutorialShowsOnceEver) {
    loadHudLevel();
    hud().showTut2();
    EXPECT_TRUE(shown("tut2"));
    // The key is already stored when the tutorial appears, before the player closes it, so leaving
    // the game while it is open still counts as seen.
    EXPECT_EQ(store().getInt("tut2", -1), 0);
    tap("Tutorial 2");
    EXPECT_FALSE(shown("tut2"));
    hud().showTut2();
    EXPECT_FALSE(shown("tut2"));
}

TEST_F(HudTest, LabelsShowTheBalanceTheLevelAndTheRunsEarnings) {
    // Balance and level are saved before the load, because the labels are checked straight after
    // it.
    store().setInt("_Money", 42);
    store().setInt("_onLevel", 3);
    loadHudLevel();
    EXPECT_EQ(textOf("moneyText"), "$42");
    EXPECT_EQ(textOf("levelText"), "Level 3");
    // The balance label adds the new money to the saved one, 42 + 1000 = 1042, while the earnings
    // count just the 1000 gained in this run.
    game().addMoneyWithoutText(1000);
    EXPECT_EQ(textOf("moneyText"), "$1042");
    // Both earnings labels are filled by the call itself. No time passes before the checks,
    // although the panel is due 3 s later.
    hud().showLossPanel(3);
    EXPECT_EQ(textOf("lossEarned"), "1000");
    EXPECT_EQ(textOf("winEarned"), "1000");
}

TEST_F(HudTest, TheLowFuelSignPunchesAndTheIdleStateHidesIt) {
    loadHudLevel();
    Transform& sign = object("lowFuel").transform();
    hud().lowFuelIndicate();
    EXPECT_TRUE(shown("lowFuel"));
    simulate(0.05);
    EXPECT_NE(sign.localScale().x, 1.0f) << "punching";
    simulate(1.0);
    EXPECT_EQ(sign.localScale(), Vec3(1.0f));

    // Starting the blink also moves the gauge's animator to its low-fuel state. IdleFuelIndicate
    // undoes that and hides the sign shown earlier.
    hud().BlinkPainEffect();
    EXPECT_EQ(gaugeState(), "lowFuel");
    hud().IdleFuelIndicate();
    EXPECT_EQ(gaugeState(), "Idle");
    EXPECT_FALSE(shown("lowFuel"));
}

TEST_F(HudTest, TheHitFlashGoesBackAndForthThenHidesTheTint) {
    loadHudLevel();
    hud().ShowPainEffect();
    EXPECT_TRUE(shown("tint"));
    EXPECT_TRUE(near(tintColor(), kFlash));
    // The tint reaches its own colour halfway, at 0.5 s, and is hidden at 1 s. It must be left in
    // its own colour, not red.
    simulate(0.5);
    EXPECT_TRUE(near(tintColor(), kOwnTint));
    simulate(0.5);
    EXPECT_FALSE(shown("tint"));
    EXPECT_TRUE(near(tintColor(), kOwnTint)) << "hidden with its own colour";
}

TEST_F(HudTest, TheLowFuelBlinkAlternatesEveryBlinkTimeAndStartsOnce) {
    loadHudLevel();
    hud().BlinkPainEffect();
    EXPECT_TRUE(hud().blink);
    EXPECT_TRUE(shown("tint"));
    EXPECT_TRUE(near(tintColor(), kFlash));
    simulate(0.3);
    EXPECT_TRUE(near(tintColor(), kOwnTint));
    // Without a restart the colours are flash at 0 s, own at 0.3, flash at 0.6 and own at 0.9. A
    // restart here would swap the last two, so both later checks would fail.
    hud().BlinkPainEffect();  // the caller repeats it every frame: nothing changes
    simulate(0.3);
    EXPECT_TRUE(near(tintColor(), kFlash));
    simulate(0.3);
    EXPECT_TRUE(near(tintColor(), kOwnTint)) << "a second start would have reset the colour to the flash";
}

TEST_F(HudTest, AFlashDuringTheBlinkHidesTheTintUntilARestartClearsTheBlink) {
    loadHudLevel();
    hud().BlinkPainEffect();
    // Half of one 0.3 s swing puts the colour between the two ends, and the asserts make sure the
    // flash really begins in the middle of a blink.
    simulate(0.15);
    const Color halfway = tintColor();
    ASSERT_FALSE(near(halfway, kFlash));
    ASSERT_FALSE(near(halfway, kOwnTint));

    hud().ShowPainEffect();
    simulate(1.05);
    EXPECT_FALSE(shown("tint")) << "the flash ends with the tint hidden";
    // The colour goes on changing while the tint is inactive, so it can be sampled even though
    // nothing is drawn.
    const Color before = tintColor();
    simulate(0.15);
    EXPECT_FALSE(near(before, tintColor())) << "the blink goes on alternating the hidden tint";
    // The flag is still set, so this call starts nothing. The flash has hidden the tint, and it
    // stays hidden.
    hud().BlinkPainEffect();
    simulate(1.0);
    EXPECT_FALSE(shown("tint")) << "blink is still set: the blink never shows the tint again";

    // The restart stops the alternation: nothing changes until the next start.
    hud().Restart();
    EXPECT_FALSE(hud().blink);
    EXPECT_FALSE(shown("tint"));
    const Color rest = tintColor();
    // Four steps of 0.15 s cover a whole period of 2 x 0.3 s, so a leftover blink would show up in
    // at least one of them.
    for (int i = 0; i < 4; ++i) {
        simulate(0.15);
        EXPECT_TRUE(near(tintColor(), rest)) << "still blinking after the restart";
    }
    // Then one blink of period 2 x blinkTime, towards the tint's resting colour.
    hud().BlinkPainEffect();
    EXPECT_TRUE(shown("tint"));
    EXPECT_TRUE(near(tintColor(), kFlash));
    simulate(0.3);
    EXPECT_TRUE(near(tintColor(), rest));
    simulate(0.3);
    EXPECT_TRUE(near(tintColor(), kFlash));
}

TEST_F(HudTest, TheObjectiveCardFadesInAndOut) {
    loadHudLevel();
    CanvasGroup& card = component<CanvasGroup>("objective");
    hud().showLevelObjective();
    EXPECT_TRUE(shown("objective"));
    // The call itself sets the card to transparent, so it cannot flash up at full opacity before
    // fading in.
    EXPECT_FLOAT_EQ(card.alpha, 0.0f);
    simulate(0.5);
    EXPECT_FLOAT_EQ(card.alpha, 1.0f);
    hud().hideLevelObjective();
    // Halfway through the fade-out the card is still active; it is deactivated once the fade is
    // over.
    simulate(0.25);
    EXPECT_TRUE(shown("objective"));
    EXPECT_GT(card.alpha, 0.0f);
    simulate(0.3);
    EXPECT_FLOAT_EQ(card.alpha, 0.0f);
    EXPECT_FALSE(shown("objective"));
}

TEST_F(HudTest, TheShieldCountdownEmptiesInThreeSecondsThenShrinksAway) {
    loadHudLevel();
    shieldTimer& timer = component<shieldTimer>("shieldTimer");
    Image& fill = component<Image>("shieldFill");
    Transform& own = object("shieldTimer").transform();
    timer.showShieldTimer();
    EXPECT_TRUE(shown("shieldTimer"));
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.0f);
    float swing = 0;
    // The pop is judged by its largest departure from scale 1 over 15 frames, since a single
    // sample could catch it while passing through 1.
    for (int i = 0; i < 15; ++i) {
        frames(1);
        swing = std::max(swing, std::abs(own.localScale().x - 1.0f));
    }
    EXPECT_GT(swing, 0.1f) << "popping in";
    EXPECT_EQ(own.localScale(), Vec3(1.0f));
    simulate(1.25);
    EXPECT_GT(fill.fillAmount(), 0.0f);
    EXPECT_LT(fill.fillAmount(), 1.0f);
    simulate(1.5);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.0f);
    // The shrink begins when the countdown ends, so it needs this extra time after the fill is
    // empty.
    simulate(0.25);
    EXPECT_EQ(own.localScale(), Vec3(0.0f));
    EXPECT_TRUE(shown("shieldTimer")) << "it stays active at scale 0";
}

TEST_F(HudTest, ASecondShieldRestartsTheFillButTheFirstCountdownStillShrinksTheTimer) {
    loadHudLevel();
    shieldTimer& timer = component<shieldTimer>("shieldTimer");
    Image& fill = component<Image>("shieldFill");
    timer.showShieldTimer();
    simulate(1.0);
    timer.showShieldTimer();
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.0f);
    // At 3.25 s the second fill, started at 1 s, has 0.75 s left. The first countdown was not
    // cancelled, so the timer is already at scale 0 while its fill still runs.
    simulate(2.25);  // the first countdown ended at 3 s and shrank the timer
    EXPECT_GT(fill.fillAmount(), 0.0f);
    EXPECT_EQ(object("shieldTimer").transform().localScale(), Vec3(0.0f));
    simulate(1.0);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.0f);
}

}  // namespace
}  // namespace railhop
