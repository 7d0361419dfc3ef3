#include "app/web_audio.h"

#include <emscripten.h>

#include <cstdint>

#include "platform/audio/audio.h"
#include "platform/audio/audio_output.h"

// The page's side (audio.js), reached from here only.
EM_JS(int, pageAudioOpen, (int sampleRate, int blockFrames), {
    return railhopPage.audioOpen(sampleRate, blockFrames) ? 1 : 0;
});
EM_JS(void, pageAudioBlock, (const std::int16_t* samples, int count), {
    railhopPage.audioBlock(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, pageAudioSuspended, (int suspended), { railhopPage.audioSuspended(suspended !== 0); });

namespace railhop {
namespace {

class WebAudioOutput : public AudioOutput {
public:
    // The page copies the block at once: the mixer reuses its memory for the next one.
    void write(std::span<const std::int16_t> frames) override {
        pageAudioBlock(frames.data(), static_cast<int>(frames.size()));
    }
    void setSuspended(bool suspended) override { pageAudioSuspended(suspended ? 1 : 0); }
};

}  // namespace

std::shared_ptr<AudioOutput> attachWebAudio(Audio& audio) {
    if (!pageAudioOpen(Audio::kSampleRate, Audio::kBlockFrames)) return nullptr;
    auto device = std::make_shared<WebAudioOutput>();
    audio.addOutput(device);
    return device;
}

}  // namespace railhop
