#include "platform/render/ui_batch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/font_atlas.h"

namespace railhop {
namespace {

Vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

/// Where the ray from the rectangle's centre at `angle` (radians, clockwise from up) leaves it.
Vec2 rimPoint(const PixelRect& r, float angle) {
    const Vec2 c = r.centre();
    const Vec2 d{std::sin(angle), std::cos(angle)};
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    const float tx = std::fabs(d.x) > 1e-6f ? hx / std::fabs(d.x) : 1e30f;
    const float ty = std::fabs(d.y) > 1e-6f ? hy / std::fabs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

}  // namespace

void UiBatch::addVertex(Vec2 local, Vec2 uv, const Vec4& color, float textured) {
    vertices_.push_back({origin_ + xAxis_ * local.x + yAxis_ * local.y, uv, color, textured});
}

void UiBatch::addQuad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Vec4& color, float textured) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    addVertex({p0.x, p0.y}, {uv0.x, uv0.y}, color, textured);
    addVertex({p1.x, p0.y}, {uv1.x, uv0.y}, color, textured);
    addVertex({p1.x, p1.y}, {uv1.x, uv1.y}, color, textured);
    addVertex({p0.x, p1.y}, {uv0.x, uv1.y}, color, textured);
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiBatch::addRect(const PixelRect& rect, const Color& color) {
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    addQuad({rect.x, rect.y}, {rect.right(), rect.top()}, {0, 0}, {0, 0}, toVec4(color), 0);
}

void UiBatch::addLinearFill(const PixelRect& rect, const Color& color, float fill, FillEdge edge) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    PixelRect part = rect;
    if (edge == FillEdge::Left || edge == FillEdge::Right) part.width = rect.width * fill;
    else part.height = rect.height * fill;
    if (edge == FillEdge::Right) part.x = rect.right() - part.width;
    if (edge == FillEdge::Top) part.y = rect.top() - part.height;
    addRect(part, color);
}

void UiBatch::addRadialFill(const PixelRect& rect, const Color& color, float fill, FillEdge start, bool clockwise) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0 || rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    if (fill >= 1) {
        addRect(rect, color);
        return;
    }
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    // Angles run clockwise from twelve o'clock; an anticlockwise sweep mirrors them.
    float startAngle = 0;
    if (start == FillEdge::Right) startAngle = kTurn / 4;
    if (start == FillEdge::Bottom) startAngle = kTurn / 2;
    if (start == FillEdge::Left) startAngle = 3 * kTurn / 4;
    const float sign = clockwise ? 1.0f : -1.0f;
    const float sweep = fill * kTurn;
    // The sweep is cut at every corner so the rim stays on the rectangle's edges.
    const float c0 = std::atan2(rect.width, rect.height);
    const float corners[4] = {c0, kTurn / 2 - c0, kTurn / 2 + c0, kTurn - c0};
    const Vec4 c = toVec4(color);
    const auto centre = static_cast<std::uint32_t>(vertices_.size());
    addVertex(rect.centre(), {0, 0}, c, 0);
    addVertex(rimPoint(rect, startAngle), {0, 0}, c, 0);
    float done = 0;
    while (done < sweep) {
        // The next corner after the current angle, in the sweep's direction.
        const float at = startAngle + sign * done;
        float toCorner = kTurn;
        for (float corner : corners) {
            float d = std::fmod(sign * (corner - at) + 2 * kTurn, kTurn);
            if (d < 1e-5f) d = kTurn;
            toCorner = std::min(toCorner, d);
        }
        const float step = std::min(toCorner, sweep - done);
        done += step;
        addVertex(rimPoint(rect, startAngle + sign * done), {0, 0}, c, 0);
        const auto last = static_cast<std::uint32_t>(vertices_.size() - 1);
        indices_.insert(indices_.end(), {centre, last - 1, last});
    }
}

void UiBatch::addText(const FontAtlas& font, std::string_view text, const PixelRect& rect, float size,
                      const Color& color, TextAlignX alignX, TextAlignY alignY) {
    if (!font.loaded() || size <= 0 || color.a <= 0 || text.empty()) return;
    const float s = size / FontAtlas::kBakeSize;
    const float lineStep = font.lineHeight() * s;
    int lines = 1;
    for (char ch : text)
        if (ch == '\n') ++lines;
    const float blockHeight = lineStep * static_cast<float>(lines);
    float top = rect.top();
    if (alignY == TextAlignY::Middle) top = rect.y + (rect.height + blockHeight) * 0.5f;
    if (alignY == TextAlignY::Bottom) top = rect.y + blockHeight;

    const Vec4 c = toVec4(color);
    const float invW = 1.0f / static_cast<float>(font.width());
    const float invH = 1.0f / static_cast<float>(font.height());
    std::size_t lineStart = 0;
    for (int line = 0; line < lines; ++line) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view lineText = text.substr(lineStart, lineEnd - lineStart);
        const float width = font.lineWidth(lineText, size);
        float penX = rect.x;
        if (alignX == TextAlignX::Centre) penX = rect.x + (rect.width - width) * 0.5f;
        if (alignX == TextAlignX::Right) penX = rect.right() - width;
        const float baseline = top - font.ascent() * s - lineStep * static_cast<float>(line);
        std::uint32_t prev = 0;
        for (std::size_t i = 0; i < lineText.size();) {
            const std::uint32_t cp = nextCodepoint(lineText, i);
            if (prev) penX += font.kerning(prev, cp) * s;
            const Glyph& g = font.glyph(cp);
            if (g.width > 0 && g.height > 0) {
                const Vec2 p0{penX + g.offsetX * s, baseline - (g.offsetY + static_cast<float>(g.height)) * s};
                const Vec2 p1{p0.x + static_cast<float>(g.width) * s, baseline - g.offsetY * s};
                const Vec2 uv0{static_cast<float>(g.x) * invW, static_cast<float>(g.y + g.height) * invH};
                const Vec2 uv1{static_cast<float>(g.x + g.width) * invW, static_cast<float>(g.y) * invH};
                addQuad(p0, p1, uv0, uv1, c, 1);
            }
            penX += g.advance * s;
            prev = cp;
        }
        lineStart = lineEnd + 1;
    }
}

}  // namespace railhop
