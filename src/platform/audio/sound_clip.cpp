/*
 * Turns Ogg Vorbis files into float clips in three layers: readSoundFile loads the bytes,
 * decodeOggVorbis decodes and checks them, and clipFromSamples converts the 16-bit result. A
 * failed read or check throws, so the caller gets a finished clip or none.
 */
#include "platform/audio/sound_clip.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/textio/text_file.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace railhop {
namespace {

/// A sound file we would ever ship is far below this; a bigger one is a mistake, not a sound.
constexpr std::uintmax_t kMaxSoundFileBytes = 16ull * 1024 * 1024;

}  // namespace

SoundClip clipFromSamples(std::string name, int sampleRate, int channels, std::span<const std::int16_t> samples) {
    SoundClip clip;
    clip.name = std::move(name);
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    clip.samples.resize(samples.size());
    // Maps -32768 to -1.0 and 32767 to just under 1.0.
    for (std::size_t i = 0; i < samples.size(); ++i) clip.samples[i] = static_cast<float>(samples[i]) / 32768.0f;
    return clip;
}

SoundClip decodeOggVorbis(std::string name, std::span<const std::uint8_t> bytes) {
    int channels = 0;
    int rate = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &decoded);
    // The decoder allocates its output with malloc; owning it before the checks frees it on every
    // throw below and after the samples are copied.
    const std::unique_ptr<short, decltype(&std::free)> owned(decoded, &std::free);
    if (frames < 0 || !decoded) throw std::runtime_error(name + ": not an Ogg Vorbis sound (it does not decode)");
    if (channels < 1 || channels > 2)
        throw std::runtime_error(name + ": has " + std::to_string(channels) + " channels; a sound has 1 or 2");
    if (frames == 0) throw std::runtime_error(name + ": has no samples");
    if (rate < 8000 || rate > 96000)
        throw std::runtime_error(name + ": its rate of " + std::to_string(rate) + " Hz is outside 8000 to 96000");
    // The decoder's result counts frames, not samples: 1000 stereo frames are 2000 samples.
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    return clipFromSamples(std::move(name), rate, channels, std::span<const std::int16_t>(decoded, count));
}

SoundClip readSoundFile(const std::string& path) {
    std::string bytes;
    std::string why;
    if (!readTextFile(path, bytes, why, kMaxSoundFileBytes)) throw std::runtime_error("sound file " + path + ": " + why);
    // Errors name the whole path; the clip keeps the file's own name.
    SoundClip clip = decodeOggVorbis("sound file " + path,
                                     std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Replaces the long name used for errors: for sounds/coin.ogg the slash is at 6, which leaves
    // coin.ogg. A path without a slash is kept whole.
    const std::size_t slash = path.find_last_of('/');
    clip.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return clip;
}

}  // namespace railhop
