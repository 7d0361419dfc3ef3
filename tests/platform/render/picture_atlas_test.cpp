// Pictures packed into one atlas: each in its own padded place, premultiplied, found by name.
#include "platform/render/picture_atlas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace railhop {
namespace {

/// A picture whose every pixel tells where it is: red = x, green = y (both modulo 256), blue =
/// `tag`, alpha 128.
std::vector<std::uint8_t> marked(int w, int h, std::uint8_t tag) {
    // Half alpha makes premultiplied colours differ from the stored ones; at alpha 255 a missing
    // multiplication would go unseen.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), tag, 128});
    return rgba;
}

const std::uint8_t* atlasPixel(const PictureAtlas& atlas, int x, int y) {
    // Rows follow each other from y = 0, four bytes to a pixel. The pointer leads into the atlas's
    // own storage, so read it before adding another picture.
    return atlas.pixels().data() + (static_cast<std::size_t>(y) * atlas.width() + static_cast<std::size_t>(x)) * 4;
}

// Both rectangles are widened by the padding on every side, so neighbours need twice the padding
// between them. With a pad of 2, a picture from x 2 to 5 reaches 7, and its neighbour may start at
// 9 but not at 8. Touching is no overlap.
bool overlap(const AtlasPicture& a, const AtlasPicture& b, int pad) {
    return a.x - pad < b.x + b.width + pad && b.x - pad < a.x + a.width + pad && a.y - pad < b.y + b.height + pad &&
           b.y - pad < a.y + a.height + pad;
}

TEST(PictureAtlas, PlacesEachPictureApartWithItsPixelsPremultiplied) {
    PictureAtlas atlas;
    struct Added {
        std::string name;
        int w, h;
        // Kept while more pictures are added, so the test also relies on earlier places staying
        // valid as the atlas fills.
        const AtlasPicture* place;
    };
    std::vector<Added> added;
    std::string error;
    // Wide, tall, tiny and equal heights are mixed and unsorted, so the packing can't count on a
    // helpful order.
    const int sizes[][2] = {{128, 128}, {200, 40}, {3, 5}, {256, 256}, {128, 56}, {1, 1}, {600, 90}};
    for (int i = 0; i < 7; ++i) {
        const auto [w, h] = sizes[i];
        const std::vector<std::uint8_t> rgba = marked(w, h, static_cast<std::uint8_t>(i * 30));
        const std::string name = "images/p" + std::to_string(i) + ".png";
        const AtlasPicture* place = atlas.add(name, w, h, rgba.data(), error);
        ASSERT_NE(place, nullptr) << error;
        added.push_back({name, w, h, place});
    }
    ASSERT_EQ(atlas.size(), added.size());
    EXPECT_EQ(atlas.pixels().size(), static_cast<std::size_t>(atlas.width()) * atlas.height() * 4);
    // A power of two has a single bit set, so taking 1 away leaves no bit in common: 512 & 511 is
    // 0, but 768 & 767 is 512.
    EXPECT_EQ(atlas.height() & (atlas.height() - 1), 0) << "a power of two";
    for (std::size_t i = 0; i < added.size(); ++i) {
        const Added& a = added[i];
        const AtlasPicture& p = *a.place;
        EXPECT_EQ(atlas.find(a.name), a.place);
        EXPECT_EQ(p.width, a.w);
        EXPECT_EQ(p.height, a.h);
        EXPECT_GE(p.x, PictureAtlas::kPadding);
        EXPECT_GE(p.y, PictureAtlas::kPadding);
        EXPECT_LE(p.x + p.width + PictureAtlas::kPadding, atlas.width());
        EXPECT_LE(p.y + p.height + PictureAtlas::kPadding, atlas.height());
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(overlap(p, *added[j].place, PictureAtlas::kPadding)) << a.name << " and " << added[j].name;
        // Inside: the picture's own pixels, premultiplied by alpha 128.
        const std::uint8_t* last = atlasPixel(atlas, p.x + p.width - 1, p.y + p.height - 1);
        // The 127 rounds the division to the nearest value. In the 600 wide picture the last red
        // is 599 modulo 256 = 87, and (87 * 128 + 127) / 255 gives 44.
        EXPECT_EQ(last[0], (static_cast<std::uint8_t>(a.w - 1) * 128u + 127) / 255);
        EXPECT_EQ(last[1], (static_cast<std::uint8_t>(a.h - 1) * 128u + 127) / 255);
        EXPECT_EQ(last[3], 128);
        // The padding repeats the edge: the pixel left of and above the first one is the first one.
        const std::uint8_t* first = atlasPixel(atlas, p.x, p.y);
        // The far corner of the padding is reached only if the edge is repeated diagonally too,
        // not just sideways and upwards.
        const std::uint8_t* outside = atlasPixel(atlas, p.x - PictureAtlas::kPadding, p.y - PictureAtlas::kPadding);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(outside[c], first[c]) << a.name;
    }
}

TEST(PictureAtlas, ANameAddedAgainKeepsItsPlaceAndTheVersion) {
    PictureAtlas atlas;
    std::string error;
    const std::vector<std::uint8_t> rgba = marked(8, 8, 1);
    EXPECT_EQ(atlas.version(), 0u);
    const AtlasPicture* first = atlas.add("images/a.png", 8, 8, rgba.data(), error);
    const std::uint64_t version = atlas.version();
    EXPECT_GT(version, 0u);
    // The same place comes back and the version stands still, so whoever watches the version sees
    // no change.
    EXPECT_EQ(atlas.add("images/a.png", 8, 8, rgba.data(), error), first);
    EXPECT_EQ(atlas.version(), version);
    EXPECT_EQ(atlas.find("images/b.png"), nullptr);
}

TEST(PictureAtlas, AFullAtlasSaysWhichPictureDidNotFit) {
    PictureAtlas atlas;
    std::string error;
    // One buffer serves all three calls: the 400 x 400 picture needs only its first 640000 bytes.
    const std::vector<std::uint8_t> big(static_cast<std::size_t>(1500) * 1500 * 4, 255);
    ASSERT_NE(atlas.add("images/big.png", 1500, 1500, big.data(), error), nullptr) << error;
    // Read after the first picture went in, so that the refused one can be shown to leave it
    // alone.
    const std::uint64_t version = atlas.version();
    EXPECT_EQ(atlas.add("images/also-big.png", 1500, 1500, big.data(), error), nullptr);
    EXPECT_NE(error.find("images/also-big.png"), std::string::npos) << error;
    EXPECT_EQ(atlas.version(), version) << "nothing changed";
    EXPECT_NE(atlas.add("images/small.png", 400, 400, big.data(), error), nullptr) << "what fits still goes in";
}

}  // namespace
}  // namespace railhop
