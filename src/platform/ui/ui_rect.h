#pragma once
// Where UI objects are: the canvas and the rectangles laid out on it.
//
// Contents
//   Canvas    the root of a UI tree; canvas pixels, the scale to the real screen
//   UiRect    a UI object's rectangle: anchors, pivot, size, anchored position
//   UiBox     an axis-aligned rectangle
//
// Coordinates. Canvas pixels have their origin at the bottom-left corner of the screen;
// the canvas is 1080 x 1920 on the reference portrait screen. The canvas object sits at the
// world origin, unrotated, scaled by the scale factor, so world units on the canvas are screen
// pixels and canvas-local units are canvas pixels.
//
// The rule for positions: a UI object's transform is where it is. Its local position is its
// pivot's offset, in canvas pixels, from its parent's pivot (from the bottom-left corner for a
// child of the canvas). So a copy created at a screen position (a world position) and parented
// under the canvas keeping its world pose stays exactly there. The anchored position is the
// same position measured from the point the anchors give in the parent's rectangle; the scene
// field "anchoredPosition" is applied to the transform once, when the object is created.
// Changing anchors later does not move an object.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"

namespace railhop {

/// An axis-aligned rectangle; `min` is the bottom-left corner.
struct UiBox {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1080.0f;   ///< canvas pixels of the reference screen
    static constexpr float kReferenceHeight = 1920.0f;

    /// Canvases of a higher order draw over, and catch touches before, lower ones. Scene field "sortOrder".
    int sortOrder = 0;

    /// Screen pixels per canvas pixel (1 on the reference screen).
    float scaleFactor() const { return scale_; }
    /// Size of the canvas in canvas pixels: the reference size, grown in one direction when
    /// the screen is wider or taller than 9:16.
    Vec2 size() const { return size_; }
    /// The app tells the canvas the real screen size in pixels. The reference area fits the
    /// screen (scale = the smaller of width / 1080 and height / 1920); every UI object keeps its
    /// anchored position, so anchored layout follows the new size.
    void setScreenSize(int width, int height);

    /// Canvas pixels of a world position (the inverse of the canvas transform); z is dropped.
    Vec2 toCanvas(const Vec3& world) const;
    /// World position of a canvas point (z = 0).
    Vec3 toWorld(Vec2 canvasPoint) const;

    void awake() override;
    static void describe(TypeBuilder<Canvas>& t);

private:
    void placeRoot();
    float scale_ = 1.0f;
    Vec2 size_{kReferenceWidth, kReferenceHeight};
};

class UiRect : public Component {
public:
    // Layout (scene fields). Anchors and pivot are fractions of the parent's and own size.
    Vec2 anchorMin{0.5f, 0.5f};  ///< bottom-left anchor in the parent's rectangle, 0..1
    Vec2 anchorMax{0.5f, 0.5f};  ///< top-right anchor; equal to anchorMin for a fixed size
    Vec2 pivot{0.5f, 0.5f};      ///< the point of this rectangle the transform's position is, 0..1
    Vec2 sizeDelta{100, 100};    ///< canvas pixels added to the anchors' span (the size when anchors meet)
    /// Scene field "anchoredPosition": applied to the transform when the object is created.
    Vec2 anchoredPositionAtCreation{0, 0};

    /// Size in canvas pixels (before the transform's own scale).
    Vec2 size() const;
    /// Size of the rectangle this one is laid out in: the nearest UI parent's, or the canvas's
    /// (the reference size when there is no canvas above).
    Vec2 parentSize() const;
    /// Pivot offset in canvas pixels from the anchors' reference point (the anchors' corners
    /// blended by the pivot), read from the transform.
    Vec2 anchoredPosition() const;
    /// Moves the transform so that anchoredPosition() == `position` (z is kept).
    void setAnchoredPosition(Vec2 position);
    void setAnchoredPositionY(float y) { setAnchoredPosition({anchoredPosition().x, y}); }
    /// The rectangle in this object's own local space: the pivot is at (0, 0).
    UiBox localBox() const;
    /// True when the canvas point falls inside the rectangle (after every rotation and scale).
    bool containsCanvasPoint(Vec2 canvasPoint) const;
    /// The corners in world units (screen pixels): bottom-left, top-left, top-right, bottom-right.
    void worldCorners(Vec3 out[4]) const;
    /// The rectangle's centre in canvas pixels (where a finger lands to touch it).
    Vec2 canvasCentre() const;
    /// The canvas above this object, or null.
    Canvas* canvas() const;

    void awake() override;
    static void describe(TypeBuilder<UiRect>& t);

private:
    // The parent rectangle's corner in the parent's local space, and its size.
    void parentFrame(Vec2& min, Vec2& size) const;
};

}  // namespace railhop
