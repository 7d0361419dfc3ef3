#pragma once
// A font rasterised once into a signed-distance atlas: one 8-bit channel where 0.5 is the
// glyph's edge. Drawn with a smooth step around 0.5, the text stays sharp at any size, so one
// atlas serves every label and every window size. No graphics code here: the renderer uploads
// `pixels` once.
//
// Covered characters: printable ASCII and Latin-1 (U+0020..U+007E, U+00A0..U+00FF), plus a
// few symbols (U+2026 ellipsis, U+20AC euro, U+00D7 is in Latin-1). Anything else draws as '?'.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace railhop {

struct Glyph {
    std::uint32_t codepoint = 0;
    // Atlas rectangle, in atlas pixels.
    int x = 0, y = 0, width = 0, height = 0;
    // Placement relative to the pen on the baseline, in atlas pixels at bakeSize (y down).
    float offsetX = 0, offsetY = 0;
    float advance = 0;  ///< pen advance, atlas pixels at bakeSize
};

class FontAtlas {
public:
    /// Pixel height of the font inside the atlas; text of size S is drawn at S / bakeSize.
    static constexpr float kBakeSize = 48.0f;
    /// Distance field reach beyond the glyph edge, atlas pixels.
    static constexpr int kPadding = 6;

    /// Reads a TrueType file and bakes the atlas. False (with `error` set) when the file is missing
    /// or not a font.
    bool load(const std::string& ttfPath, std::string& error);
    /// Bakes from font bytes already in memory.
    bool loadFromMemory(std::vector<unsigned char> fontData, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    /// width() x height() bytes, row 0 at the top.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    /// The glyph of `codepoint`, or the '?' glyph.
    const Glyph& glyph(std::uint32_t codepoint) const;
    /// Distance from one baseline to the next, atlas pixels at bakeSize.
    float lineHeight() const { return lineHeight_; }
    /// Height of the ascender above the baseline, atlas pixels at bakeSize.
    float ascent() const { return ascent_; }
    /// Extra advance between two characters (kerning), atlas pixels at bakeSize.
    float kerning(std::uint32_t left, std::uint32_t right) const;
    /// Width of one line of `text` (no newlines) drawn at pixel size `size`.
    float lineWidth(std::string_view text, float size) const;
    bool loaded() const { return !glyphs_.empty(); }

private:
    std::vector<unsigned char> fontData_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Glyph> glyphs_;        // sorted by codepoint
    std::vector<float> asciiKerning_;  // pairs of printable ASCII, looked up every frame
    std::vector<std::size_t> asciiGlyph_;  // index into glyphs_ of each printable ASCII character
    const void* fontInfo_ = nullptr;   // owned stbtt_fontinfo
    std::shared_ptr<void> fontInfoOwner_;
    float scale_ = 1.0f;
    float lineHeight_ = 0, ascent_ = 0;
    int width_ = 0, height_ = 0;
    std::size_t fallback_ = 0;
};

/// Decodes the next UTF-8 code point of `text` at `i` and moves `i` past it. A broken
/// sequence gives U+FFFD and skips one byte.
std::uint32_t nextCodepoint(std::string_view text, std::size_t& i);

}  // namespace railhop
