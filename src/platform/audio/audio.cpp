/*
 * Ties file names, the game clock and the output devices to one mixer. Clips are cached by name,
 * failures included, and voices in the mixer hold plain pointers to them, so a clip may be
 * replaced only after its voices have ended. play and playMusic both go through load, and then
 * hand the clip to the mixer. mixDue turns elapsed game time into whole blocks, which go to the
 * outputs or are skipped when there are none. Suspension reaches the outputs alone and does not
 * touch the mix.
 */
#include "platform/audio/audio.h"

#include <cmath>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/textio/asset_path.h"
#include "platform/time/clock.h"

namespace railhop {

// Both buffers are sized here for one stereo block, 2 * 256 = 512 values, and mixDue refills them
// for each block.
Audio::Audio(Trace& trace, const GameClock& clock, std::string soundsDir, std::ostream& warnings)
    : trace_(trace), clock_(clock), soundsDir_(std::move(soundsDir)), warnings_(warnings),
      mixed_(2 * kBlockFrames), block_(2 * kBlockFrames) {}

Audio::~Audio() = default;

// ---- Sound files -----------------------------------------------------------------------------

const SoundClip* Audio::load(std::string_view file) {
    auto it = clips_.find(file);
    // A failed file has an entry too, with a null clip, so asking again returns null here without
    // another read or warning.
    if (it != clips_.end()) return it->second.clip.get();
    Entry entry;
    std::string problem = assetPathProblem(file);
    if (!problem.empty()) {
        entry.problem = "sound \"" + std::string(file) + "\": " + problem;
    } else if (soundsDir_.empty()) {
        entry.problem = "sound \"" + std::string(file) + "\": no sounds folder to read it from";
    } else {
        // Only runtime_error becomes a stored problem; any other exception leaves before an entry
        // is made.
        try {
            auto clip = std::make_unique<SoundClip>(readSoundFile(joinAssetPath(soundsDir_, file)));
            clip->name = std::string(file);
            entry.clip = std::move(clip);
        } catch (const std::runtime_error& e) {
            entry.problem = e.what();
        }
    }
    if (!entry.problem.empty()) warnings_ << entry.problem << '\n';
    // The clip sits behind a unique_ptr in a map node, so its address holds while other entries
    // are added and voices can keep pointing at it.
    return clips_.emplace(std::string(file), std::move(entry)).first->second.clip.get();
}

std::string Audio::problemOf(std::string_view file) const {
    auto it = clips_.find(file);
    return it == clips_.end() ? std::string() : it->second.problem;
}

const SoundClip& Audio::add(SoundClip clip) {
    Entry& entry = clips_[clip.name];
    // Voices read the old clip through a pointer, so they must end before the assignment below
    // frees it.
    if (entry.clip) mixer_.stopClip(*entry.clip);
    entry.clip = std::make_unique<SoundClip>(std::move(clip));
    entry.problem.clear();
    return *entry.clip;
}

// ---- Playing ---------------------------------------------------------------------------------

VoiceHandle Audio::play(std::string_view file, const VoiceSettings& settings) {
    const SoundClip* clip = load(file);
    if (!clip) return {};
    if (trace_.enabled())
        trace_.record("sound", {{"name", clip->name}, {"bus", audioBusName(settings.bus)}, {"volume", settings.volume}});
    return mixer_.play(*clip, settings);
}

void Audio::playMusic(std::string_view file, double fadeSeconds, float volume) {
    const SoundClip* clip = file.empty() ? nullptr : load(file);
    // A name that fails to load leaves the current music alone; only an empty name goes on with a
    // null clip, which means fade out.
    if (!file.empty() && !clip) return;
    if (clip == mixer_.music()) return;
    if (clip && trace_.enabled())
        trace_.record("sound", {{"name", clip->name}, {"bus", audioBusName(AudioBus::Music)}, {"volume", volume}});
    mixer_.playMusic(clip, fadeSeconds, volume);
}

// ---- Settings and devices --------------------------------------------------------------------

void Audio::setSuspended(bool suspended) {
    suspended_ = suspended;
    applySuspension();
}

void Audio::onPause(Scene&, bool paused) {
    appPaused_ = paused;
    applySuspension();
}

void Audio::applySuspension() {
    const bool stop = suspended_ || appPaused_;
    // Outputs hear only changes of the combined state: if the second pause starts while the first
    // holds, nothing is sent, and they restart once both are off.
    if (stop == devicesStopped_) return;
    devicesStopped_ = stop;
    for (const auto& output : outputs_) output->setSuspended(stop);
}

void Audio::addOutput(std::shared_ptr<AudioOutput> output) {
    // An output added during a pause missed the change that stopped the others, so it is told
    // here.
    if (devicesStopped_) output->setSuspended(true);
    outputs_.push_back(std::move(output));
}

void Audio::mixDue() {
    // Whole blocks up to the run's unscaled time less its pauses: the game's pause holds the sound
    // where it was, and the floor keeps a block from being mixed early.
    const double heard = clock_.unscaledTime() - clock_.pausedTime();
    const auto due = static_cast<std::uint64_t>(std::floor(heard * kSampleRate));
    // At 0.01 s, 441 frames are due: one block of 256 is mixed, a second would need 512, and the
    // other 185 frames wait for a later call.
    while (mixedFrames_ + kBlockFrames <= due) {
        mixedFrames_ += kBlockFrames;
        if (outputs_.empty()) {  // nobody listens: the voices move on all the same
            mixer_.skip(kBlockFrames);
            continue;
        }
        mixer_.mix(mixed_.data(), kBlockFrames);
        // The mixer clamps its samples to ±1, so the scaled value stays within ±32767 and fits 16
        // bits.
        for (std::size_t i = 0; i < mixed_.size(); ++i)
            block_[i] = static_cast<std::int16_t>(std::lround(mixed_[i] * 32767.0f));
        for (const auto& output : outputs_) output->write(block_);
    }
}

nlohmann::ordered_json Audio::state() const {
    nlohmann::ordered_json out;
    // During a cross-fade this is the incoming track, while the voices list still holds both.
    const SoundClip* music = mixer_.music();
    out["music"] = music ? nlohmann::ordered_json(music->name) : nlohmann::ordered_json(nullptr);
    nlohmann::ordered_json voices = nlohmann::ordered_json::array();
    mixer_.forEachVoice([&voices](const Mixer::VoiceInfo& v) {
        voices.push_back({{"name", v.clip->name}, {"bus", audioBusName(v.bus)}, {"volume", v.volume}, {"loop", v.loop}});
    });
    out["voices"] = voices;
    nlohmann::ordered_json buses = nlohmann::ordered_json::object();
    for (AudioBus bus : {AudioBus::Effects, AudioBus::Music})
        buses[audioBusName(bus)] = {{"volume", mixer_.busVolume(bus)}, {"enabled", mixer_.busEnabled(bus)}};
    out["buses"] = buses;
    return out;
}

}  // namespace railhop
