// The glTF model reader on any bytes, JSON or binary: it refuses what is wrong with a
// message, it never crashes. The scratch file's folder stands for the assets folder.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_file.h"
#include "platform/render/model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace railhop;
    const std::filesystem::path path = fuzz::writeScratchFile(data, size, ".gltf");
    MeshData mesh;
    std::string error;
    if (!loadModelFile(path.parent_path().string(), path.filename().string(), mesh, error) && error.empty()) __builtin_trap();
    return 0;
}
