/*
 * Turns PNG bytes into RGBA pixels and, when that fails, says where the file is broken. Decoding
 * first walks the chunk list to find a cut-off file, then has stb_image read the header, and
 * decodes the pixels once the size is accepted. Loading by path and both checks go through the
 * same decoder, so a file is judged by the same rules in each. Failures come back as message text,
 * to which the callers add the file name.
 */
#include "platform/ui/ui_picture.h"

#include <algorithm>
#include <array>

#include <stb_image.h>  // implementation comes from libstb

#include "platform/core/types.h"
#include "platform/textio/asset_path.h"
#include "platform/textio/text_file.h"

namespace railhop {
namespace {

constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool endsWith(std::string_view text, std::string_view tail) {
    // The size test must come first: with a shorter text the subtraction would wrap and substr
    // would throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::uint32_t bigEndian32(const unsigned char* p) {
    // Widened before shifting, since a first byte of 0x80 or more would not fit a signed int after
    // a shift by 24.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The PNG's chunks as far as they go: where the file is cut short, and the bytes its
// compressed pixels (IDAT) span, so that a decoder's complaint can say where it is.
struct ChunkWalk {
    std::string problem;
    std::size_t pixelsFrom = 0, pixelsTo = 0;  // first IDAT's start, last IDAT's end
};

// Steps from chunk to chunk by the stored lengths. Each chunk is 4 bytes of length, 4 of type, the
// data and 4 of checksum, hence 12 bytes besides the data; the checksum is not compared. The
// caller must have matched the signature already, because the walk starts right after it.
ChunkWalk walkChunks(const std::vector<unsigned char>& bytes) {
    ChunkWalk walk;
    std::size_t at = kPngSignature.size();
    while (true) {
        // The position never passes the end of the bytes, so this unsigned subtraction cannot
        // wrap.
        if (bytes.size() - at < 12) {
            walk.problem = "the file ends at byte " + std::to_string(bytes.size()) + " without its IEND chunk (cut short)";
            return walk;
        }
        const std::uint32_t length = bigEndian32(&bytes[at]);
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (at == kPngSignature.size() && type != "IHDR") {
            walk.problem = "its first chunk is " + inQuotes(type) + ", not IHDR";
            return walk;
        }
        // Compared with what is left, not added to the position, so a huge length cannot overflow.
        // An IDAT at 33 with length 30 in a 50-byte file leaves 50 - 33 - 12 = 5, so the message
        // reads bytes 33 to 75.
        if (length > bytes.size() - at - 12) {
            walk.problem = "the file ends inside its " + type + " chunk (bytes " + std::to_string(at) + " to " +
                           std::to_string(at + 12 + std::uintmax_t{length}) + "; it has " + std::to_string(bytes.size()) + ")";
            return walk;
        }
        const std::size_t end = at + 12 + length;
        if (type == "IDAT") {
            // A chunk's end is never 0, so 0 here means no IDAT has been met yet.
            if (walk.pixelsTo == 0) walk.pixelsFrom = at;
            walk.pixelsTo = end;
        }
        // Whatever follows IEND is ignored.
        if (type == "IEND") return walk;
        at = end;
    }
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
    const ChunkWalk walk = walkChunks(bytes);
    if (!walk.problem.empty()) {
        error = "broken PNG: " + walk.problem;
        return false;
    }
    // stb_image takes the length as an int; the cap keeps the cast in range.
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1u << 30));
    int w = 0, h = 0, channels = 0;
    // Reading the header alone lets an oversized picture be refused before memory for its pixels
    // is allocated.
    if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels)) {
        error = std::string("broken PNG: its header (IHDR) does not read: ") + stbi_failure_reason();
        return false;
    }
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        error = "too large: " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
                std::to_string(kMaxPictureSide) + " on a side)";
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds; channels still receives the file's own
    // count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, 4);
    if (!pixels) {
        error = "broken PNG: ";
        if (walk.pixelsTo == 0)
            error += "it has no pixels (no IDAT chunk)";
        else
            error += "its compressed pixels (IDAT, bytes " + std::to_string(walk.pixelsFrom) + " to " +
                     std::to_string(walk.pixelsTo) + ") do not decode: " + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    // Multiplied as size_t and copied out, since stb_image's buffer must be freed by its own call.
    // Until here a failure leaves the output untouched.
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
    std::string text, why;
    if (!readTextFile(file, text, why, kMaxPictureFileBytes)) {
        error = "picture " + file + ": " + why;
        return false;
    }
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    if (!decodePng(bytes, out, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

void checkPictureField(const Json& value, FieldChecker& checker) {
    if (!value.is_string()) return;  // the string check has said so
    const std::string& path = value.get_ref<const std::string&>();
    // Must come before the path check, which reports an empty path as a problem.
    if (path.empty()) return;
    if (std::string problem = picturePathProblem(path); !problem.empty()) {
        checker.error(problem);
        return;
    }
    // Decoded whole, so a cut or damaged file is found now rather than when it is first drawn.
    const std::string problem =
        checker.checkAssetFile("picture", path, [](const std::string& assetsDir, const std::string& relativePath) {
            // The picture is decoded only to be thrown away. The error stays empty on success, so
            // returning it tells the checker the outcome.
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
