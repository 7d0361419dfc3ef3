#pragma once
// The desktop's sound device over SDL: it drains the audio service's mixed blocks through a
// small queue. A machine without a device (a container, a server under xvfb) plays silent.
#include <memory>
#include <ostream>

namespace railhop {

class Audio;
class AudioOutput;

/// Opens the default sound device and attaches it to `audio`, writing one line on `err`: the
/// device's latency (its buffer plus the mixer's block), or why the run is silent. Returns the
/// device (it plays until the last reference goes), or null when there is none.
std::shared_ptr<AudioOutput> attachSdlAudio(Audio& audio, std::ostream& err);

}  // namespace railhop
