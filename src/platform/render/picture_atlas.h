#pragma once
// Every UI picture packed into one RGBA texture, like the font atlas, so that a HUD of icons,
// panels and text is still a few draw calls. No graphics code: the renderer uploads `pixels`
// whenever `version` changes.
//
// Pictures are added once each, by name, and stay for the life of the atlas. Each is padded by
// copies of its edge pixels, so filtering at its rim never reads a neighbour. Pixels are
// premultiplied by their alpha, so filtering between a coloured and a clear pixel does not
// darken the rim.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace railhop {

/// Where one picture lies in the atlas, in atlas pixels from the top-left corner.
struct AtlasPicture {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

class PictureAtlas {
public:
    static constexpr int kWidth = 2048;      ///< pixels; fixed
    static constexpr int kMaxHeight = 2048;  ///< the height grows in powers of two up to this
    static constexpr int kPadding = 2;       ///< edge copies round each picture, pixels

    PictureAtlas();
    ~PictureAtlas();
    PictureAtlas(const PictureAtlas&) = delete;
    PictureAtlas& operator=(const PictureAtlas&) = delete;

    /// The picture added under `name`, or null. The pointer stays valid while the atlas lives.
    const AtlasPicture* find(std::string_view name) const;
    /// Packs a picture of `width` x `height` straight RGBA pixels (row 0 at the top) under `name`
    /// (a name already present returns its place unchanged). Null, with `error`, when the atlas
    /// has no room left for it.
    const AtlasPicture* add(std::string_view name, int width, int height, const std::uint8_t* rgba,
                            std::string& error);

    int width() const { return kWidth; }
    /// Pixels in use from the top, a power of two (0 while empty).
    int height() const { return height_; }
    /// width() x height() premultiplied RGBA, row 0 at the top.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Changes whenever the pixels do.
    std::uint64_t version() const { return version_; }
    std::size_t size() const { return names_.size(); }

private:
    struct Packer;
    std::unique_ptr<Packer> packer_;
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<AtlasPicture>> places_;  // by index of names_
    std::vector<std::uint8_t> pixels_;
    int height_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace railhop
