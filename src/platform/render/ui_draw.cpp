/*
 * Turns the scene's UI into shapes, pictures and text in a UiBatch. For each frame, build first
 * loads the pictures of a newly seen scene, then notes which objects are being touched, and then
 * adds the items in the order the UI system lists them. The touched objects must be known before
 * the items, because they decide the colour of buttons. Pictures come from the atlas through
 * pictureOf, which loads missing ones and remembers those that failed.
 */
#include "platform/render/ui_draw.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/font_atlas.h"
#include "platform/render/picture_atlas.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_picture.h"
#include "platform/ui/ui_system.h"

namespace railhop {
namespace {

void alignmentOf(TextAlignment a, TextAlignX& x, TextAlignY& y) {
    // Relies on the enum's values running row by row, three to a row: 5 gives column 2 and row 1,
    // so right and middle. Reordering the enum would change the layout.
    const int i = static_cast<int>(a);
    x = i % 3 == 0 ? TextAlignX::Left : (i % 3 == 1 ? TextAlignX::Centre : TextAlignX::Right);
    y = i / 3 == 0 ? TextAlignY::Top : (i / 3 == 1 ? TextAlignY::Middle : TextAlignY::Bottom);
}

Color darker(const Color& c) { return Color{c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a}; }

/// True when `button`'s object is `hit` or one of its parents.
bool under(const GameObject* hit, const GameObject& button) {
    // Walking up from the hit object lets a touch on a button's child, such as its label, count
    // for the button. A null hit gives false.
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &button) return true;
    return false;
}

/// The colour of a control's image, after its state.
Color controlLook(const GameObject& object, Color c, const std::vector<const GameObject*>& touched) {
    if (const Button* button = object.getComponent<Button>()) {
        // Tested first, so a disabled button does not react to touches. Its colour moves towards
        // grey and dims: (1, 0.5, 0) has grey 0.5 and becomes (0.6, 0.4, 0.2), with alpha at 0.7
        // of its value.
        if (!button->isInteractable()) {
            const float grey = (c.r + c.g + c.b) / 3.0f;
            return Color{(c.r + grey) * 0.4f, (c.g + grey) * 0.4f, (c.b + grey) * 0.4f, c.a * 0.7f};
        }
        if (std::any_of(touched.begin(), touched.end(), [&](const GameObject* hit) { return under(hit, object); }))
            return darker(c);
    }
    if (const HoldControl* hold = object.getComponent<HoldControl>(); hold && hold->pressed()) return darker(c);
    return c;
}

FillEdge linearEdge(FillMethod method, int origin) {
    // Origin 1 is the far edge; other values fall back to left or bottom.
    if (method == FillMethod::Horizontal) return origin == 1 ? FillEdge::Right : FillEdge::Left;
    return origin == 1 ? FillEdge::Top : FillEdge::Bottom;
}

FillEdge radialStart(int origin) {
    switch (origin) {
        case 1: return FillEdge::Right;
        case 2: return FillEdge::Top;
        case 3: return FillEdge::Left;
        default: return FillEdge::Bottom;
    }
}

ShapeFill fillOf(const Image& image) {
    ShapeFill fill;
    fill.amount = image.fillAmount();
    fill.clockwise = image.fillClockwise;
    switch (image.fillMethod) {
        // Keeps the default kind Whole, for which addPicture ignores the amount.
        case FillMethod::None: break;
        case FillMethod::Horizontal:
        case FillMethod::Vertical:
            fill.kind = ShapeFill::Kind::Linear;
            fill.edge = linearEdge(image.fillMethod, image.fillOrigin);
            break;
        case FillMethod::Radial360:
            fill.kind = ShapeFill::Kind::Radial;
            fill.edge = radialStart(image.fillOrigin);
            break;
    }
    return fill;
}

}  // namespace

UiDrawList::UiDrawList() = default;
UiDrawList::~UiDrawList() = default;

const AtlasPicture* UiDrawList::pictureOf(Scene& scene, PictureAtlas& pictures, const std::string& path) {
    if (const AtlasPicture* known = pictures.find(path)) return known;
    // A path that failed before is not tried again, so a bad file costs one read and one log line
    // instead of one per frame.
    if (std::find(unreadable_.begin(), unreadable_.end(), path) != unreadable_.end()) return nullptr;
    Picture picture;
    std::string error;
    const AtlasPicture* placed = nullptr;
    if (loadPicture(assetsDir_, path, picture, error))
        placed = pictures.add(path, picture.width, picture.height, picture.rgba.data(), error);
    // Reached both when the file cannot be loaded and when the atlas does not take it; error then
    // holds the reason from whichever failed.
    if (!placed) {
        unreadable_.push_back(path);
        scene.log().write("ui picture " + path + ": " + error);
    }
    return placed;
}

void UiDrawList::preload(Scene& scene, PictureAtlas& pictures) {
    // Runs again only when the build index changes. A sprite set later is loaded by build when its
    // item is first drawn.
    if (scene.buildIndex() == preloadedScene_) return;
    preloadedScene_ = scene.buildIndex();
    std::vector<Image*> images;
    scene.findComponents(images);
    for (const Image* image : images)
        if (!image->sprite.empty()) pictureOf(scene, pictures, image->sprite);
}

void UiDrawList::build(Scene& scene, UiSystem& ui, const Input* input, const FontAtlas& font, PictureAtlas& pictures,
                       UiBatch& batch) {
    preload(scene, pictures);
    touched_.clear();
    if (input) {
        for (int i = 0; i < input->touchCount(); ++i) {
            const Touch& touch = input->getTouch(i);
            // A finger just lifted no longer darkens its button, even while the input still lists
            // the touch.
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) continue;
            if (const GameObject* hit = ui.hitTest(scene, touch.position)) touched_.push_back(hit);
        }
    }
    items_.clear();
    ui.buildDrawList(scene, items_);
    for (const UiDrawItem& item : items_) {
        // A local frame in canvas pixels: origin at the bottom-left corner, axes along the edges.
        const Vec2 origin(item.corners[0]);
        // Corners 0, 1 and 3 are bottom left, top left and bottom right; the axes taken from them
        // carry any rotation into the batch.
        const Vec2 across = Vec2(item.corners[3]) - origin;
        const Vec2 up = Vec2(item.corners[1]) - origin;
        const float scale = item.scale > 0 ? item.scale : 1.0f;
        const float w = glm::length(across), h = glm::length(up);
        // Skips collapsed items, whose axes could not be normalised below.
        if (w <= 0 || h <= 0) continue;
        // One local unit spans scale canvas pixels: an item 200 wide at scale 2 is 100 units wide,
        // and a font size of 20 comes out 40 pixels high. Borders scale the same way.
        batch.setFrame(origin, across / w * scale, up / h * scale);
        const PixelRect local{0, 0, w / scale, h / scale};
        if (item.kind == UiDrawItem::Kind::Image && item.image) {
            const Image& image = *item.image;
            const Color c = controlLook(*item.object, item.color, touched_);
            // Without a sprite, or when it cannot be loaded, the image falls through to a plain
            // shape with the same colour and fill.
            if (const AtlasPicture* place = image.sprite.empty() ? nullptr : pictureOf(scene, pictures, image.sprite)) {
                batch.addPicture(local, c, PictureLook{*place, image.border, image.borderScale}, fillOf(image));
                continue;
            }
            switch (image.fillMethod) {
                case FillMethod::None: batch.addRect(local, c); break;
                case FillMethod::Horizontal:
                case FillMethod::Vertical:
                    batch.addLinearFill(local, c, image.fillAmount(), linearEdge(image.fillMethod, image.fillOrigin));
                    break;
                case FillMethod::Radial360:
                    batch.addRadialFill(local, c, image.fillAmount(), radialStart(image.fillOrigin), image.fillClockwise);
                    break;
            }
        } else if (item.kind == UiDrawItem::Kind::Text && item.text && !item.text->text.empty()) {
            TextAlignX ax;
            TextAlignY ay;
            alignmentOf(item.text->alignment, ax, ay);
            batch.addText(font, item.text->text, local, item.text->fontSize, item.color, ax, ay);
        }
    }
    // Puts back the identity, so that whatever is added next is in canvas pixels and not in the
    // last item's frame.
    batch.resetFrame();
}

}  // namespace railhop
