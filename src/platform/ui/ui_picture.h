#pragma once
// UI pictures: PNG files under the assets folder, decoded to RGBA. No graphics code, so the
// scene check (`railhop validate`, every load) can read them in headless runs too.
//
// A picture path, as an Image's `sprite` holds it, is relative to the assets folder
// ("images/coin.png"): a path inside it (see textio/asset_path.h) ending in ".png".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/describe.h"

namespace railhop {

/// A decoded picture: straight (not premultiplied) RGBA, 8 bits a channel, row 0 at the top.
struct Picture {
    int width = 0;   ///< pixels
    int height = 0;  ///< pixels
    std::vector<std::uint8_t> rgba;  ///< width * height * 4 bytes
};

/// Pictures larger than this on either side are refused (the atlas they go to holds no more).
inline constexpr int kMaxPictureSide = 2048;
/// The largest picture file read: room for a 2048 x 2048 picture stored without compression.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 32ull * 1024 * 1024;

/// What is wrong with `path` as a picture path (see the top of this file), or empty when nothing.
std::string picturePathProblem(std::string_view path);

/// Decodes PNG bytes. False with `error` saying what is wrong and where: "not a PNG file",
/// "the file ends inside its IDAT chunk (bytes 33 to 75; it has 50)", "its compressed pixels
/// (IDAT, bytes 33 to 75) do not decode: bad huffman code", "too large: ...".
bool decodePng(const std::vector<unsigned char>& bytes, Picture& out, std::string& error);

/// Reads and decodes `assetsDir`/`path`, a regular file of at most kMaxPictureFileBytes (never
/// a FIFO or a device). False with `error` naming the file and the problem: a bad path, a
/// missing or unreadable file, or what decodePng says.
bool loadPicture(const std::string& assetsDir, std::string_view path, Picture& out, std::string& error);

/// The scene-file check of a picture path field: the path's form always; the file itself (once
/// per check, however many fields name it) when the checker knows the assets folder. An empty
/// string is no picture and passes.
void checkPictureField(const Json& value, FieldChecker& checker);

/// The check of a picture file on its own (`railhop validate assets/images`): it decodes.
void checkPictureFile(const AssetFile& file, std::vector<std::string>& errors);

}  // namespace railhop
