// The input-script parser on any bytes, then a replay of what it accepted into the input
// model: a broken script is refused with InputScriptError, never anything worse.
#include <cstdint>
#include <string_view>

#include "platform/input/input.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace railhop;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        InputScript script = InputScript::parse(text, "fuzz.jsonl");
        Input input;
        // Replay up to a few seconds past the end, a frame at a time (bounded for huge times).
        const double end = script.endTime();
        const int frames = end < 10.0 ? static_cast<int>(end * 60.0) + 2 : 600;
        for (int i = 0; i <= frames; ++i) script.poll(input, i / 60.0);
    } catch (const InputScriptError&) {
    }
    return 0;
}
