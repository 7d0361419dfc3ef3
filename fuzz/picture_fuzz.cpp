// The picture check on any bytes: a file that is not a whole PNG within the size limits is
// refused with a message; one that decodes has the pixels its size says.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_file.h"
#include "platform/ui/ui_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace railhop;
    const std::filesystem::path path = fuzz::writeScratchFile(data, size, ".png");
    Picture picture;
    std::string error;
    if (!loadPicture(path.parent_path().string(), path.filename().string(), picture, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const auto pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxPictureSide || picture.height > kMaxPictureSide ||
        picture.rgba.size() != pixels * 4)
        __builtin_trap();
    return 0;
}
