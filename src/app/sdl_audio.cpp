#include "app/sdl_audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/sample_ring.h"

namespace railhop {
namespace {

/// Frames SDL asks for per callback: 11.6 ms at 44.1 kHz.
constexpr int kDeviceFrames = 512;
/// The queue plays once it holds a frame's blocks at 30 fps, so bursts of blocks play without gaps.
constexpr std::size_t kPrimeFrames = 4 * Audio::kBlockFrames;
/// Beyond this the game is running ahead of the device: newer blocks are dropped.
constexpr std::size_t kQueueFrames = 16 * Audio::kBlockFrames;

class SdlAudioDevice : public AudioOutput {
public:
    SdlAudioDevice() : ring_(kQueueFrames, kPrimeFrames) {}
    ~SdlAudioDevice() override {
        if (device_) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    /// Empty on success, else why there is no sound.
    std::string open() {
        SDL_AudioSpec want{};
        want.freq = Audio::kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = &SdlAudioDevice::drain;
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the hardware wants, so our blocks fit as they are.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
        if (!device_) return SDL_GetError();
        SDL_PauseAudioDevice(device_, 0);
        return {};
    }
    int bufferFrames() const { return have_.samples; }

    void write(std::span<const std::int16_t> frames) override { ring_.push(frames); }
    void setSuspended(bool suspended) override {
        SDL_PauseAudioDevice(device_, suspended ? 1 : 0);
        // Blocks mixed while the device slept are stale; it starts again from what comes next.
        if (suspended) ring_.clear();
    }

private:
    static void SDLCALL drain(void* self, Uint8* stream, int bytes) {
        auto* device = static_cast<SdlAudioDevice*>(self);
        device->ring_.pop(std::span(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2));
    }

    SampleRing ring_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
};

/// SDL's own drivers (and ALSA's library under them) print lines of their own when they probe
/// for hardware that is not there; skip the probe when no device or sound server can exist.
bool noSoundPossible() {
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return false;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && (std::filesystem::exists(std::string(runtime) + "/pulse", ec) ||
                    std::filesystem::exists(std::string(runtime) + "/pipewire-0", ec)))
        return false;
    return true;
}

}  // namespace

std::shared_ptr<AudioOutput> attachSdlAudio(Audio& audio, std::ostream& err) {
    if (noSoundPossible()) {
        err << "audio: no sound device on this machine (no /dev/snd, no sound server); playing silent\n";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        err << "audio: no sound (" << SDL_GetError() << "); playing silent\n";
        return nullptr;
    }
    auto device = std::make_shared<SdlAudioDevice>();
    const std::string problem = device->open();
    if (!problem.empty()) {
        err << "audio: no sound device (" << problem << "); playing silent\n";
        return nullptr;
    }
    const auto ms = [](int frames) { return 1000.0 * frames / Audio::kSampleRate; };
    char line[160];
    std::snprintf(line, sizeof line,
                  "audio: %d Hz, device buffer %d frames (%.1f ms) + mixer block %d frames (%.1f ms) = %.1f ms\n",
                  Audio::kSampleRate, device->bufferFrames(), ms(device->bufferFrames()), Audio::kBlockFrames,
                  ms(Audio::kBlockFrames), ms(device->bufferFrames() + Audio::kBlockFrames));
    err << line;
    audio.addOutput(device);
    return device;
}

}  // namespace railhop
