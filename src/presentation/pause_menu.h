#pragma once
// PauseMenu: the HUD's pause button, the pause panel (resume, restart the level, settings) and
// the settings panel (sound effects, music, vibration, each on or off).
//
// The pause stops the game clock (GameClock::setPaused), suspends the sound devices and lets the
// screen dim (ScreenWake) until the resume; it is
// apart from the time scale, so a
// slow-motion ramp goes on from where it was at the resume. It opens only while a run is live:
// the game state is Game, no end of the run has been claimed (a crash, the fuel, the end
// station), the end sequence has not begun, no end panel shows and no scene load is pending. The button is shown exactly then. The window
// losing the player (focus lost, page hidden: the application pause) opens it too, so the
// player comes back to a paused game; the pause button leaves the application pause alone.
//
// Restarting reloads the level as the retry without its flag does. A load (or this menu's
// destruction) while paused lifts the pause, so no scene starts frozen.
//
// Switches are the engine's Settings (saved at once, applied by the engine); the panel shows
// each as ON or OFF and tints its button.
//
// Trace kinds: "pause" {paused, by: "button" | "focus" | "resume" | "restart" | "unload"}, "settings"
// {name, on}.
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class Image;
class Text;
enum class Setting;

class PauseMenu : public Component {
public:
    // ---- Scene fields ----
    /// The HUD's pause button.
    Ref<GameObject> pauseButton;
    Ref<GameObject> pausePanel;
    Ref<GameObject> settingsPanel;
    /// Each switch's ON/OFF word and the button it sits on, tinted onColor or offColor.
    Ref<Text> soundEffectsState;
    Ref<Image> soundEffectsButton;
    Ref<Text> musicState;
    Ref<Image> musicButton;
    Ref<Text> vibrationState;
    Ref<Image> vibrationButton;
    Color onColor{0.3f, 0.78f, 0.35f, 1};
    Color offColor{0.42f, 0.44f, 0.54f, 1};

    // ---- Operations ----
    /// The pause button: pauses and shows the pause panel, if a run is live.
    void Pause();
    /// Hides the panels and lets the game run on.
    void Resume();
    /// Lifts the pause and reloads the level (the retry without its flag).
    void RestartLevel();
    /// From the pause panel to the settings panel, and back.
    void ShowSettings();
    void HideSettings();
    void ToggleSoundEffects();
    void ToggleMusic();
    void ToggleVibration();

    /// True while this menu holds the game paused.
    bool isPaused() const { return paused_; }
    /// A run is live: the pause may open.
    bool runIsLive() const;

    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;
    static void describe(TypeBuilder<PauseMenu>& t);

private:
    void pause(std::string_view by);
    void setPaused(bool paused, std::string_view by);
    void wantScreenOn(bool on);
    void toggle(Setting setting);
    void showSwitches();

    bool paused_ = false;
};

}  // namespace railhop
