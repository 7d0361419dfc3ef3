#pragma once
// The UI of one frame as a list of coloured quads, built on the CPU and drawn from one buffer.
// Shapes, text and pictures share the batch: a vertex says which it is (the renderer draws
// runs of each with their own shader). Every shape has one colour; a picture is tinted by one.
//
// Index
//   PixelRect, UiVertex, PictureLook, ShapeFill, UiBatch
//   UiBatch::setFrame            where the following shapes go (position, rotation, scale)
//   UiBatch::addRect             a filled rectangle
//   UiBatch::addLinearFill       the part of a rectangle from one edge, by a fill amount
//   UiBatch::addRadialFill       a pie of a rectangle, swept from one edge's middle
//   UiBatch::addPicture          a picture of the picture atlas, in nine slices, whole or filled
//   UiBatch::addText             a text label laid out in a rectangle
//
// Shapes are given in a local frame that setFrame maps to the target's pixels (y up from the
// bottom-left corner). Colours are 0..1, alpha included; callers fold group alpha in.
// Keeps its buffers: clear() once a frame and refill without allocating.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/picture_atlas.h"

namespace railhop {

class FontAtlas;

struct PixelRect {
    float x = 0, y = 0;           ///< bottom-left corner
    float width = 0, height = 0;
    float right() const { return x + width; }
    float top() const { return y + height; }
    Vec2 centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

struct UiVertex {
    static constexpr float kShape = 0;    ///< solid colour
    static constexpr float kText = 1;     ///< alpha from the font atlas' distance field
    static constexpr float kPicture = 2;  ///< the picture atlas, tinted by the colour
    Vec2 position{0, 0};  ///< canvas pixels
    /// Text: font atlas coordinates, 0..1. Pictures: picture atlas pixels from its top-left
    /// corner (the atlas may grow while a batch is built). Shapes: unused.
    Vec2 uv{0, 0};
    Vec4 color{1, 1, 1, 1};
    float kind = kShape;
};

enum class TextAlignX { Left, Centre, Right };
/// The edge a fill grows from.
enum class FillEdge { Left, Right, Bottom, Top };
enum class TextAlignY { Top, Middle, Bottom };

/// A picture as the batch draws it: where it lies in the picture atlas, and its nine-slice border.
struct PictureLook {
    AtlasPicture place;           ///< atlas pixels
    Vec4 border{0, 0, 0, 0};      ///< left, top, right, bottom, picture pixels (0: that side stretches)
    float borderScale = 1.0f;     ///< target pixels per picture pixel of the border
};

/// How much of a shape shows: all of it, the part from one edge, or a pie swept about the centre.
struct ShapeFill {
    enum class Kind { Whole, Linear, Radial };
    Kind kind = Kind::Whole;
    float amount = 1.0f;          ///< 0..1 (clamped) of the width, height or turn
    FillEdge edge = FillEdge::Left;  ///< linear: the edge it grows from; radial: the edge whose middle it starts at
    bool clockwise = true;        ///< radial only
};

class UiBatch {
public:
    /// Drops last frame's quads, keeps the memory.
    void clear() {
        vertices_.clear();
        indices_.clear();
    }
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    std::size_t triangleCount() const { return indices_.size() / 3; }

    /// Local point p goes to origin + p.x * xAxis + p.y * yAxis. Default: identity.
    void setFrame(Vec2 origin, Vec2 xAxis, Vec2 yAxis) {
        origin_ = origin;
        xAxis_ = xAxis;
        yAxis_ = yAxis;
    }
    void resetFrame() { setFrame({0, 0}, {1, 0}, {0, 1}); }

    void addRect(const PixelRect& rect, const Color& color);
    /// The rectangle filled from `edge` over `fill` (0..1, clamped) of its width or height.
    void addLinearFill(const PixelRect& rect, const Color& color, float fill, FillEdge edge);
    /// The part of the rectangle swept about its centre through `fill` (0..1) of a turn, starting
    /// at the middle of `edge`, clockwise or not.
    void addRadialFill(const PixelRect& rect, const Color& color, float fill, FillEdge start = FillEdge::Top,
                       bool clockwise = true);
    /// `look`'s picture stretched over `rect` and tinted by `tint` (multiplied): the border's
    /// corners keep their size (times borderScale), edges stretch along and the middle both
    /// ways; when `rect` is smaller than the borders, all of them shrink by one factor. A border
    /// wider than the picture is cut to fit. `fill` cuts the sliced picture as the fills above
    /// cut a rectangle.
    void addPicture(const PixelRect& rect, const Color& tint, const PictureLook& look, const ShapeFill& fill = {});
    /// Lays `text` out inside `rect` at pixel size `size` (the height of a line), one line per "\n",
    /// aligned as asked. Characters the atlas lacks draw as '?'. Text may overflow the rectangle.
    void addText(const FontAtlas& font, std::string_view text, const PixelRect& rect, float size, const Color& color,
                 TextAlignX alignX = TextAlignX::Centre, TextAlignY alignY = TextAlignY::Middle);

private:
    void addQuad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Vec4& color, float kind);
    void addVertex(Vec2 local, Vec2 uv, const Vec4& color, float kind);
    /// A convex polygon of `count` local points as a fan, with each point's uv.
    void addPolygon(const Vec2* points, const Vec2* uvs, int count, const Vec4& color, float kind);
    Vec2 origin_{0, 0}, xAxis_{1, 0}, yAxis_{0, 1};
    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace railhop
