#pragma once
// A decoded sound: 16-bit samples turned to floats in -1..1, one or two channels interleaved,
// at the rate its file was made at. Clips are read once and kept; voices only point at them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace railhop {

struct SoundClip {
    std::string name;         ///< the file name it was read from ("coin.ogg"), for traces and state
    int sampleRate = 44100;   ///< frames per second
    int channels = 1;         ///< 1 (mono) or 2 (stereo, interleaved left then right)
    std::vector<float> samples;

    /// Frames in the clip (samples per channel).
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

/// A clip of `channels` interleaved 16-bit samples; the conversion to float is exact (÷ 32768).
SoundClip clipFromSamples(std::string name, int sampleRate, int channels, std::span<const std::int16_t> samples);

/// Decodes an Ogg Vorbis file held in memory. Throws std::runtime_error naming `name` and what
/// is wrong (not Vorbis, more than two channels, no samples).
SoundClip decodeOggVorbis(std::string name, std::span<const std::uint8_t> bytes);

/// Reads and decodes the sound file at `path` (Ogg Vorbis); the clip is named after the file's
/// name without its folder. Throws std::runtime_error naming the file when it is missing or broken.
SoundClip readSoundFile(const std::string& path);

}  // namespace railhop
