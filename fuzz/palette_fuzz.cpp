// The palette on any bytes: problems are messages naming the file, never a crash; every
// name asked of it gets an answer.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_file.h"
#include "platform/scene_io/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace railhop;
    const std::string& path = fuzz::writeScratchFile(data, size, ".json");
    scene_io::Palette palette;
    std::vector<std::string> errors;
    palette.read(path, errors);
    for (const std::string& e : errors)
        if (e.find(path) == std::string::npos) __builtin_trap();  // a message that does not say where
    for (const char* name : {"brick", "lamp", "", "a/b"}) {
        if (!palette.find(name) && palette.problem(name).empty()) __builtin_trap();
    }
    return 0;
}
