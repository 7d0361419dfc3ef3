// The scene validator on any bytes: it reports problems, it never crashes. Templates the
// input names come from the game's own assets/templates.
#include <cstdint>

#include "fuzz_engine.h"
#include "fuzz_file.h"
#include "platform/core/types.h"
#include "platform/scene_io/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace railhop;
    const ComponentTypes& types = fuzz::engineTypes();
    const std::string& path = fuzz::writeScratchFile(data, size, ".json");
    (void)validateFiles(types, {path}, RAILHOP_ASSETS_DIR "/templates");
    return 0;
}
