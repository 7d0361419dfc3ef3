/*
 * Builds a frame's UI geometry on the CPU as one vertex list and one index list. Each add call
 * works in local units, and addVertex maps every point through the frame set at that moment, so
 * setFrame has to come before the shapes it should place. Indices are absolute positions in the
 * vertex list, and triangles keep the order of the calls. Solid shapes, glyphs and pictures end as
 * the same quads and fans, told apart by the kind and uv of their vertices. Radial fills of shapes
 * and of pictures share one helper that walks the rectangle's edge.
 */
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
    // Up is (0, 1), so sine gives x and cosine gives y: a quarter turn points right.
    const Vec2 d{std::sin(angle), std::cos(angle)};
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // Distances along d to a vertical and to a horizontal side; the nearer one is where the ray
    // leaves. On a 200 x 100 rectangle a ray to the right has tx = 100, while ty falls back to
    // 1e30 instead of dividing by almost zero.
    const float tx = std::fabs(d.x) > 1e-6f ? hx / std::fabs(d.x) : 1e30f;
    const float ty = std::fabs(d.y) > 1e-6f ? hy / std::fabs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

constexpr int kMaxRim = 6;  // the start, four corners at most, the end

/// The rim of a radial fill: points on the rectangle's edges from the start of the sweep to its
/// end, cut at every corner it passes, so the fan (centre, rim[i], rim[i + 1]) covers the pie.
/// Returns the number of points (0 when nothing shows).
int radialRim(const PixelRect& rect, float fill, FillEdge start, bool clockwise, Vec2 (&rim)[kMaxRim]) {
    if (fill <= 0 || rect.width <= 0 || rect.height <= 0) return 0;
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    // Angles run clockwise from twelve o'clock; an anticlockwise sweep mirrors them.
    float startAngle = 0;
    if (start == FillEdge::Right) startAngle = kTurn / 4;
    if (start == FillEdge::Bottom) startAngle = kTurn / 2;
    if (start == FillEdge::Left) startAngle = 3 * kTurn / 4;
    const float sign = clockwise ? 1.0f : -1.0f;
    const float sweep = std::min(fill, 1.0f) * kTurn;
    // Angle from straight up to the top right corner; the other three follow by symmetry. A square
    // gives 45, 135, 225 and 315 degrees.
    const float c0 = std::atan2(rect.width, rect.height);
    const float corners[4] = {c0, kTurn / 2 - c0, kTurn / 2 + c0, kTurn - c0};
    int count = 0;
    rim[count++] = rimPoint(rect, startAngle);
    float done = 0;
    // A square filled to 0.25 clockwise from the top sweeps 90 degrees: 45 to the corner, then the
    // 45 left, so the rim is top middle, top right corner, right middle.
    while (done < sweep && count < kMaxRim) {
        // The next corner after the current angle, in the sweep's direction.
        const float at = startAngle + sign * done;
        float toCorner = kTurn;
        for (float corner : corners) {
            // The two added turns keep fmod's argument from going negative: the current angle can
            // approach 1.75 turns clockwise, or minus one turn the other way.
            float d = std::fmod(sign * (corner - at) + 2 * kTurn, kTurn);
            // The corner just reached counts as a full turn away; otherwise the step would be
            // almost zero and the rim would fill up with copies of that corner.
            if (d < 1e-5f) d = kTurn;
            toCorner = std::min(toCorner, d);
        }
        const float step = std::min(toCorner, sweep - done);
        done += step;
        rim[count++] = rimPoint(rect, startAngle + sign * done);
    }
    return count;
}

constexpr int kMaxClipped = 8;  // a quad cut by three half-planes has at most seven corners

/// Keeps the part of convex polygon `in` on the side of line a-b where `inside` lies.
int clipToSide(const Vec2* in, int count, Vec2 a, Vec2 b, Vec2 inside, Vec2* out) {
    const auto side = [&](Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    // The cross product's sign tells the side; multiplying by want makes the inside positive
    // whichever way a-b runs, so callers need not care about winding.
    const float want = side(inside) >= 0 ? 1.0f : -1.0f;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Vec2 p = in[i], q = in[(i + 1) % count];
        const float sp = side(p) * want, sq = side(q) * want;
        // Points on the line are kept. The arrays in and out must differ, since points are written
        // while others are still to be read.
        if (sp >= 0 && n < kMaxClipped) out[n++] = p;
        // The edge crosses the line, so the divisor is not zero: with sp = 3 and sq = -1 the new
        // corner lies 3/4 of the way to q.
        if ((sp >= 0) != (sq >= 0) && n < kMaxClipped) out[n++] = p + (q - p) * (sp / (sp - sq));
    }
    return n;
}

}  // namespace

void UiBatch::addVertex(Vec2 local, Vec2 uv, const Vec4& color, float kind) {
    vertices_.push_back({origin_ + xAxis_ * local.x + yAxis_ * local.y, uv, color, kind});
}

void UiBatch::addQuad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Vec4& color, float kind) {
    // Read before the four corners are pushed, so that it is the index of the first of them.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    addVertex({p0.x, p0.y}, {uv0.x, uv0.y}, color, kind);
    addVertex({p1.x, p0.y}, {uv1.x, uv0.y}, color, kind);
    addVertex({p1.x, p1.y}, {uv1.x, uv1.y}, color, kind);
    addVertex({p0.x, p1.y}, {uv0.x, uv1.y}, color, kind);
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiBatch::addPolygon(const Vec2* points, const Vec2* uvs, int count, const Vec4& color, float kind) {
    // Clipping can leave nothing at all; returning here keeps unused vertices out of the buffer.
    if (count < 3) return;
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (int i = 0; i < count; ++i) addVertex(points[i], uvs[i], color, kind);
    for (int i = 1; i + 1 < count; ++i)
        indices_.insert(indices_.end(), {base, base + static_cast<std::uint32_t>(i), base + static_cast<std::uint32_t>(i + 1)});
}

void UiBatch::addRect(const PixelRect& rect, const Color& color) {
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    addQuad({rect.x, rect.y}, {rect.right(), rect.top()}, {0, 0}, {0, 0}, toVec4(color), UiVertex::kShape);
}

void UiBatch::addLinearFill(const PixelRect& rect, const Color& color, float fill, FillEdge edge) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    PixelRect part = rect;
    if (edge == FillEdge::Left || edge == FillEdge::Right) part.width = rect.width * fill;
    else part.height = rect.height * fill;
    // Left and Bottom keep the corner in place; Right and Top move it so that the far edge stays
    // put. With x = 10, width 200 and fill 0.25 from the right, the part is 50 wide and starts at
    // 160.
    if (edge == FillEdge::Right) part.x = rect.right() - part.width;
    if (edge == FillEdge::Top) part.y = rect.top() - part.height;
    addRect(part, color);
}

void UiBatch::addRadialFill(const PixelRect& rect, const Color& color, float fill, FillEdge start, bool clockwise) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0 || rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    // A whole turn is the plain rectangle: two triangles instead of a fan of five.
    if (fill >= 1) {
        addRect(rect, color);
        return;
    }
    Vec2 rim[kMaxRim];
    const int count = radialRim(rect, fill, start, clockwise, rim);
    const Vec4 c = toVec4(color);
    const auto centre = static_cast<std::uint32_t>(vertices_.size());
    addVertex(rect.centre(), {0, 0}, c, UiVertex::kShape);
    for (int i = 0; i < count; ++i) {
        addVertex(rim[i], {0, 0}, c, UiVertex::kShape);
        if (i > 0) {
            const auto last = static_cast<std::uint32_t>(vertices_.size() - 1);
            indices_.insert(indices_.end(), {centre, last - 1, last});
        }
    }
}

void UiBatch::addPicture(const PixelRect& rect, const Color& tint, const PictureLook& look, const ShapeFill& fill) {
    if (rect.width <= 0 || rect.height <= 0 || tint.a <= 0) return;
    const AtlasPicture& at = look.place;
    if (at.width <= 0 || at.height <= 0) return;
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    ShapeFill::Kind kind = fill.kind;
    // A whole picture ignores the amount; for the other kinds zero draws nothing. A full pie
    // becomes Whole, which spares the clipping below.
    if (kind != ShapeFill::Kind::Whole && amount <= 0) return;
    if (kind == ShapeFill::Kind::Radial && amount >= 1) kind = ShapeFill::Kind::Whole;

    // The border in picture pixels, cut to fit the picture.
    const auto pw = static_cast<float>(at.width), ph = static_cast<float>(at.height);
    float l = std::max(look.border.x, 0.0f), t = std::max(look.border.y, 0.0f);
    float r = std::max(look.border.z, 0.0f), b = std::max(look.border.w, 0.0f);
    // Borders that overlap within the picture shrink in proportion: 24 + 24 on a picture 32 wide
    // become 16 + 16.
    if (l + r > pw) {
        const float k = pw / (l + r);
        l *= k;
        r *= k;
    }
    if (t + b > ph) {
        const float k = ph / (t + b);
        t *= k;
        b *= k;
    }
    // The border on the target; one factor for all sides keeps a round corner round.
    const float scale = look.borderScale > 0 ? look.borderScale : 1.0f;
    float shrink = 1.0f;
    // Borders of 16 + 16 at scale 2 need 64 pixels; on a rectangle 40 wide shrink is 0.625 and k
    // is 1.25, so each side gets 20 and the middle column vanishes.
    if ((l + r) * scale > rect.width) shrink = std::min(shrink, rect.width / ((l + r) * scale));
    if ((t + b) * scale > rect.height) shrink = std::min(shrink, rect.height / ((t + b) * scale));
    const float k = scale * shrink;
    const float xs[4] = {rect.x, rect.x + l * k, rect.right() - r * k, rect.right()};
    const float ys[4] = {rect.y, rect.y + b * k, rect.top() - t * k, rect.top()};
    // Atlas rows grow downwards; the target's y grows upwards.
    const auto ax = static_cast<float>(at.x), ay = static_cast<float>(at.y);
    // The source lines use the unscaled border, so the scale changes a slice's size on the target
    // but not the part of the picture it shows.
    const float us[4] = {ax, ax + l, ax + pw - r, ax + pw};
    const float vs[4] = {ay + ph, ay + ph - b, ay + t, ay};

    PixelRect cut = rect;
    if (kind == ShapeFill::Kind::Linear) {
        if (fill.edge == FillEdge::Left || fill.edge == FillEdge::Right) cut.width = rect.width * amount;
        else cut.height = rect.height * amount;
        if (fill.edge == FillEdge::Right) cut.x = rect.right() - cut.width;
        if (fill.edge == FillEdge::Top) cut.y = rect.top() - cut.height;
    }
    Vec2 rim[kMaxRim];
    const int rimCount =
        kind == ShapeFill::Kind::Radial ? radialRim(rect, amount, fill.edge, fill.clockwise, rim) : 0;

    const Vec4 c = toVec4(tint);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // One slice, clipped to the linear cut (a rectangle, so the clip is exact in uv too).
            const float x0 = std::max(xs[i], cut.x), x1 = std::min(xs[i + 1], cut.right());
            const float y0 = std::max(ys[j], cut.y), y1 = std::min(ys[j + 1], cut.top());
            // Drops slices that are empty or outside the cut. It also guards uvAt: a slice is at
            // least as large as its visible part, so the divisors there are not zero.
            if (x1 - x0 <= 1e-4f || y1 - y0 <= 1e-4f) continue;
            const auto uvAt = [&](Vec2 p) {
                // Fractions are measured on the full slice, not on its visible part, so a cut
                // hides some of the picture instead of squeezing it.
                const float fx = (p.x - xs[i]) / (xs[i + 1] - xs[i]), fy = (p.y - ys[j]) / (ys[j + 1] - ys[j]);
                return Vec2{us[i] + (us[i + 1] - us[i]) * fx, vs[j] + (vs[j + 1] - vs[j]) * fy};
            };
            if (kind != ShapeFill::Kind::Radial) {
                addQuad({x0, y0}, {x1, y1}, uvAt({x0, y0}), uvAt({x1, y1}), c, UiVertex::kPicture);
                continue;
            }
            // A radial cut: the slice's part in each triangle of the pie's fan.
            const Vec2 centre = rect.centre();
            for (int f = 0; f + 1 < rimCount; ++f) {
                Vec2 a[kMaxClipped] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                Vec2 bBuf[kMaxClipped];
                // One cut for each side of the triangle, its third corner naming the side to keep.
                // The two arrays swap roles each time, which leaves the result in bBuf.
                int n = clipToSide(a, 4, centre, rim[f], rim[f + 1], bBuf);
                n = clipToSide(bBuf, n, rim[f], rim[f + 1], centre, a);
                n = clipToSide(a, n, rim[f + 1], centre, rim[f], bBuf);
                Vec2 uvs[kMaxClipped];
                for (int v = 0; v < n; ++v) uvs[v] = uvAt(bBuf[v]);
                addPolygon(bBuf, uvs, n, c, UiVertex::kPicture);
            }
        }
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
    // The top of the first line: a block of 40 in a rectangle 100 high starts at 70 and ends at
    // 30. A block that is too tall overflows equally above and below.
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
        // Zero means no previous character; starting afresh on each line keeps kerning from
        // reaching across a line break.
        std::uint32_t prev = 0;
        for (std::size_t i = 0; i < lineText.size();) {
            // Moves i past the bytes it read, which is why the loop header has no increment.
            const std::uint32_t cp = nextCodepoint(lineText, i);
            if (prev) penX += font.kerning(prev, cp) * s;
            const Glyph& g = font.glyph(cp);
            if (g.width > 0 && g.height > 0) {
                // offsetY counts downwards from the baseline: with offsetY -20, height 24 and s
                // 0.5 the glyph spans from 2 below the baseline to 10 above it.
                const Vec2 p0{penX + g.offsetX * s, baseline - (g.offsetY + static_cast<float>(g.height)) * s};
                const Vec2 p1{p0.x + static_cast<float>(g.width) * s, baseline - g.offsetY * s};
                // Atlas rows grow downwards, so the quad's lower corner takes the glyph's last
                // row.
                const Vec2 uv0{static_cast<float>(g.x) * invW, static_cast<float>(g.y + g.height) * invH};
                const Vec2 uv1{static_cast<float>(g.x + g.width) * invW, static_cast<float>(g.y) * invH};
                addQuad(p0, p1, uv0, uv1, c, UiVertex::kText);
            }
            // Outside the size test, so that a glyph without pixels still moves the pen.
            penX += g.advance * s;
            prev = cp;
        }
        lineStart = lineEnd + 1;
    }
}

}  // namespace railhop
