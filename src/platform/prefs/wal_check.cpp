#include "platform/prefs/wal_check.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace railhop {

namespace {

// The log's layout: a 32-byte header, then frames of a 24-byte header and one page.
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;
constexpr std::uint32_t kMagic = 0x377f0682;  // low bit: checksums over big-endian words
constexpr std::uint32_t kVersion = 3007000;

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]);
}

// The log's running checksum: two sums over pairs of 32-bit words, carried from the
// header through every frame in order.
struct Checksum {
    bool bigEndianWords = false;
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;

    void add(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            const std::uint32_t a = bigEndianWords ? bigEndian32(data + i) : littleEndian32(data + i);
            const std::uint32_t b = bigEndianWords ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
            s1 += a + s2;
            s2 += b + s1;
        }
    }
    bool matches(const unsigned char* stored) const {
        return bigEndian32(stored) == s1 && bigEndian32(stored + 4) == s2;
    }
};

bool validPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

}  // namespace

std::string findWalDamage(const std::string& walPath) {
    std::ifstream in(walPath, std::ios::binary);
    if (!in) return {};  // no log, or one SQLite cannot read either (reported when opening)
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    if (size == 0) return {};
    if (size < kHeaderSize) return "shorter than a log header (" + std::to_string(size) + " bytes)";

    const std::uint32_t magic = bigEndian32(bytes);
    if ((magic & ~1u) != kMagic) return "not a write-ahead log (wrong magic number)";
    if (bigEndian32(bytes + 4) != kVersion) return "unknown log format version";
    const std::uint32_t pageSize = bigEndian32(bytes + 8);
    if (!validPageSize(pageSize)) return "impossible page size " + std::to_string(pageSize);
    Checksum sum;
    sum.bigEndianWords = (magic & 1u) != 0;
    sum.add(bytes, 24);
    if (!sum.matches(bytes + 24)) return "the log header's checksum does not match";

    const unsigned char* salt = bytes + 16;
    const std::size_t frameSize = kFrameHeaderSize + pageSize;
    const std::size_t frames = (size - kHeaderSize) / frameSize;
    std::size_t frame = 0;
    for (; frame < frames; ++frame) {
        const unsigned char* header = bytes + kHeaderSize + frame * frameSize;
        if (std::memcmp(header + 8, salt, 8) != 0 || bigEndian32(header) == 0) break;
        sum.add(header, 8);
        sum.add(header + kFrameHeaderSize, pageSize);
        if (!sum.matches(header + 16)) break;
    }
    // Where the frames stop checking out is the end of the log for SQLite. Anything of the
    // current pass beyond that point was written after it, and would be lost.
    for (std::size_t later = frame + 1; later < frames; ++later) {
        const unsigned char* header = bytes + kHeaderSize + later * frameSize;
        if (std::memcmp(header + 8, salt, 8) == 0)
            return "frame " + std::to_string(frame + 1) + " of " + std::to_string(frames) +
                   " does not check out and later frames would be dropped";
    }
    return {};
}

}  // namespace railhop
