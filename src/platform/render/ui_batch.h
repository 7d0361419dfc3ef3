#pragma once
// The UI of one frame as a list of coloured quads, built on the CPU and drawn from one buffer.
// Shapes and text share the batch: a vertex says whether it samples the font atlas (the
// renderer draws runs of each with their own shader). Every shape has one colour.
//
// Index
//   PixelRect, UiVertex, UiBatch
//   UiBatch::setFrame            where the following shapes go (position, rotation, scale)
//   UiBatch::addRect             a filled rectangle
//   UiBatch::addLinearFill       the part of a rectangle from one edge, by a fill amount
//   UiBatch::addRadialFill       a pie of a rectangle, swept from one edge's middle
//   UiBatch::addText             a text label laid out in a rectangle
//
// Shapes are given in a local frame that setFrame maps to the target's pixels (y up from the
// bottom-left corner). Colours are 0..1, alpha included; callers fold group alpha in.
// Keeps its buffers: clear() once a frame and refill without allocating.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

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
    Vec2 position{0, 0};  ///< canvas pixels
    Vec2 uv{0, 0};        ///< atlas coordinates, 0..1 (text only)
    Vec4 color{1, 1, 1, 1};
    float textured = 0;   ///< 1: alpha from the font atlas' distance field; 0: solid
};

enum class TextAlignX { Left, Centre, Right };
/// The edge a fill grows from.
enum class FillEdge { Left, Right, Bottom, Top };
enum class TextAlignY { Top, Middle, Bottom };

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
    /// Lays `text` out inside `rect` at pixel size `size` (the height of a line), one line per "\n",
    /// aligned as asked. Characters the atlas lacks draw as '?'. Text may overflow the rectangle.
    void addText(const FontAtlas& font, std::string_view text, const PixelRect& rect, float size, const Color& color,
                 TextAlignX alignX = TextAlignX::Centre, TextAlignY alignY = TextAlignY::Middle);

private:
    void addQuad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Vec4& color, float textured);
    void addVertex(Vec2 local, Vec2 uv, const Vec4& color, float textured);
    Vec2 origin_{0, 0}, xAxis_{1, 0}, yAxis_{0, 1};
    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace railhop
