/*
 * Checks the geometry that the UI batch builds on the CPU, with no GL context needed. Each test
 * adds shapes, pictures or text to a UiBatch, then measures the resulting vertices and indices by
 * their bounds, their area and the atlas pixel at each corner. Sliced pictures are compared with a
 * small model of the expected mapping, which the fill tests use again. The text tests share one
 * font atlas, loaded once before the first of them and freed after the last. Canvas y grows
 * upwards while atlas v grows downwards, so expected v values fall as y rises.
 */
#include "platform/render/ui_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/render/font_atlas.h"

namespace railhop {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Bounds {
    // Starts inside out, so the first vertex sets both corners. With no vertices, min stays above
    // max.
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};

// A later first vertex limits the measure to what was added after that point.
Bounds boundsOf(const UiBatch& batch, std::size_t firstVertex = 0) {
    Bounds b;
    for (std::size_t i = firstVertex; i < batch.vertices().size(); ++i) {
        b.min = glm::min(b.min, batch.vertices()[i].position);
        b.max = glm::max(b.max, batch.vertices()[i].position);
    }
    return b;
}

/// Area covered by the batch's triangles (they never overlap in one shape).
float areaOf(const UiBatch& batch) {
    float area = 0;
    const auto& v = batch.vertices();
    const auto& idx = batch.indices();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vec2 a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
        // Half the cross product of two sides. Taking its absolute value makes the winding
        // irrelevant, but an overlap would be counted twice.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// Its right edge is at 500 and its top at 250. The offset and the unequal sides expose a mix-up of
// axes or a missing origin.
const PixelRect kRect{100, 200, 400, 50};
const Color kWhite{1, 1, 1, 1};

struct LinearCase {
    FillEdge edge;
    float fill;
    PixelRect expected;
};

class LinearFillTest : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LinearFillTest, CoversThePartNextToItsEdge) {
    const LinearCase& c = GetParam();
    UiBatch batch;
    batch.addLinearFill(kRect, kWhite, c.fill, c.edge);
    // For an empty expected part the batch must hold no triangles at all, not ones of zero size.
    if (c.expected.width <= 0 || c.expected.height <= 0) {
        EXPECT_TRUE(batch.indices().empty());
        return;
    }
    const Bounds b = boundsOf(batch);
    EXPECT_FLOAT_EQ(b.min.x, c.expected.x);
    EXPECT_FLOAT_EQ(b.min.y, c.expected.y);
    EXPECT_FLOAT_EQ(b.max.x, c.expected.right());
    EXPECT_FLOAT_EQ(b.max.y, c.expected.top());
}

// A quarter of the width of 400 is 100, so the right-hand fill starts at 500 - 100 = 400. Half the
// height of 50 is 25, so the top one starts at 225.
INSTANTIATE_TEST_SUITE_P(
    Edges, LinearFillTest,
    ::testing::Values(LinearCase{FillEdge::Left, 0.25f, {100, 200, 100, 50}},
                      LinearCase{FillEdge::Right, 0.25f, {400, 200, 100, 50}},
                      LinearCase{FillEdge::Bottom, 0.5f, {100, 200, 400, 25}},
                      LinearCase{FillEdge::Top, 0.5f, {100, 225, 400, 25}},
                      LinearCase{FillEdge::Left, 1.7f, {100, 200, 400, 50}},  // clamped to whole
                      LinearCase{FillEdge::Left, 0.0f, {100, 200, 0, 50}},    // nothing
                      LinearCase{FillEdge::Top, -1.0f, {100, 200, 400, 0}}));

TEST(RadialFill, SweepsTheRightShareOfASquare) {
    const PixelRect square{0, 0, 200, 200};
    // Multiples of an eighth, because a square's area follows the angle exactly only at every 45
    // degrees. A fill of 0.1 sweeps 36 degrees and covers 100 * 100 * tan(36°) / 2 = 3633, not
    // 4000.
    for (float fill : {0.125f, 0.25f, 0.5f, 0.625f, 0.75f, 0.875f}) {
        UiBatch batch;
        batch.addRadialFill(square, kWhite, fill);
        EXPECT_NEAR(areaOf(batch), fill * 200 * 200, 1.0f) << "fill " << fill;
        const Bounds b = boundsOf(batch);
        // The area alone would not notice a sweep that leaves the square, as a circle's rim around
        // it would.
        EXPECT_GE(b.min.x, -1e-3f);
        EXPECT_GE(b.min.y, -1e-3f);
        EXPECT_LE(b.max.x, 200 + 1e-3f);
        EXPECT_LE(b.max.y, 200 + 1e-3f);
    }
}

TEST(RadialFill, StartsAtTheChosenEdgeAndTurnsTheChosenWay) {
    const PixelRect square{0, 0, 200, 200};
    struct Case {
        FillEdge start;
        bool clockwise;
        // With y upwards, a clockwise quarter from the top lands in the upper right, x and y both
        // from 100 to 200.
        Vec2 quarterMin, quarterMax;  // where a quarter turn lands
    };
    for (const Case& c : {Case{FillEdge::Top, true, {100, 100}, {200, 200}},
                          Case{FillEdge::Top, false, {0, 100}, {100, 200}},
                          Case{FillEdge::Bottom, true, {0, 0}, {100, 100}},
                          Case{FillEdge::Right, true, {100, 0}, {200, 100}},
                          Case{FillEdge::Left, false, {0, 0}, {100, 100}}}) {
        UiBatch batch;
        batch.addRadialFill(square, kWhite, 0.25f, c.start, c.clockwise);
        const Bounds b = boundsOf(batch);
        EXPECT_NEAR(b.min.x, c.quarterMin.x, 1e-3f);
        EXPECT_NEAR(b.min.y, c.quarterMin.y, 1e-3f);
        EXPECT_NEAR(b.max.x, c.quarterMax.x, 1e-3f);
        EXPECT_NEAR(b.max.y, c.quarterMax.y, 1e-3f);
    }
}

TEST(RadialFill, EmptyAndFullAreSimpleShapes) {
    UiBatch batch;
    batch.addRadialFill(kRect, kWhite, 0.0f);
    EXPECT_TRUE(batch.indices().empty());
    // The empty fill before it added nothing, so the two triangles counted in this shared batch
    // belong to the full one.
    batch.addRadialFill(kRect, kWhite, 1.0f);
    EXPECT_EQ(batch.triangleCount(), 2u);
    EXPECT_FLOAT_EQ(areaOf(batch), kRect.width * kRect.height);
}

// ---- Pictures in nine slices.

/// A 64 x 64 picture at (10, 20) in the atlas, unless a case says otherwise.
const AtlasPicture kPicture{10, 20, 64, 64};

/// The picture's mapping as a case expects it: the four target x and y cut lines (equal where a
/// slice is empty) and the atlas u and v at each (v runs down the atlas while y runs up).
struct SliceLines {
    // Entries pair up by index: us[i] is the atlas column shown at xs[i], and vs[i] the row shown
    // at ys[i].
    std::vector<float> xs, us, ys, vs;
    /// The atlas pixel shown at target point `p` of the slice that holds `inside`.
    Vec2 uvAt(Vec2 p, Vec2 inside) const { return {along(xs, us, p.x, inside.x), along(ys, vs, p.y, inside.y)}; }
    // Finds the slice that holds `inside`, then interpolates `at` between its two ends. For x =
    // 150 in the slice from 16 to 284, which shows 26 to 58, that gives 26 + 32 * 134 / 268 = 42.
    static float along(const std::vector<float>& from, const std::vector<float>& to, float at, float inside) {
        // Empty slices are passed over, since they would divide by zero. The last slice is not
        // tested but taken when no earlier one fits.
        std::size_t i = 0;
        while (i + 2 < from.size() && !(inside >= from[i] && inside <= from[i + 1] && from[i + 1] > from[i])) ++i;
        return to[i] + (to[i + 1] - to[i]) * (at - from[i]) / (from[i + 1] - from[i]);
    }
};

/// The distinct values of `values`, in order.
std::vector<float> distinct(std::vector<float> values) {
    // Sorting first is needed because unique compares neighbours. Cut lines that coincide fold
    // into one: 0, 12, 12, 24 becomes 0, 12, 24.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(), [](float a, float b) { return std::fabs(a - b) < 1e-3f; }),
                 values.end());
    return values;
}

std::vector<float> distinctOf(const UiBatch& batch, bool x) {
    std::vector<float> out;
    for (const UiVertex& v : batch.vertices()) out.push_back(x ? v.position.x : v.position.y);
    return distinct(out);
}

/// Every triangle lies in one slice, and each of its corners shows that slice's pixel there.
void expectEveryCornerMapped(const UiBatch& batch, const SliceLines& lines) {
    const auto& v = batch.vertices();
    const auto& idx = batch.indices();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        // A corner on a cut line belongs to two slices, and where an empty slice lies between them
        // their atlas pixels differ. The triangle's centre lies inside one slice and settles which
        // is meant.
        const Vec2 inside = (v[idx[t]].position + v[idx[t + 1]].position + v[idx[t + 2]].position) / 3.0f;
        for (std::size_t k = t; k < t + 3; ++k) {
            const UiVertex& corner = v[idx[k]];
            const Vec2 want = lines.uvAt(corner.position, inside);
            EXPECT_NEAR(corner.uv.x, want.x, 1e-2f) << "u at " << corner.position.x << ", " << corner.position.y;
            EXPECT_NEAR(corner.uv.y, want.y, 1e-2f) << "v at " << corner.position.x << ", " << corner.position.y;
            EXPECT_EQ(corner.kind, UiVertex::kPicture);
        }
    }
}

struct SliceCase {
    const char* name;
    PixelRect rect;
    AtlasPicture picture;
    Vec4 border;  // left, top, right, bottom
    // Enlarges the corners on the target and leaves the atlas side alone: at 2, a border of 16 is
    // 32 wide on the canvas and still shows 16 atlas pixels.
    float scale;
    SliceLines lines;
    // Counts the slices that are not empty, columns times rows.
    std::size_t quads;
};

class NineSliceTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(NineSliceTest, CornersKeepTheirSizeAndEveryCornerShowsItsPixel) {
    const SliceCase& c = GetParam();
    UiBatch batch;
    batch.addPicture(c.rect, Color{1, 0.5f, 0, 1}, PictureLook{c.picture, c.border, c.scale});
    EXPECT_EQ(batch.triangleCount(), c.quads * 2);
    // The order of the vertices does not matter here: the columns and rows they lie on are
    // compared as sorted sets, and the mapping is checked corner by corner afterwards.
    const std::vector<float> xs = distinctOf(batch, true), ys = distinctOf(batch, false);
    const std::vector<float> wantXs = distinct(c.lines.xs), wantYs = distinct(c.lines.ys);
    ASSERT_EQ(xs.size(), wantXs.size());
    ASSERT_EQ(ys.size(), wantYs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], wantXs[i], 1e-3f) << "column " << i;
    for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], wantYs[i], 1e-3f) << "row " << i;
    expectEveryCornerMapped(batch, c.lines);
    // The slices together must fill the rectangle, with no gap and no overlap between them.
    EXPECT_NEAR(areaOf(batch), c.rect.width * c.rect.height, 0.5f);
    EXPECT_EQ(batch.vertices().front().color, (Vec4{1, 0.5f, 0, 1})) << "tinted";
}

// For the first case, u runs 10, 10 + 16 = 26, 74 - 16 = 58, 74. From the bottom up, v runs 84,
// 68, 36, 20, starting at the picture's lower edge 20 + 64. Its borders keep 16 units at each side
// of the target, and the middle takes the rest.
INSTANTIATE_TEST_SUITE_P(
    Borders, NineSliceTest,
    ::testing::Values(
        SliceCase{"Stretched", {0, 0, 300, 200}, kPicture, {16, 16, 16, 16}, 1,
                  {{0, 16, 284, 300}, {10, 26, 58, 74}, {0, 16, 184, 200}, {84, 68, 36, 20}}, 9},
        SliceCase{"UnevenSides", {0, 0, 300, 200}, kPicture, {8, 20, 12, 4}, 1,
                  {{0, 8, 288, 300}, {10, 18, 62, 74}, {0, 4, 180, 200}, {84, 80, 40, 20}}, 9},
        SliceCase{"ScaledCorners", {0, 0, 300, 200}, kPicture, {16, 16, 16, 16}, 2,
                  {{0, 32, 268, 300}, {10, 26, 58, 74}, {0, 32, 168, 200}, {84, 68, 36, 20}}, 9},
        // 24 wide cannot hold two 16-pixel corners: every corner shrinks by 0.75, so they stay round.
        SliceCase{"NarrowerThanItsBorders", {0, 0, 24, 100}, kPicture, {16, 16, 16, 16}, 1,
                  {{0, 12, 12, 24}, {10, 26, 58, 74}, {0, 12, 88, 100}, {84, 68, 36, 20}}, 6},
        SliceCase{"NoBorderStretchesWhole", {5, 5, 300, 200}, kPicture, {0, 0, 0, 0}, 1,
                  {{5, 5, 305, 305}, {10, 10, 74, 74}, {5, 5, 205, 205}, {84, 84, 20, 20}}, 1},
        // A border wider than the 20-pixel picture is cut to fit it: 10 pixels a side.
        SliceCase{"BorderWiderThanThePicture", {0, 0, 100, 100}, {0, 0, 20, 20}, {16, 0, 16, 0}, 1,
                  {{0, 10, 90, 100}, {0, 10, 10, 20}, {0, 0, 100, 100}, {20, 20, 0, 0}}, 3}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PictureFill, ALinearFillCutsTheSlicesAndKeepsTheirPixels) {
    // These lines describe the whole picture. Checking a partly filled one against them proves
    // that the fill cuts the picture off and does not squeeze it into the smaller part.
    const SliceLines lines{{0, 16, 284, 300}, {10, 26, 58, 74}, {0, 16, 184, 200}, {84, 68, 36, 20}};
    struct Case {
        FillEdge edge;
        float amount;
        PixelRect shown;
    };
    // The second case shows 0.02 * 300 = 6 units, less than the 16-unit corner, so the cut falls
    // inside the corner slice: x = 294 shows u = 58 + 10 = 68. An amount of 1.5 counts as whole.
    for (const Case& c : {Case{FillEdge::Left, 0.5f, {0, 0, 150, 200}}, Case{FillEdge::Right, 0.02f, {294, 0, 6, 200}},
                          Case{FillEdge::Top, 0.25f, {0, 150, 300, 50}}, Case{FillEdge::Bottom, 1.5f, {0, 0, 300, 200}}}) {
        UiBatch batch;
        ShapeFill fill;
        fill.kind = ShapeFill::Kind::Linear;
        fill.edge = c.edge;
        fill.amount = c.amount;
        batch.addPicture({0, 0, 300, 200}, kWhite, PictureLook{kPicture, {16, 16, 16, 16}, 1}, fill);
        const Bounds b = boundsOf(batch);
        EXPECT_NEAR(b.min.x, c.shown.x, 1e-3f);
        EXPECT_NEAR(b.max.x, c.shown.right(), 1e-3f);
        EXPECT_NEAR(b.min.y, c.shown.y, 1e-3f);
        EXPECT_NEAR(b.max.y, c.shown.top(), 1e-3f);
        EXPECT_NEAR(areaOf(batch), c.shown.width * c.shown.height, 0.5f);
        expectEveryCornerMapped(batch, lines);
    }
    UiBatch empty;
    ShapeFill none;
    none.kind = ShapeFill::Kind::Linear;
    none.amount = 0;
    empty.addPicture({0, 0, 300, 200}, kWhite, PictureLook{kPicture}, none);
    EXPECT_TRUE(empty.indices().empty());
}

TEST(PictureFill, ARadialFillSweepsTheSameShareAsTheShapeDoes) {
    const PixelRect square{0, 0, 200, 200};
    const SliceLines lines{{0, 16, 184, 200}, {10, 26, 58, 74}, {0, 16, 184, 200}, {84, 68, 36, 20}};
    // These shares need not be multiples of an eighth, because the plain shape with the same fill
    // serves as the reference, not a computed area.
    for (float amount : {0.1f, 0.25f, 0.6f, 0.99f}) {
        ShapeFill fill;
        fill.kind = ShapeFill::Kind::Radial;
        fill.amount = amount;
        fill.edge = FillEdge::Bottom;
        fill.clockwise = false;
        UiBatch picture, shape;
        picture.addPicture(square, kWhite, PictureLook{kPicture, {16, 16, 16, 16}, 1}, fill);
        shape.addRadialFill(square, kWhite, amount, FillEdge::Bottom, false);
        EXPECT_NEAR(areaOf(picture), areaOf(shape), 1.0f) << "fill " << amount;
        const Bounds pb = boundsOf(picture), sb = boundsOf(shape);
        EXPECT_NEAR(pb.min.x, sb.min.x, 1e-2f) << "fill " << amount;
        EXPECT_NEAR(pb.max.x, sb.max.x, 1e-2f) << "fill " << amount;
        EXPECT_NEAR(pb.min.y, sb.min.y, 1e-2f) << "fill " << amount;
        EXPECT_NEAR(pb.max.y, sb.max.y, 1e-2f) << "fill " << amount;
        expectEveryCornerMapped(picture, lines);
    }
}

TEST(UiFrame, MapsLocalShapesThroughPositionRotationAndScale) {
    UiBatch batch;
    // Turned a quarter anticlockwise and doubled, with its origin at (10, 20).
    batch.setFrame({10, 20}, {0, 2}, {-2, 0});
    batch.addRect(PixelRect{0, 0, 5, 3}, kWhite);
    const Bounds b = boundsOf(batch);
    EXPECT_FLOAT_EQ(b.min.x, 10 - 6);
    EXPECT_FLOAT_EQ(b.max.x, 10);
    EXPECT_FLOAT_EQ(b.min.y, 20);
    EXPECT_FLOAT_EQ(b.max.y, 20 + 10);
    batch.resetFrame();
    // Remembers where the new vertices begin, so the turned rectangle stays out of the second
    // measure.
    const std::size_t before = batch.vertices().size();
    batch.addRect(PixelRect{1, 1, 1, 1}, kWhite);
    EXPECT_FLOAT_EQ(boundsOf(batch, before).min.x, 1);
}

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> codepoints;
    };
    // A byte that cannot be decoded gives one U+FFFD and decoding goes on at the next, so a
    // three-byte sequence cut after two bytes gives two. The literals are split because a hex
    // escape would otherwise take in the letter a as another digit.
    for (const Case& c : {Case{"Az", {'A', 'z'}}, Case{"\xc3\xa9t\xc3\xa9", {0xE9, 't', 0xE9}},
                          Case{"\xe2\x82\xac", {0x20AC}}, Case{"\xc3", {0xFFFD}}, Case{"\xff" "a", {0xFFFD, 'a'}},
                          Case{"\xe2\x82" "a", {0xFFFD, 0xFFFD, 'a'}}}) {
        std::vector<std::uint32_t> got;
        // The call moves i forward itself; the loop ends because broken bytes advance it as well.
        for (std::size_t i = 0; i < c.text.size();) got.push_back(nextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}

class TextLayout : public ::testing::Test {
protected:
    // Loads the font once for the whole suite. The tests share it, so they must not change it.
    static void SetUpTestSuite() {
        font_ = new FontAtlas;
        std::string error;
        ASSERT_TRUE(font_->load(kFont, error)) << error;
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    static FontAtlas* font_;
};
FontAtlas* TextLayout::font_ = nullptr;

TEST_F(TextLayout, AtlasHoldsEveryCoveredGlyph) {
    EXPECT_GT(font_->width(), 0);
    // One value per atlas pixel, which is a coverage and not a colour.
    EXPECT_EQ(font_->pixels().size(), static_cast<std::size_t>(font_->width()) * font_->height());
    for (std::uint32_t cp : {std::uint32_t{'A'}, std::uint32_t{'g'}, std::uint32_t{0xE9}, std::uint32_t{0x20AC}}) {
        const Glyph& g = font_->glyph(cp);
        EXPECT_EQ(g.codepoint, cp);
        EXPECT_GT(g.width, 0);
        EXPECT_LE(g.x + g.width, font_->width());
        EXPECT_LE(g.y + g.height, font_->height());
    }
    // A character without a glyph is shown as a question mark, so the lookup returns a usable
    // glyph here as well.
    EXPECT_EQ(font_->glyph(0x4E2D).codepoint, std::uint32_t{'?'});  // not in the atlas
}

TEST_F(TextLayout, CentresEachLineAndStacksLinesDownwards) {
    UiBatch batch;
    const PixelRect box{0, 0, 1000, 400};
    batch.addText(*font_, "Hello", box, 60, kWhite, TextAlignX::Centre, TextAlignY::Middle);
    const Bounds one = boundsOf(batch);
    EXPECT_EQ(batch.triangleCount(), 2u * 5u);
    // The tolerances are needed because centring works on the line's measured size, while the
    // bounds are those of the letters' quads.
    EXPECT_NEAR((one.min.x + one.max.x) * 0.5f, 500.0f, 6.0f);
    EXPECT_NEAR((one.min.y + one.max.y) * 0.5f, 200.0f, 20.0f);

    UiBatch two;
    two.addText(*font_, "Hello\nHello", box, 60, kWhite, TextAlignX::Left, TextAlignY::Top);
    ASSERT_EQ(two.vertices().size(), 2u * 5u * 4u);
    // Each glyph takes four vertices, so number 20 is the first one of the second line's H. Both
    // lines hold the same text, which makes the difference exactly one line step, positive because
    // y grows upwards.
    const float step = two.vertices()[0].position.y - two.vertices()[20].position.y;
    EXPECT_NEAR(step, font_->lineHeight() * 60.0f / FontAtlas::kBakeSize, 1e-3f);
    EXPECT_NEAR(boundsOf(two).min.x, 0.0f, 6.0f);  // left aligned
    EXPECT_LE(boundsOf(two).max.y, 400.0f + 1.0f);  // top aligned: inside the box's top
}

TEST_F(TextLayout, ScalesWithTheSizeAndSkipsSpaces) {
    const float small = font_->lineWidth("railhop", 30);
    const float large = font_->lineWidth("railhop", 90);
    // Width grows in proportion to the size, with no rounding to whole pixels per glyph.
    EXPECT_NEAR(large, small * 3.0f, 1e-3f);
    UiBatch batch;
    batch.addText(*font_, "a b", PixelRect{0, 0, 500, 100}, 40, kWhite);
    EXPECT_EQ(batch.triangleCount(), 4u);  // a space advances the pen but draws nothing
    for (const UiVertex& v : batch.vertices()) EXPECT_EQ(v.kind, UiVertex::kText);
}

TEST_F(TextLayout, NothingForEmptyOrInvisibleText) {
    // The empty, the fully transparent and the zero-sized text go into one batch, so a vertex from
    // any of them fails the check.
    UiBatch batch;
    batch.addText(*font_, "", kRect, 40, kWhite);
    batch.addText(*font_, "hidden", kRect, 40, Color{1, 1, 1, 0});
    batch.addText(*font_, "tiny", kRect, 0, kWhite);
    EXPECT_TRUE(batch.vertices().empty());
}

TEST(FontAtlasLoad, ReportsAMissingOrBrokenFont) {
    FontAtlas font;
    std::string error;
    EXPECT_FALSE(font.load("/nonexistent/font.ttf", error));
    // The message has to name the path, so that a missing font can be found from the log.
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_FALSE(font.loadFromMemory({'n', 'o', 'p', 'e'}, error));
    // Neither failed attempt may leave the atlas claiming to hold a font.
    EXPECT_FALSE(font.loaded());
}

}  // namespace
}  // namespace railhop
