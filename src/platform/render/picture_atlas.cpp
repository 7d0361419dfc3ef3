/*
 * Packs each new picture's padded box into a fixed-width sheet, grows the pixel buffer to reach
 * it, then writes the pixels. The name is looked up first, so a repeat ignores the new size and
 * pixels. Names, places and the version change only after packing succeeds, so a refused picture
 * leaves them as they were.
 */
#include "platform/render/picture_atlas.h"

#include <algorithm>

#include <stb_rect_pack.h>  // implementation comes from libstb


namespace railhop {

struct PictureAtlas::Packer {
    stbrp_context context{};
    std::vector<stbrp_node> nodes;
    // The context keeps pointers into `nodes`, so that vector must not be resized; one node per
    // pixel of width lets stb pack without rounding widths up.
    Packer() : nodes(kWidth) { stbrp_init_target(&context, kWidth, kMaxHeight, nodes.data(), kWidth); }
};

PictureAtlas::PictureAtlas() : packer_(std::make_unique<Packer>()) {}
PictureAtlas::~PictureAtlas() = default;

const AtlasPicture* PictureAtlas::find(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return places_[i].get();
    return nullptr;
}

const AtlasPicture* PictureAtlas::add(std::string_view name, int width, int height, const std::uint8_t* rgba,
                                      std::string& error) {
    if (const AtlasPicture* known = find(name)) return known;
    stbrp_rect rect{};
    rect.w = width + 2 * kPadding;
    rect.h = height + 2 * kPadding;
    if (width <= 0 || height <= 0 || rect.w > kWidth || rect.h > kMaxHeight ||
        !stbrp_pack_rects(&packer_->context, &rect, 1) || !rect.was_packed) {
        error = "the picture atlas (" + std::to_string(kWidth) + " x " + std::to_string(kMaxHeight) +
                " pixels) has no room for " + std::string(name) + " (" + std::to_string(width) + " x " +
                std::to_string(height) + ")";
        return nullptr;
    }
    const int bottom = rect.y + rect.h;
    if (bottom > height_) {
        // Doubling from 64, a box ending at row 150 gives 64, 128, 256.
        int grown = std::max(height_, 64);
        while (grown < bottom) grown *= 2;
        // The width is fixed, so added rows leave earlier pixels at their offsets.
        pixels_.resize(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(grown) * 4, 0);
        height_ = grown;
    }
    // Each atlas pixel of the padded box takes the nearest picture pixel, premultiplied.
    for (int y = 0; y < rect.h; ++y) {
        const int sy = std::clamp(y - kPadding, 0, height - 1);
        std::uint8_t* row = pixels_.data() + (static_cast<std::size_t>(rect.y + y) * kWidth + rect.x) * 4;
        for (int x = 0; x < rect.w; ++x) {
            const int sx = std::clamp(x - kPadding, 0, width - 1);
            const std::uint8_t* p =
                rgba + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx)) * 4;
            const unsigned a = p[3];
            // Adding 127 rounds to nearest: 100 at alpha 130 gives 13127 / 255 = 51, not 50.
            for (int c = 0; c < 3; ++c) row[x * 4 + c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
            row[x * 4 + 3] = p[3];
        }
    }
    names_.emplace_back(name);
    // Held by pointer, so places already handed out survive the vector's growth.
    places_.push_back(std::make_unique<AtlasPicture>(
        AtlasPicture{rect.x + kPadding, rect.y + kPadding, width, height}));
    ++version_;
    return places_.back().get();
}

}  // namespace railhop
