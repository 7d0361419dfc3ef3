/*
 * Places the canvas and converts between anchored layout and transforms. Positions live in the
 * transforms; sizes are worked out on demand by climbing to the nearest rectangle or canvas above,
 * which may climb further in turn. A screen change therefore has to save the anchored positions,
 * switch the canvas size and write them back, in that order. Hit tests and corners go through the
 * transforms, so rotation and scale count.
 */
#include "platform/ui/ui_rect.h"

#include <algorithm>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/types.h"
#include "platform/ui/ui_cast.h"
#include "platform/ui/ui_system.h"

namespace railhop {

// ---- Canvas ----

void Canvas::describe(TypeBuilder<Canvas>& t) { t.field("sortOrder", &Canvas::sortOrder); }

void Canvas::awake() {
    placeRoot();
    if (auto* ui = scene().findService<UiSystem>()) ui->addCanvas(*this);
}

// Overwrites any pose the canvas object had, since the conversions to and from canvas pixels rely
// on this one.
void Canvas::placeRoot() {
    Transform& t = transform();
    t.setLocalPosition({0, 0, 0});
    t.setLocalRotation(Quat(1, 0, 0, 0));
    t.setLocalScale({scale_, scale_, scale_});
}

namespace {
// Adds an object's rectangle before those of its children, the order setScreenSize needs when it
// writes positions back.
void collectRects(GameObject& object, std::vector<UiRect*>& out) {
    if (auto* r = ui_detail::find<UiRect>(object)) out.push_back(r);
    for (Transform* child : object.transform().children()) collectRects(child->gameObject(), out);
}
}  // namespace

void Canvas::setScreenSize(int width, int height) {
    // A zero or negative size counts as 1 pixel, which keeps the scale above 0 for the divisions
    // below.
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    // A 2160 x 4800 screen gives min(2, 2.5) = 2 and so a canvas of 1080 x 2400: the width fits
    // and the height grows.
    const float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
    if (scale == scale_ && size_ == Vec2(w / scale, h / scale)) return;
    std::vector<UiRect*> rects;
    collectRects(gameObject(), rects);
    std::vector<Vec2> anchored;
    anchored.reserve(rects.size());
    // Read while size_ still has the old value, because anchoredPosition() measures against the
    // current canvas size.
    for (UiRect* r : rects) anchored.push_back(r->anchoredPosition());
    scale_ = scale;
    size_ = {w / scale, h / scale};
    placeRoot();
    // Parents come before children, and sizes do not depend on positions, so one pass will do.
    for (std::size_t i = 0; i < rects.size(); ++i) rects[i]->setAnchoredPosition(anchored[i]);
}

Vec2 Canvas::toCanvas(const Vec3& world) const {
    const Vec3 local = transform().inverseTransformPoint(world);
    return {local.x, local.y};
}

Vec3 Canvas::toWorld(Vec2 canvasPoint) const { return transform().transformPoint({canvasPoint.x, canvasPoint.y, 0}); }

// ---- UiRect ----

void UiRect::describe(TypeBuilder<UiRect>& t) {
    t.field("anchorMin", &UiRect::anchorMin);
    t.field("anchorMax", &UiRect::anchorMax);
    t.field("pivot", &UiRect::pivot);
    t.field("sizeDelta", &UiRect::sizeDelta);
    t.field("anchoredPosition", &UiRect::anchoredPositionAtCreation);
    t.op("setAnchoredPositionY", &UiRect::setAnchoredPositionY);
}

void UiRect::awake() { setAnchoredPosition(anchoredPositionAtCreation); }

// Takes the nearest ancestor with a canvas or a rectangle and passes over plain objects between. A
// canvas has its local origin at the corner, a rectangle at its pivot: a 200 x 100 parent with a
// centred pivot gives the corner (-100, -50). An object holding both counts as a canvas.
void UiRect::parentFrame(Vec2& min, Vec2& size) const {
    for (Transform* p = transform().parent(); p; p = p->parent()) {
        GameObject& o = p->gameObject();
        if (auto* c = ui_detail::find<Canvas>(o)) {
            min = {0, 0};
            size = c->size();
            return;
        }
        if (auto* r = ui_detail::find<UiRect>(o)) {
            size = r->size();
            min = -r->pivot * size;
            return;
        }
    }
    min = {0, 0};
    size = {Canvas::kReferenceWidth, Canvas::kReferenceHeight};
}

Vec2 UiRect::parentSize() const {
    Vec2 min, size;
    parentFrame(min, size);
    return size;
}

// With anchors 0 and 1 across a 1080 wide parent, a sizeDelta of -40 gives 1040; with equal
// anchors the parent's size drops out.
Vec2 UiRect::size() const { return parentSize() * (anchorMax - anchorMin) + sizeDelta; }

Vec2 UiRect::anchoredPosition() const {
    Vec2 min, size;
    parentFrame(min, size);
    // Across a 1080 wide canvas, anchors 0 and 1 with pivot 0.5 put the reference at 540, so a
    // local x of 600 reads as 60.
    const Vec2 reference = min + size * (anchorMin + (anchorMax - anchorMin) * pivot);
    const Vec3& local = transform().localPosition();
    return Vec2(local.x, local.y) - reference;
}

void UiRect::setAnchoredPosition(Vec2 position) {
    Vec2 min, size;
    parentFrame(min, size);
    // Must stay the same formula as in anchoredPosition(), or a saved position would not survive
    // being written back.
    const Vec2 reference = min + size * (anchorMin + (anchorMax - anchorMin) * pivot);
    const Vec3& local = transform().localPosition();
    transform().setLocalPosition({reference.x + position.x, reference.y + position.y, local.z});
}

UiBox UiRect::localBox() const {
    const Vec2 s = size();
    return {-pivot * s, (Vec2(1, 1) - pivot) * s};
}

Canvas* UiRect::canvas() const {
    // Starts at this object, unlike parentFrame, which starts at its parent.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = ui_detail::find<Canvas>(t->gameObject())) return c;
    return nullptr;
}

bool UiRect::containsCanvasPoint(Vec2 canvasPoint) const {
    const Canvas* c = canvas();
    // Without a canvas the point is taken as a world position at z = 0.
    const Vec3 world = c ? c->toWorld(canvasPoint) : Vec3(canvasPoint, 0);
    const Vec3 local = transform().inverseTransformPoint(world);
    return localBox().contains({local.x, local.y});
}

void UiRect::worldCorners(Vec3 out[4]) const {
    const UiBox b = localBox();
    const Transform& t = transform();
    out[0] = t.transformPoint({b.min.x, b.min.y, 0});
    out[1] = t.transformPoint({b.min.x, b.max.y, 0});
    out[2] = t.transformPoint({b.max.x, b.max.y, 0});
    out[3] = t.transformPoint({b.max.x, b.min.y, 0});
}

Vec2 UiRect::canvasCentre() const {
    const UiBox b = localBox();
    // The box's middle is used because the transform's position is the pivot, which may lie off
    // centre.
    const Vec3 world = transform().transformPoint({(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, 0});
    const Canvas* c = canvas();
    return c ? c->toCanvas(world) : Vec2(world);
}

}  // namespace railhop
