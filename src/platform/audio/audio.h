#pragma once
// The audio service: the scene's mixer, its sound files, and the clock that drives the mix.
//
//   Audio& audio = scene.service<Audio>();
//   audio.load("coin.ogg");                                  // at start: no disk read mid-level
//   audio.play("coin.ogg", {.volume = 0.8f});                // a one-shot on the effects bus
//   VoiceHandle bell = audio.play("bell.ogg", {.loop = true});
//   audio.stop(bell);
//   audio.playMusic("level.ogg", 1.0);                      // cross-fades from the track before
//   audio.setBusEnabled(AudioBus::Music, false);             // the settings' music switch
//
// The mix follows the game, not the device: after every frame the service mixes blocks of
// kBlockFrames until it has mixed the run's unscaled time (less the game's pauses, which hold
// every voice and the music where they were), and hands each block to its outputs
// (a device's queue, a WAV file). So a run's sound depends only on the run: the same seed, time
// step and input give the same samples, whichever device plays them, and none at all headless.
// With no output attached the blocks are skipped, not mixed: the voices start and end at the
// same frames, but no samples are made for nobody.
//
// Every play is traced as kind "sound": {"name": "coin.ogg", "bus": "effects", "volume": 0.8}.
// Sound files are Ogg Vorbis under the sounds folder (assets/sounds), named relative to it.
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/core/service.h"

namespace railhop {

class GameClock;
class Trace;

class Audio : public Service {
public:
    /// Frames per second of the mix, natively and in the browser.
    static constexpr int kSampleRate = 44100;
    /// Frames per mixed block (5.8 ms).
    static constexpr int kBlockFrames = 256;

    /// `soundsDir`: where sound files are (empty: only clips added in code); `trace` and `clock`
    /// are the scene's; problems with files go to `warnings`, once per file. All must outlive it.
    Audio(Trace& trace, const GameClock& clock, std::string soundsDir, std::ostream& warnings);
    ~Audio() override;

    // ---- Sound files ------------------------------------------------------------------------

    /// The clip of `file`, read and decoded on the first ask and kept; null when it is missing or
    /// broken (the reason is in problemOf and was written to the warnings once).
    const SoundClip* load(std::string_view file);
    /// Why `file` could not be used, or empty.
    std::string problemOf(std::string_view file) const;
    /// Makes `clip` the sound of its name (tests; sounds made in code); voices of a clip it
    /// replaces end.
    const SoundClip& add(SoundClip clip);
    const std::string& soundsDir() const { return soundsDir_; }

    // ---- Playing ----------------------------------------------------------------------------

    /// Plays `file` (loading it if needed) and traces it; a stale handle when it cannot be used.
    VoiceHandle play(std::string_view file, const VoiceSettings& settings = {});
    void stop(VoiceHandle voice) { mixer_.stop(voice); }
    bool playing(VoiceHandle voice) const { return mixer_.playing(voice); }
    /// Makes `file` the music (a loop on the music bus), cross-fading over `fadeSeconds`; an empty
    /// name fades the music out. Asking for the track that plays changes nothing and traces nothing.
    void playMusic(std::string_view file, double fadeSeconds, float volume = 1.0f);
    /// Ducks the music under a fanfare (Mixer::duckMusic).
    void duckMusic(float gain, double seconds) { mixer_.duckMusic(gain, seconds); }
    /// The mixer itself: per-voice volume, pitch and pan, fades, buses.
    Mixer& mixer() { return mixer_; }
    const Mixer& mixer() const { return mixer_; }

    // ---- Settings and devices ---------------------------------------------------------------

    /// The settings' switches and levels, per bus; they shape the mix (and so a WAV too).
    void setBusEnabled(AudioBus bus, bool enabled) { mixer_.setBusEnabled(bus, enabled); }
    void setBusVolume(AudioBus bus, float volume) { mixer_.setBusVolume(bus, volume); }
    /// Stops or restarts the devices for the game's pause (the mix holds on its own, by the clock). The
    /// application pause (a lost focus, a hidden page) stops them too, on its own account:
    /// they play while neither holds.
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }
    /// Attaches an output; it gets every block mixed from now on. The service keeps it.
    void addOutput(std::shared_ptr<AudioOutput> output);

    /// Stereo frames mixed since the run began.
    std::uint64_t mixedFrames() const { return mixedFrames_; }
    /// Mixes the blocks due by the clock's unscaled time less its paused time (the frame loop calls it).
    void mixDue();

    /// What plays: {"music": "level.ogg" | null, "voices": [{"name", "bus", "volume", "loop"}], "buses": {...}}.
    nlohmann::ordered_json state() const;

    // Service hooks: mix after every frame; a load ends the old scene's effects (music plays on).
    void afterLateUpdate(Scene&) override { mixDue(); }
    void onSceneUnloading(Scene&) override { mixer_.stopBus(AudioBus::Effects); }
    void onPause(Scene&, bool paused) override;

private:
    struct Entry {
        std::unique_ptr<SoundClip> clip;  // null: unusable
        std::string problem;
    };
    Trace& trace_;
    const GameClock& clock_;
    std::string soundsDir_;
    std::ostream& warnings_;
    Mixer mixer_{kSampleRate};
    std::map<std::string, Entry, std::less<>> clips_;
    std::vector<std::shared_ptr<AudioOutput>> outputs_;
    std::vector<float> mixed_;          // one block, floats
    std::vector<std::int16_t> block_;   // one block, 16-bit
    std::uint64_t mixedFrames_ = 0;
    void applySuspension();
    bool suspended_ = false;     // the game's pause
    bool appPaused_ = false;     // the application pause
    bool devicesStopped_ = false;
};

}  // namespace railhop
