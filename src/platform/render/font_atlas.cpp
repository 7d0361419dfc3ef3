/*
 * Bakes a TrueType font into one image of distance fields and answers layout questions about it.
 * load reads the file and hands the bytes to loadFromMemory, which rasterises the covered
 * characters, packs them in rows and builds the lookup tables. Afterwards glyph and kerning read
 * from those tables or the font, and lineWidth combines them with nextCodepoint to measure text. A
 * bake has to succeed before glyph is called, because it throws when there are no glyphs.
 */
#include "platform/render/font_atlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>  // implementation comes from libstb

namespace railhop {
namespace {

constexpr int kAtlasWidth = 1024;
constexpr std::uint32_t kAsciiFirst = 0x20;
constexpr std::uint32_t kAsciiCount = 0x7F - 0x20;
constexpr unsigned char kOnEdge = 128;

std::vector<std::uint32_t> coveredCodepoints() {
    std::vector<std::uint32_t> cps;
    for (std::uint32_t c = 0x20; c <= 0x7E; ++c) cps.push_back(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    cps.push_back(0x2026);
    cps.push_back(0x20AC);
    return cps;
}

}  // namespace

// The lead byte's high bits give the number of continuation bytes, and each of those adds six
// bits: E2 82 AC goes 0x2, 0x82, 0x20AC. The index must be inside the text on entry; it moves by
// at least one byte, so a caller's loop always ends.
std::uint32_t nextCodepoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    std::uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07u;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The sum is the index of the last byte needed, so it has to be below the size.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {  // cut short by the end of the text
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        // Only the lead byte is skipped, so C3 41 gives U+FFFD and then a normal 'A'.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool FontAtlas::load(const std::string& ttfPath, std::string& error) {
    std::ifstream in(ttfPath, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + ttfPath + " (install fonts-dejavu-core)";
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!loadFromMemory(std::move(data), error)) {
        error = ttfPath + ": " + error;
        return false;
    }
    return true;
}

bool FontAtlas::loadFromMemory(std::vector<unsigned char> fontData, std::string& error) {
    // The stbtt_fontinfo points into these bytes rather than copying them, and kerning still reads
    // them after the bake, so the member has to keep them.
    fontData_ = std::move(fontData);
    auto info = std::make_shared<stbtt_fontinfo>();
    // The rasteriser trusts its input, so anything that is not a font file is turned away first.
    const int offset = fontData_.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(fontData_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info.get(), fontData_.data(), offset)) {
        error = "not a TrueType font";
        return false;
    }
    // The shared_ptr<void> remembers how to delete the stbtt_fontinfo, so the header needs no stb
    // type.
    fontInfoOwner_ = info;
    fontInfo_ = info.get();
    scale_ = stbtt_ScaleForPixelHeight(info.get(), kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info.get(), &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale_;
    // The descent is negative in the font's own units, so subtracting it adds the depth below the
    // baseline.
    lineHeight_ = static_cast<float>(ascent - descent + gap) * scale_;

    // Rasterise every glyph's distance field, then pack them in rows.
    struct Baked {
        Glyph glyph;
        unsigned char* bitmap = nullptr;
    };
    std::vector<Baked> baked;
    // 128 / 6 is about 21.3 levels per pixel, so the field falls from the edge value to 0 just as
    // it reaches the end of the padding.
    const float pixelDistScale = static_cast<float>(kOnEdge) / static_cast<float>(kPadding);
    for (std::uint32_t cp : coveredCodepoints()) {
        const int index = stbtt_FindGlyphIndex(info.get(), static_cast<int>(cp));
        // Index 0 means the font lacks the character. The space is kept regardless, so a finished
        // bake holds at least one glyph.
        if (index == 0 && cp != ' ') continue;
        Baked b;
        b.glyph.codepoint = cp;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(info.get(), index, &advance, &lsb);
        b.glyph.advance = static_cast<float>(advance) * scale_;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        b.bitmap = stbtt_GetGlyphSDF(info.get(), scale_, index, kPadding, kOnEdge, pixelDistScale, &w, &h, &xoff, &yoff);
        // A character without an outline, such as the space, has no bitmap; it keeps its advance
        // but takes an empty rectangle.
        b.glyph.width = b.bitmap ? w : 0;
        b.glyph.height = b.bitmap ? h : 0;
        b.glyph.offsetX = static_cast<float>(xoff);
        b.glyph.offsetY = static_cast<float>(yoff);
        baked.push_back(b);
    }
    int penX = 1, penY = 1, rowHeight = 0;
    for (Baked& b : baked) {
        // One blank pixel separates neighbours and rows. With the pen at 1000, a glyph 30 wide
        // would need 1031 pixels, so it starts a new row.
        if (penX + b.glyph.width + 1 > kAtlasWidth) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        b.glyph.x = penX;
        b.glyph.y = penY;
        penX += b.glyph.width + 1;
        rowHeight = std::max(rowHeight, b.glyph.height);
    }
    width_ = kAtlasWidth;
    // The height is the first power of two that holds the last row and its border: 351 pixels
    // needed gives 512.
    height_ = 1;
    while (height_ < penY + rowHeight + 1) height_ *= 2;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    glyphs_.clear();
    for (Baked& b : baked) {
        for (int row = 0; row < b.glyph.height; ++row)
            std::copy_n(b.bitmap + row * b.glyph.width, b.glyph.width,
                        pixels_.begin() + (b.glyph.y + row) * width_ + b.glyph.x);
        if (b.bitmap) stbtt_FreeSDF(b.bitmap, nullptr);
        glyphs_.push_back(b.glyph);
    }
    std::sort(glyphs_.begin(), glyphs_.end(), [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    // This and the ASCII table hold positions in glyphs_, so they are filled only after the sort.
    // Without a '?' the fallback stays at the first glyph, the space.
    fallback_ = 0;
    for (std::size_t i = 0; i < glyphs_.size(); ++i)
        if (glyphs_[i].codepoint == '?') fallback_ = i;
    // Text is mostly ASCII: its glyphs and kerning pairs are read from tables, not searched.
    asciiGlyph_.assign(kAsciiCount, fallback_);
    for (std::size_t i = 0; i < glyphs_.size(); ++i)
        if (glyphs_[i].codepoint >= kAsciiFirst && glyphs_[i].codepoint < kAsciiFirst + kAsciiCount)
            asciiGlyph_[glyphs_[i].codepoint - kAsciiFirst] = i;
    // One row of 95 entries per left character: the pair 'A', 'V' is at 33 * 95 + 54 = 3189.
    asciiKerning_.assign(kAsciiCount * kAsciiCount, 0.0f);
    for (std::uint32_t a = 0; a < kAsciiCount; ++a)
        for (std::uint32_t b = 0; b < kAsciiCount; ++b)
            asciiKerning_[a * kAsciiCount + b] =
                static_cast<float>(stbtt_GetCodepointKernAdvance(info.get(), static_cast<int>(a + kAsciiFirst),
                                                                 static_cast<int>(b + kAsciiFirst))) *
                scale_;
    return true;
}

const Glyph& FontAtlas::glyph(std::uint32_t codepoint) const {
    // The subtraction is unsigned, so a code point below 0x20 wraps to a huge number and one
    // comparison checks both ends of the range.
    if (codepoint - kAsciiFirst < kAsciiCount && !asciiGlyph_.empty()) return glyphs_[asciiGlyph_[codepoint - kAsciiFirst]];
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                               [](const Glyph& g, std::uint32_t cp) { return g.codepoint < cp; });
    if (it != glyphs_.end() && it->codepoint == codepoint) return *it;
    return glyphs_.at(fallback_);
}

float FontAtlas::kerning(std::uint32_t left, std::uint32_t right) const {
    if (!fontInfo_) return 0.0f;
    if (left - kAsciiFirst < kAsciiCount && right - kAsciiFirst < kAsciiCount)
        return asciiKerning_[(left - kAsciiFirst) * kAsciiCount + (right - kAsciiFirst)];
    const auto* info = static_cast<const stbtt_fontinfo*>(fontInfo_);
    return static_cast<float>(stbtt_GetCodepointKernAdvance(info, static_cast<int>(left), static_cast<int>(right))) *
           scale_;
}

float FontAtlas::lineWidth(std::string_view text, float size) const {
    float pen = 0.0f;
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = nextCodepoint(text, i);
        if (prev) pen += kerning(prev, cp);
        pen += glyph(cp).advance;
        prev = cp;
    }
    // The sum is in pixels at the bake size: 480 of them at size 24 give 480 * 24 / 48 = 240.
    return pen * size / kBakeSize;
}

}  // namespace railhop
