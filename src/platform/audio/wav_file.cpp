/*
 * Streams 16-bit stereo samples to a WAV file behind a 44-byte header that is written twice. The
 * constructor writes it with zero data to reserve its place, write appends samples and counts
 * them, and the destructor returns to the start and writes it again with the final sizes.
 */
#include "platform/audio/wav_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace railhop {
namespace {

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* at, std::uint32_t v) {
    put16(at, v & 0xffffu);
    put16(at + 2, v >> 16);
}

}  // namespace

WavFileOutput::WavFileOutput(const std::string& path, int sampleRate) : path_(path), sampleRate_(sampleRate) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot write the sound file " + path + ": " + std::strerror(errno));
    writeHeader();
}

WavFileOutput::~WavFileOutput() {
    if (!file_) return;
    std::fflush(file_);
    // The second header has the same length as the first, so it leaves the samples after it
    // untouched.
    std::fseek(file_, 0, SEEK_SET);
    writeHeader();
    std::fclose(file_);
}

void WavFileOutput::writeHeader() {
    // The data chunk's size caps at what 32 bits hold (about 6.7 hours at 44.1 kHz).
    const std::uint64_t bytes = samples_ * 2 <= 0xffffffffull - 36 ? samples_ * 2 : 0xffffffffull - 36;
    std::array<std::uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // Counts what follows the first 8 bytes: 1000 frames are 4000 data bytes and give 4036. The
    // cap above leaves room for the 36, so the sum cannot wrap.
    put32(h.data() + 4, static_cast<std::uint32_t>(36 + bytes));
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);                                        // fmt chunk size
    put16(h.data() + 20, 1);                                         // PCM
    put16(h.data() + 22, 2);                                         // channels
    put32(h.data() + 24, static_cast<std::uint32_t>(sampleRate_));
    put32(h.data() + 28, static_cast<std::uint32_t>(sampleRate_) * 4);  // bytes per second
    put16(h.data() + 32, 4);                                         // bytes per frame
    put16(h.data() + 34, 16);                                        // bits per sample
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, static_cast<std::uint32_t>(bytes));
    std::fwrite(h.data(), 1, h.size(), file_);
}

void WavFileOutput::write(std::span<const std::int16_t> frames) {
    // Little-endian on every machine we build for (x86-64, wasm).
    std::fwrite(frames.data(), sizeof(std::int16_t), frames.size(), file_);
    samples_ += frames.size();
}

}  // namespace railhop
