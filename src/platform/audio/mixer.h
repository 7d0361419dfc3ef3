#pragma once
// The mixer: voices playing clips into one stereo stream, with two buses (effects, music),
// a music stream that cross-fades between tracks, and a limiter on the sum.
//
//   Mixer mixer(44100);
//   VoiceHandle coin = mixer.play(coinClip, {.volume = 0.8f, .pitch = 1.2f});
//   mixer.playMusic(&levelLoop, 1.0);            // fades in over a second, loops
//   mixer.mix(out, frames);                      // interleaved left, right; never beyond ±1
//
// Everything is plain arithmetic on the samples it is given: the same calls give the same
// output, to the bit, on every machine and build. Positions in a clip are 32.32 fixed point,
// so a loop wraps on the exact sample and a pitch of 2 steps exactly two frames.
//
// Voices live in a fixed pool: play() and mix() never allocate. When the pool is full, a new
// one-shot takes the place of the oldest playing one-shot; loops and music are never taken.
//
// Contents: types · voices · music · buses · mixing · looking inside
#include <array>
#include <cstdint>

#include "platform/audio/sound_clip.h"
#include "platform/core/enum_names.h"

namespace railhop {

// ---- Types ----------------------------------------------------------------------------------

enum class AudioBus { Effects, Music };
template <>
struct EnumNames<AudioBus> {
    static constexpr EnumName<AudioBus> list[] = {{AudioBus::Effects, "effects"}, {AudioBus::Music, "music"}};
};
/// "effects" or "music".
const char* audioBusName(AudioBus bus);

/// How a voice plays. Volume and pitch are factors (1: as the clip is); pan runs from -1 (left
/// only) through 0 (both sides at full) to 1 (right only).
struct VoiceSettings {
    float volume = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
};

/// Names one voice; a handle whose voice has ended (or been reused) is stale and every call
/// with it does nothing. The default handle is never valid.
struct VoiceHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool operator==(const VoiceHandle&) const = default;
};

class Mixer {
public:
    static constexpr int kMaxVoices = 48;
    /// The limiter keeps every output sample within this of zero.
    static constexpr float kCeiling = 0.97f;
    /// Seconds the limiter takes to recover most of its gain once a peak has passed.
    static constexpr double kLimiterRelease = 0.15;

    /// `sampleRate`: frames per second of the output; clips of other rates are resampled.
    explicit Mixer(int sampleRate = 44100);

    int sampleRate() const { return sampleRate_; }

    // ---- Voices ---------------------------------------------------------------------------

    /// Starts `clip` (which must outlive the voice) now; the returned handle is stale when the
    /// pool was full of loops and music. A one-shot ends after its last frame; a loop runs until stopped.
    VoiceHandle play(const SoundClip& clip, const VoiceSettings& settings = {});
    /// True while the voice plays.
    bool playing(VoiceHandle voice) const;
    /// Ends the voice at once.
    void stop(VoiceHandle voice);
    /// Fades the voice out over `seconds`, then ends it.
    void fadeOut(VoiceHandle voice, double seconds);
    void setVolume(VoiceHandle voice, float volume);
    void setPitch(VoiceHandle voice, float pitch);
    void setPan(VoiceHandle voice, float pan);
    /// Ends every voice of `bus` (the music stream included when it is the music bus).
    void stopBus(AudioBus bus);
    /// Ends every voice that plays `clip` (before the clip goes away).
    void stopClip(const SoundClip& clip);

    // ---- Music ----------------------------------------------------------------------------

    /// Makes `track` the music, looping on the music bus at `volume`: the track playing now fades
    /// out while the new one fades in, over `fadeSeconds` with equal-power curves (0: a cut).
    /// Asking for the track already playing changes nothing; null fades the music out.
    void playMusic(const SoundClip* track, double fadeSeconds, float volume = 1.0f);
    /// The track playing (or fading in), or null.
    const SoundClip* music() const;
    /// Lowers the music to `gain` for `seconds` (under a fanfare), then brings it back; the
    /// change in and out takes kDuckRamp seconds. A second duck while one holds extends it.
    void duckMusic(float gain, double seconds);
    static constexpr double kDuckRamp = 0.12;

    // ---- Buses ----------------------------------------------------------------------------

    /// Volume factor of a bus (1 by default); a change is ramped over one mix call, so it never clicks.
    void setBusVolume(AudioBus bus, float volume);
    float busVolume(AudioBus bus) const;
    /// A disabled bus is silent (its voices keep playing, unheard); enabled by default.
    void setBusEnabled(AudioBus bus, bool enabled);
    bool busEnabled(AudioBus bus) const;

    // ---- Mixing ---------------------------------------------------------------------------

    /// Mixes the next `frames` frames into `out` (2 × frames floats: left, right, ...),
    /// overwriting it, and advances every voice. Allocates nothing.
    void mix(float* out, int frames);
    /// Advances every voice, fade, duck and bus ramp by `frames` exactly as mix() would, without
    /// making the samples: for a run that nobody hears (headless, no WAV), whose voices must
    /// still start and end when they would.
    void skip(int frames);
    /// The limiter's gain now (1: not limiting).
    float limiterGain() const { return 1.0f - limiterGap_; }

    // ---- Looking inside -------------------------------------------------------------------

    struct VoiceInfo {
        const SoundClip* clip;
        AudioBus bus;
        float volume;
        float pitch;
        bool loop;
        bool music;  ///< the music stream's voice
    };
    /// Calls `visit(const VoiceInfo&)` for every playing voice, in slot order.
    template <class Visit>
    void forEachVoice(Visit visit) const;
    int voiceCount() const;

    /// The equal-power gains of a cross-fade at `t` in 0..1: {outgoing, incoming}.
    static std::array<float, 2> crossFadeGains(float t);

private:
    struct Voice {
        const SoundClip* clip = nullptr;
        std::uint32_t generation = 1;
        std::uint64_t position = 0;  // 32.32 frames into the clip
        std::uint64_t step = 0;      // 32.32 frames per output frame
        float volume = 1.0f;
        float pitch = 1.0f;
        float pan = 0.0f;
        bool loop = false;
        bool music = false;
        AudioBus bus = AudioBus::Effects;
        std::uint64_t startedAt = 0;  // for taking the oldest one-shot
        // An envelope over the volume: from fadeFrom to fadeTo over fadeLength frames, on an
        // equal-power curve (rising sine, falling cosine); the voice ends when it falls to 0.
        float fadeFrom = 1.0f;
        float fadeTo = 1.0f;
        std::uint32_t fadeDone = 0;
        std::uint32_t fadeLength = 0;
    };
    struct Bus {
        float volume = 1.0f;
        bool enabled = true;
        float applied = 1.0f;  // the gain the last mix ended at
    };

    Voice* find(VoiceHandle voice);
    const Voice* find(VoiceHandle voice) const;
    void end(Voice& v);
    void startFade(Voice& v, float to, double seconds);
    std::uint64_t stepFor(const SoundClip& clip, float pitch) const;
    /// Adds `frames` of `v` into `out`, with the bus gain ramping from g0 to g1; false once it ended.
    bool render(Voice& v, float* out, int frames, float g0, float g1);
    /// skip() for one voice; false once it ended.
    bool advance(Voice& v, int frames);
    /// The bus gains a call of `frames` ramps between: {from, to} per bus. Advances the duck.
    std::array<std::array<float, 2>, 2> stepBuses(int frames);
    float duckTarget() const { return duckFramesLeft_ > 0 ? duckGain_ : 1.0f; }

    int sampleRate_;
    std::array<Voice, kMaxVoices> voices_{};
    std::array<Bus, 2> buses_{};
    std::uint64_t played_ = 0;
    VoiceHandle music_;  // the track playing or fading in
    float duckGain_ = 1.0f;
    float duckLevel_ = 1.0f;
    std::uint64_t duckFramesLeft_ = 0;
    float limiterGap_ = 0.0f;  // how far the limiter's gain is below 1
    float limiterKeep_;        // the share of that gap left after each frame
};

// ---- template definitions ----

template <class Visit>
void Mixer::forEachVoice(Visit visit) const {
    for (const Voice& v : voices_)
        if (v.clip) visit(VoiceInfo{v.clip, v.bus, v.volume, v.pitch, v.loop, v.music});
}

}  // namespace railhop
