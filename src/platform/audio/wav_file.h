#pragma once
// Writes the mix to a WAV file: 16-bit PCM, stereo, at the mixer's rate. The header's sizes are
// filled in when the file closes, so a run cut short still leaves a file that players read.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/audio/audio_output.h"

namespace railhop {

class WavFileOutput : public AudioOutput {
public:
    /// Creates (truncates) `path`; throws std::runtime_error naming the file when it cannot.
    WavFileOutput(const std::string& path, int sampleRate);
    ~WavFileOutput() override;
    WavFileOutput(const WavFileOutput&) = delete;
    WavFileOutput& operator=(const WavFileOutput&) = delete;

    void write(std::span<const std::int16_t> frames) override;
    /// Stereo frames written so far.
    std::uint64_t frames() const { return samples_ / 2; }

private:
    void writeHeader();
    std::FILE* file_ = nullptr;
    std::string path_;
    int sampleRate_;
    std::uint64_t samples_ = 0;
};

}  // namespace railhop
