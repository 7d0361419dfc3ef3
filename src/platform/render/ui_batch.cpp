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

void UiBatch::addQuad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Vec4& color, float textured) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.push_back({{p0.x, p0.y}, {uv0.x, uv0.y}, color, textured});
    vertices_.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, color, textured});
    vertices_.push_back({{p1.x, p1.y}, {uv1.x, uv1.y}, color, textured});
    vertices_.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, color, textured});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiBatch::addRect(const PixelRect& rect, const Color& color) {
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    addQuad({rect.x, rect.y}, {rect.right(), rect.top()}, {0, 0}, {0, 0}, toVec4(color), 0);
}

void UiBatch::addHorizontalFill(const PixelRect& rect, const Color& color, float fill, bool fromRight) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    PixelRect part = rect;
    part.width = rect.width * fill;
    if (fromRight) part.x = rect.right() - part.width;
    addRect(part, color);
}

void UiBatch::addRadialFill(const PixelRect& rect, const Color& color, float fill) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0 || rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    if (fill >= 1) {
        addRect(rect, color);
        return;
    }
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    const float end = fill * kTurn;
    // The sweep is cut at every corner so the edges stay straight, and in steps small enough
    // that a rim point between cuts lies on the same side.
    const float cornerAngles[4] = {std::atan2(rect.width, rect.height), kTurn / 2 - std::atan2(rect.width, rect.height),
                                   kTurn / 2 + std::atan2(rect.width, rect.height),
                                   kTurn - std::atan2(rect.width, rect.height)};
    const Vec4 c = toVec4(color);
    const auto centre = static_cast<std::uint32_t>(vertices_.size());
    vertices_.push_back({rect.centre(), {0, 0}, c, 0});
    vertices_.push_back({rimPoint(rect, 0), {0, 0}, c, 0});
    float at = 0;
    int corner = 0;
    while (at < end) {
        float next = end;
        while (corner < 4 && cornerAngles[corner] <= at) ++corner;
        if (corner < 4) next = std::min(next, cornerAngles[corner]);
        vertices_.push_back({rimPoint(rect, next), {0, 0}, c, 0});
        const auto last = static_cast<std::uint32_t>(vertices_.size() - 1);
        indices_.insert(indices_.end(), {centre, last - 1, last});
        at = next;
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
