/*
 * Holds the game paused behind a pause panel and a settings panel. The button and the loss of
 * focus both enter through pause(), which refuses unless a run is live; Resume(), RestartLevel()
 * and onDestroy() lead out again. All of them change state through setPaused(), which keeps
 * paused_, the game clock and the audio suspension in step. The panel operations do nothing unless
 * paused_ is set, so a stray call cannot open a panel over a running game. The switches are read
 * back from the Settings service rather than stored here.
 */
#include "presentation/pause_menu.h"

#include "flow/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/prefs/settings.h"
#include "platform/services/screen_wake.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/canvas_manager.h"
#include "train/speed_manager.h"

namespace railhop {
namespace {

// A panel that is active itself but sits under an inactive parent does not count as showing.
bool shows(const Ref<GameObject>& object) {
    const GameObject* o = object.get();
    return o && o->activeInHierarchy();
}

void show(const Ref<GameObject>& object, bool shown) {
    // Acts only on a difference, because update() calls this every frame for the button.
    if (GameObject* o = object.get(); o && o->activeSelf() != shown) o->setActive(shown);
}

}  // namespace

bool PauseMenu::runIsLive() const {
    const gameManager* game = gameManager::instance;
    // Fuel of exactly 0 still counts as live; the test fails once it has dropped below.
    if (!game || game->gameState != gameManager::gstate::Game || game->Fuel < 0.0f) return false;
    if (game->runOutcome != gameManager::runEnd::None) return false;  // an end panel is on its way
    if (scene().loadPending()) return false;
    if (const SpeedManager* speed = SpeedManager::instance; speed && speed->end) return false;
    // Without a HUD there are no end panels to look at, and the checks above decide alone.
    if (const canvasManager* hud = canvasManager::instance)
        for (const Ref<GameObject>* panel :
             {&hud->LossPanel, &hud->winPanelCompleted, &hud->winPanelPassengerLeft, &hud->rewardPanel})
            if (shows(*panel)) return false;
    return true;
}

void PauseMenu::start() {
    show(pausePanel, false);
    show(settingsPanel, false);
    showSwitches();
}

void PauseMenu::update() {
    // Checked every frame: a crash or the end station hides the button in the frame it happens.
    show(pauseButton, !paused_ && runIsLive());
}

void PauseMenu::Pause() { pause("button"); }

// Getting the focus back is ignored on purpose: the game stays paused until the player resumes it.
void PauseMenu::onApplicationPause(bool paused) {
    if (paused) pause("focus");
}

void PauseMenu::pause(std::string_view by) {
    // Testing paused_ first keeps a focus loss during a pause from closing an open settings panel
    // and from tracing a second pause.
    if (paused_ || !runIsLive()) return;
    setPaused(true, by);
    wantScreenOn(false);  // a paused game may let the phone's screen dim
    // Hidden here rather than left to the next update(), so the button and the panel are not up
    // together.
    show(pauseButton, false);
    show(settingsPanel, false);
    show(pausePanel, true);
    // Over the pop-ups made since the HUD was built.
    transform().setAsLastSibling();
}

void PauseMenu::Resume() {
    if (!paused_) return;
    show(pausePanel, false);
    // Either panel may be the open one, so both are hidden.
    show(settingsPanel, false);
    setPaused(false, "resume");
    wantScreenOn(true);
}

void PauseMenu::RestartLevel() {
    if (!paused_) return;
    show(pausePanel, false);
    show(settingsPanel, false);
    // The pause is lifted before the reload is asked for, so the clock and audio are running again
    // when the load begins. It also leaves paused_ false, so onDestroy() does not record a second,
    // "unload" end to the same pause.
    setPaused(false, "restart");
    // The screen is left to the reloaded level, which wants it on from its start.
    if (gameManager* game = gameManager::instance) game->retryButton(false);
}

void PauseMenu::ShowSettings() {
    if (!paused_) return;
    show(pausePanel, false);
    show(settingsPanel, true);
}

void PauseMenu::HideSettings() {
    if (!paused_) return;
    show(settingsPanel, false);
    show(pausePanel, true);
}

void PauseMenu::ToggleSoundEffects() { toggle(Setting::soundEffects); }
void PauseMenu::ToggleMusic() { toggle(Setting::music); }
void PauseMenu::ToggleVibration() { toggle(Setting::vibration); }

// Inverts the value the service holds now: with music on, a toggle stores false, and the redraw
// shows OFF in offColor. Without the service there is nothing to change, and the switches keep
// their look.
void PauseMenu::toggle(Setting setting) {
    auto* settings = scene().findService<Settings>();
    if (!settings) return;
    const bool on = !settings->isOn(setting);
    settings->set(setting, on);
    if (scene().trace().enabled())
        scene().trace().record("settings", {{"name", EnumText<Setting>::nameOf(setting)}, {"on", on}});
    showSwitches();
}

void PauseMenu::showSwitches() {
    const auto* settings = scene().findService<Settings>();
    // One row ties a setting to its word and its button, so a new switch needs a row here besides
    // its fields and toggle operation.
    const struct {
        Setting setting;
        Text* state;
        Image* button;
    } switches[] = {{Setting::soundEffects, soundEffectsState.get(), soundEffectsButton.get()},
                    {Setting::music, musicState.get(), musicButton.get()},
                    {Setting::vibration, vibrationState.get(), vibrationButton.get()}};
    for (const auto& s : switches) {
        // Without a Settings service each switch reads as ON.
        const bool on = !settings || settings->isOn(s.setting);
        if (s.state) s.state->setText(on ? "ON" : "OFF");
        if (s.button) s.button->setColor(on ? onColor : offColor);
    }
}

// Does not check for a change itself: the callers test paused_ first, so each call is a real
// transition and gives one "pause" record when tracing is on.
void PauseMenu::setPaused(bool paused, std::string_view by) {
    paused_ = paused;
    scene().time().setPaused(paused);
    if (auto* audio = scene().findService<Audio>()) audio->setSuspended(paused);
    if (scene().trace().enabled()) scene().trace().record("pause", {{"paused", paused}, {"by", by}});
}

// Kept apart from setPaused() because not every end of a pause asks for the screen: Resume() does,
// while a restart and an unload leave the request alone.
void PauseMenu::wantScreenOn(bool on) {
    if (auto* wake = scene().findService<ScreenWake>()) wake->setWanted(on);
}

void PauseMenu::onDestroy() {
    // The clock and the audio service are reached through the scene, not owned by this menu, so a
    // pause still held has to be released before the menu goes.
    if (paused_) setPaused(false, "unload");
}

void PauseMenu::describe(TypeBuilder<PauseMenu>& t) {
    t.field("pauseButton", &PauseMenu::pauseButton);
    t.field("pausePanel", &PauseMenu::pausePanel);
    t.field("settingsPanel", &PauseMenu::settingsPanel);
    t.field("soundEffectsState", &PauseMenu::soundEffectsState);
    t.field("soundEffectsButton", &PauseMenu::soundEffectsButton);
    t.field("musicState", &PauseMenu::musicState);
    t.field("musicButton", &PauseMenu::musicButton);
    t.field("vibrationState", &PauseMenu::vibrationState);
    t.field("vibrationButton", &PauseMenu::vibrationButton);
    t.field("onColor", &PauseMenu::onColor);
    t.field("offColor", &PauseMenu::offColor);
    t.op("Pause", &PauseMenu::Pause);
    t.op("Resume", &PauseMenu::Resume);
    t.op("RestartLevel", &PauseMenu::RestartLevel);
    t.op("ShowSettings", &PauseMenu::ShowSettings);
    t.op("HideSettings", &PauseMenu::HideSettings);
    t.op("ToggleSoundEffects", &PauseMenu::ToggleSoundEffects);
    t.op("ToggleMusic", &PauseMenu::ToggleMusic);
    t.op("ToggleVibration", &PauseMenu::ToggleVibration);
}

}  // namespace railhop
