/*
 * Plays clips from a fixed array of voice slots into one stereo stream. play claims a slot and
 * returns a handle, find turns a handle back into a voice, and end frees the slot and makes its
 * handles stale. Each mix call first steps the bus gains and the duck, then lets render add each
 * voice into the buffer, and last runs the limiter over the sum. skip takes the same path through
 * stepBuses, with advance in place of render, so a change to how render moves positions or fades
 * must be matched in advance.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/portable_math.h"

namespace railhop {
namespace {

constexpr double kFixedOne = 4294967296.0;  // 1.0 in 32.32
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kMinPitch = 1.0f / 16.0f;
constexpr float kMaxPitch = 16.0f;

std::size_t busIndex(AudioBus bus) { return bus == AudioBus::Music ? 1 : 0; }

// NaN and infinity become silence here, so a bad volume cannot spread into the sum.
float clampVolume(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 16.0f) : 0.0f; }

}  // namespace

const char* audioBusName(AudioBus bus) {
    const std::string_view name = EnumText<AudioBus>::nameOf(bus);
    return name.empty() ? "?" : name.data();  // the names are literals: NUL-terminated
}

// The squares of the two gains add up to 1, which keeps the power level through the fade: at t =
// 0.5 both are about 0.707.
std::array<float, 2> Mixer::crossFadeGains(float t) {
    const float x = std::clamp(t, 0.0f, 1.0f) * kHalfPi;
    return {portable::cos(x), portable::sin(x)};
}

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate) {
    // The gap below full gain shrinks to 1/e of itself in a third of kLimiterRelease.
    limiterKeep_ = portable::exp(static_cast<float>(-3.0 / (kLimiterRelease * sampleRate_)));
}

// ---- Voices ----------------------------------------------------------------------------------

Mixer::Voice* Mixer::find(VoiceHandle voice) {
    // A handle matches only while its slot has a clip and the same generation. Slots start at
    // generation 1, so the default handle with generation 0 finds nothing.
    if (voice.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[voice.slot];
    return v.clip && v.generation == voice.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(VoiceHandle voice) const { return const_cast<Mixer*>(this)->find(voice); }

// Converts pitch and the ratio of sample rates into a 32.32 step. A 22050 Hz clip at pitch 1 in a
// 44100 Hz mix moves 0.5 frames per output frame, stored as 2147483648. A pitch that is not finite
// counts as 1.
std::uint64_t Mixer::stepFor(const SoundClip& clip, float pitch) const {
    const float p = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    const double frames = static_cast<double>(p) * clip.sampleRate / sampleRate_;
    return static_cast<std::uint64_t>(std::llround(frames * kFixedOne));
}

VoiceHandle Mixer::play(const SoundClip& clip, const VoiceSettings& settings) {
    // An empty clip must not get a voice: a loop wraps its position modulo the clip's length,
    // which would be a division by zero.
    if (clip.frames() == 0) return {};
    Voice* chosen = nullptr;
    for (Voice& v : voices_) {
        if (!v.clip) {
            chosen = &v;
            break;
        }
    }
    // With no free slot, the one-shot with the lowest start number gives way; ending it first
    // makes its old handle stale.
    if (!chosen) {
        for (Voice& v : voices_)
            if (!v.loop && !v.music && (!chosen || v.startedAt < chosen->startedAt)) chosen = &v;
        if (!chosen) return {};
        end(*chosen);
    }
    Voice& v = *chosen;
    // The generation has to survive the reset. Back at 1, it could match a handle given out long
    // ago for this slot.
    const std::uint32_t generation = v.generation;
    v = Voice{};
    v.generation = generation;
    v.clip = &clip;
    v.volume = clampVolume(settings.volume);
    v.pitch = settings.pitch;
    v.step = stepFor(clip, settings.pitch);
    v.pan = std::isfinite(settings.pan) ? std::clamp(settings.pan, -1.0f, 1.0f) : 0.0f;
    v.loop = settings.loop;
    v.bus = settings.bus;
    v.startedAt = played_++;
    return {static_cast<std::uint32_t>(&v - voices_.data()), v.generation};
}

bool Mixer::playing(VoiceHandle voice) const { return find(voice) != nullptr; }

void Mixer::end(Voice& v) {
    v.clip = nullptr;
    ++v.generation;
}

void Mixer::stop(VoiceHandle voice) {
    if (Voice* v = find(voice)) end(*v);
}

// Starts from the level the envelope has now, so a fade that interrupts another does not jump.
// Halfway through a fade from 0 to 1 the level is about 0.707, and a fade-out begun there falls
// from 0.707.
void Mixer::startFade(Voice& v, float to, double seconds) {
    float now = v.fadeTo;
    if (v.fadeLength > 0) {
        const float t = static_cast<float>(v.fadeDone) / static_cast<float>(v.fadeLength);
        const auto [falling, rising] = crossFadeGains(t);
        now = v.fadeFrom * falling + v.fadeTo * rising;
    }
    const double frames = std::round(seconds * sampleRate_);
    if (!(frames >= 1.0)) {  // no fade (NaN included): jump
        v.fadeFrom = v.fadeTo = to;
        v.fadeLength = v.fadeDone = 0;
        // A cut to silence ends the voice at once and frees its slot without waiting for the next
        // mix.
        if (to <= 0.0f) end(v);
        return;
    }
    v.fadeFrom = now;
    v.fadeTo = to;
    v.fadeDone = 0;
    // The cap of one hour, 158760000 frames at 44100 Hz, keeps the length within 32 bits, for an
    // infinite time too.
    v.fadeLength = static_cast<std::uint32_t>(std::min(frames, 3600.0 * sampleRate_));
}

void Mixer::fadeOut(VoiceHandle voice, double seconds) {
    if (Voice* v = find(voice)) startFade(*v, 0.0f, seconds);
}

void Mixer::setVolume(VoiceHandle voice, float volume) {
    if (Voice* v = find(voice)) v->volume = clampVolume(volume);
}

void Mixer::setPitch(VoiceHandle voice, float pitch) {
    if (Voice* v = find(voice)) {
        // The pitch is stored as asked and reported that way by forEachVoice; only the step is
        // clamped. The position stays, so the sound goes on from where it is.
        v->pitch = pitch;
        v->step = stepFor(*v->clip, pitch);
    }
}

void Mixer::setPan(VoiceHandle voice, float pan) {
    if (Voice* v = find(voice)) v->pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

void Mixer::stopBus(AudioBus bus) {
    for (Voice& v : voices_)
        if (v.clip && v.bus == bus) end(v);
    if (bus == AudioBus::Music) music_ = {};
}

void Mixer::stopClip(const SoundClip& clip) {
    // Clips are matched by address, not by name.
    for (Voice& v : voices_)
        if (v.clip == &clip) end(v);
}

int Mixer::voiceCount() const {
    int count = 0;
    for (const Voice& v : voices_) count += v.clip ? 1 : 0;
    return count;
}

// ---- Music -----------------------------------------------------------------------------------

void Mixer::playMusic(const SoundClip* track, double fadeSeconds, float volume) {
    Voice* current = find(music_);
    // Only the track in music_ counts as playing. Asking for one that is already fading out starts
    // a new voice from its beginning.
    if (current && current->clip == track) return;
    if (current) startFade(*current, 0.0f, fadeSeconds);
    // The outgoing voice needs no handle from here on: render or advance ends it when its fade is
    // done.
    music_ = {};
    if (!track) return;
    music_ = play(*track, {.volume = volume, .loop = true, .bus = AudioBus::Music});
    if (Voice* v = find(music_)) {
        v->music = true;
        // play leaves the envelope at 1, and startFade takes fadeTo as the present level, so it
        // must be 0 here for the track to rise from silence.
        v->fadeTo = 0.0f;
        startFade(*v, 1.0f, fadeSeconds);
    }
}

const SoundClip* Mixer::music() const {
    const Voice* v = find(music_);
    return v ? v->clip : nullptr;
}

void Mixer::duckMusic(float gain, double seconds) {
    duckGain_ = std::clamp(std::isfinite(gain) ? gain : 1.0f, 0.0f, 1.0f);
    // With 0.0 as the first argument, std::max turns a NaN length into 0.
    const double frames = std::max(0.0, std::round(seconds * sampleRate_));
    // The longer time wins, and times are not added: with 2 s left, a new duck of 1 s keeps the 2
    // s but uses the new gain.
    duckFramesLeft_ = std::max(duckFramesLeft_, static_cast<std::uint64_t>(std::min(frames, 3600.0 * sampleRate_)));
}

// ---- Buses -----------------------------------------------------------------------------------

void Mixer::setBusVolume(AudioBus bus, float volume) { buses_[busIndex(bus)].volume = clampVolume(volume); }
float Mixer::busVolume(AudioBus bus) const { return buses_[busIndex(bus)].volume; }
void Mixer::setBusEnabled(AudioBus bus, bool enabled) { buses_[busIndex(bus)].enabled = enabled; }
bool Mixer::busEnabled(AudioBus bus) const { return buses_[busIndex(bus)].enabled; }

// ---- Mixing ----------------------------------------------------------------------------------

bool Mixer::render(Voice& v, float* out, int frames, float g0, float g1) {
    const SoundClip& clip = *v.clip;
    const float* samples = clip.samples.data();
    const std::size_t length = clip.frames();
    // The clip's length in the same 32.32 form as the position: whole frames in the upper 32 bits,
    // the fraction in the lower.
    const std::uint64_t clipEnd = static_cast<std::uint64_t>(length) << 32;
    const bool stereo = clip.channels == 2;
    // Balance: the side away from the pan fades, the near side stays at full.
    const float left = v.volume * (v.pan > 0.0f ? 1.0f - v.pan : 1.0f);
    const float right = v.volume * (v.pan < 0.0f ? 1.0f + v.pan : 1.0f);
    // The last frame stays one step short of g1, and the next call starts exactly there, so the
    // ramp joins without a repeated value.
    const float busStep = (g1 - g0) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        if (v.position >= clipEnd) {
            if (!v.loop) {
                end(v);
                return false;
            }
            // The modulo keeps the fraction, so the loop stays in time: in a clip of 100 frames,
            // position 100.5 becomes 0.5. It also copes with a step longer than the clip.
            v.position %= clipEnd;
        }
        float envelope = v.fadeTo;
        bool fadedOut = false;
        if (v.fadeLength > 0) {
            const float t = static_cast<float>(v.fadeDone) / static_cast<float>(v.fadeLength);
            const auto [falling, rising] = crossFadeGains(t);
            envelope = v.fadeFrom * falling + v.fadeTo * rising;
            // The level was taken before this count, so the first frame of a fade has t = 0. When
            // a fade-out finishes, this frame is still added, and the voice ends after it.
            if (++v.fadeDone >= v.fadeLength) {
                v.fadeLength = v.fadeDone = 0;
                v.fadeFrom = v.fadeTo;
                fadedOut = v.fadeTo <= 0.0f;
            }
        }
        const auto index = static_cast<std::size_t>(v.position >> 32);
        const float frac = static_cast<float>(v.position & 0xffffffffu) * (1.0f / 4294967296.0f);
        // The neighbour to blend with: a loop's last frame leads into frame 0, while a one-shot's
        // last frame is held, so nothing past the samples is read.
        const std::size_t next = index + 1 < length ? index + 1 : (v.loop ? 0 : index);
        const float gain = envelope * (g0 + busStep * static_cast<float>(i));
        if (stereo) {
            const float l = samples[2 * index] + (samples[2 * next] - samples[2 * index]) * frac;
            const float r = samples[2 * index + 1] + (samples[2 * next + 1] - samples[2 * index + 1]) * frac;
            out[2 * i] += l * left * gain;
            out[2 * i + 1] += r * right * gain;
        } else {
            const float s = samples[index] + (samples[next] - samples[index]) * frac;
            out[2 * i] += s * left * gain;
            out[2 * i + 1] += s * right * gain;
        }
        v.position += v.step;
        if (fadedOut) {
            end(v);
            return false;
        }
    }
    return true;
}

std::array<std::array<float, 2>, 2> Mixer::stepBuses(int frames) {
    // The duck level walks towards its target at a fixed rate; the buses ramp to their new gains.
    const float duckStep = static_cast<float>(frames / (kDuckRamp * sampleRate_));
    const float target = duckTarget();
    // One block of 256 frames at 44100 Hz moves the level by 256 / 5292, about 0.048, so going
    // from 1 to 0.5 takes 11 blocks; min and max stop it at the target.
    duckLevel_ = duckLevel_ < target ? std::min(target, duckLevel_ + duckStep) : std::max(target, duckLevel_ - duckStep);
    // The target was read before this countdown, so the call in which the time runs out is still
    // ducked. The comparison keeps the unsigned count from wrapping below zero.
    duckFramesLeft_ = duckFramesLeft_ > static_cast<std::uint64_t>(frames) ? duckFramesLeft_ - frames : 0;
    std::array<float, 2> from{};
    std::array<float, 2> to{};
    for (std::size_t b = 0; b < buses_.size(); ++b) {
        Bus& bus = buses_[b];
        from[b] = bus.applied;
        to[b] = bus.enabled ? bus.volume * (b == busIndex(AudioBus::Music) ? duckLevel_ : 1.0f) : 0.0f;
        // Kept as the start of the next call's ramp, which makes the gain continuous from call to
        // call.
        bus.applied = to[b];
    }
    return {from, to};
}

bool Mixer::advance(Voice& v, int frames) {
    // The same steps as render, in closed form: where the last frame of the call reads from
    // decides whether a one-shot ended and where a loop stands.
    const std::uint64_t clipEnd = static_cast<std::uint64_t>(v.clip->frames()) << 32;
    // The position the call's last frame reads, not the one after it. A one-shot of 256 frames at
    // step 1 has last = 255 after 256 frames, so it lives on and ends in the next call, as in
    // render.
    const std::uint64_t last = v.position + static_cast<std::uint64_t>(frames - 1) * v.step;
    if (!v.loop) {
        // render ends the voice at the first frame found at or past the end.
        if (last >= clipEnd) {
            end(v);
            return false;
        }
    }
    if (v.fadeLength > 0) {
        if (v.fadeDone + static_cast<std::uint64_t>(frames) >= v.fadeLength) {
            v.fadeLength = v.fadeDone = 0;
            v.fadeFrom = v.fadeTo;
            if (v.fadeTo <= 0.0f) {
                end(v);
                return false;
            }
        } else {
            v.fadeDone += static_cast<std::uint32_t>(frames);
        }
    }
    // Only the last read position is wrapped; the step added to it may land past the end, and the
    // next call wraps that, just as render does.
    v.position = (v.loop && last >= clipEnd ? last % clipEnd : last) + v.step;
    return true;
}

void Mixer::skip(int frames) {
    if (frames <= 0) return;
    // The gains are not needed here, but the call must be made: it counts down the duck and moves
    // the ramps.
    stepBuses(frames);
    for (Voice& v : voices_)
        if (v.clip) advance(v, frames);
}

void Mixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    // render adds to what is in the buffer, so it has to start at zero.
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    // Called once for all voices, because each call moves the duck and the ramps forward.
    const auto [from, to] = stepBuses(frames);
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const std::size_t b = busIndex(v.bus);
        render(v, out, frames, from[b], to[b]);
    }

    // The limiter: a peak above the ceiling pulls the gain down on that very frame (so nothing
    // passes above it), and the gain creeps back once the peaks are gone.
    for (int i = 0; i < frames; ++i) {
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        float gain = 1.0f - limiterGap_;
        // A peak of 1.94 gives a gain of 0.97 / 1.94 = 0.5 and a gap of 0.5, from which the
        // following frames recover. Left and right share the gain, so the balance between them
        // holds.
        if (peak * gain > kCeiling) {
            gain = kCeiling / peak;
            limiterGap_ = 1.0f - gain;
        }
        l = std::clamp(l * gain, -1.0f, 1.0f);
        r = std::clamp(r * gain, -1.0f, 1.0f);
        // The gap shrinks by a fixed share a frame; once it is too small to hear it closes.
        limiterGap_ *= limiterKeep_;
        if (limiterGap_ < 1e-6f) limiterGap_ = 0.0f;
    }
}

}  // namespace railhop
