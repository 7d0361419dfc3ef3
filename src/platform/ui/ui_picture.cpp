#include "platform/ui/ui_picture.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include <stb_image.h>  // implementation comes from libstb

#include "platform/textio/asset_path.h"
#include "platform/textio/text_file.h"

namespace railhop {
namespace {

constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::string picturePathProblem(std::string_view path) {
    if (path.empty()) return "no picture path";
    if (std::string problem = assetPathProblem(path); !problem.empty()) return inQuotes(path) + " " + problem;
    if (!endsWith(path, ".png")) return inQuotes(path) + " is not a .png file";
    return {};
}

bool decodePng(const std::vector<unsigned char>& bytes, Picture& out, std::string& error) {
    if (bytes.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        error = "not a PNG file";
        return false;
    }
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1u << 30));
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels)) {
        error = std::string("broken PNG: ") + stbi_failure_reason();
        return false;
    }
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        error = "too large: " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
                std::to_string(kMaxPictureSide) + " on a side)";
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("broken PNG: ") + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

bool loadPicture(const std::string& assetsDir, std::string_view path, Picture& out, std::string& error) {
    if (std::string problem = picturePathProblem(path); !problem.empty()) {
        error = std::move(problem);
        return false;
    }
    const std::string file = joinAssetPath(assetsDir, path);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no picture " + file;
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!decodePng(bytes, out, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

void checkPictureField(const Json& value, FieldChecker& checker) {
    if (!value.is_string()) return;  // the string check has said so
    const std::string& path = value.get_ref<const std::string&>();
    if (path.empty()) return;
    if (std::string problem = picturePathProblem(path); !problem.empty()) {
        checker.error(problem);
        return;
    }
    // Decoded whole, so a cut or damaged file is found now rather than when it is first drawn.
    const std::string problem =
        checker.checkAssetFile("picture", path, [](const std::string& assetsDir, const std::string& relativePath) {
            Picture picture;
            std::string error;
            loadPicture(assetsDir, relativePath, picture, error);
            return error;
        });
    if (!problem.empty()) checker.error(problem);
}

void checkPictureFile(const AssetFile& file, std::vector<std::string>& errors) {
    std::string bytes, why;
    if (!readTextFile(file.path, bytes, why)) {
        errors.push_back(file.path + ": cannot read the file: " + why);
        return;
    }
    Picture picture;
    std::string error;
    if (!decodePng(std::vector<unsigned char>(bytes.begin(), bytes.end()), picture, error))
        errors.push_back(file.path + ": " + error);
}

}  // namespace railhop
