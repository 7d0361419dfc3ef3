#pragma once
// What UI objects show: text labels, images (colour and fill) and canvas groups (fading).
//
// A graphic's component enabled flag shows or hides it. `raycastTarget` makes it catch
// touches: a panel with a raycast-target image keeps touches from whatever lies behind it.
#include <string>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/math.h"

namespace railhop {

class GameObject;

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
template <>
struct EnumNames<TextAlignment> {
    static constexpr EnumName<TextAlignment> list[] = {
        {TextAlignment::TopLeft, "topLeft"},       {TextAlignment::Top, "top"},
        {TextAlignment::TopRight, "topRight"},     {TextAlignment::Left, "left"},
        {TextAlignment::Center, "center"},         {TextAlignment::Right, "right"},
        {TextAlignment::BottomLeft, "bottomLeft"}, {TextAlignment::Bottom, "bottom"},
        {TextAlignment::BottomRight, "bottomRight"}};
};

class Text : public Component {
public:
    std::string text;            ///< "\n" starts a new line. Scene field "text"
    float fontSize = 36;         ///< canvas pixels. Scene field "fontSize"
    Color color{1, 1, 1, 1};     ///< scene field "color"
    TextAlignment alignment = TextAlignment::Center;  ///< scene field "alignment": "topLeft" ... "bottomRight"
    bool raycastTarget = false;  ///< labels let touches through to what they sit on

    void setText(const std::string& value) { text = value; }
    static void describe(TypeBuilder<Text>& t);
};

/// How an image is cut by its fill amount.
enum class FillMethod {
    None,        ///< always whole
    Horizontal,  ///< origin 0: from the left edge, 1: from the right
    Vertical,    ///< origin 0: from the bottom edge, 1: from the top
    Radial360,   ///< a sweep about the centre; origin 0: from the bottom, 1: right, 2: top, 3: left
};
template <>
struct EnumNames<FillMethod> {
    static constexpr EnumName<FillMethod> list[] = {{FillMethod::None, "none"},
                                                    {FillMethod::Horizontal, "horizontal"},
                                                    {FillMethod::Vertical, "vertical"},
                                                    {FillMethod::Radial360, "radial360"}};
};

/// A rectangle in its colour, or a picture tinted by it (the picture's colours times `color`).
/// A picture with a border is drawn in nine slices: the corners keep their size, the edges
/// stretch along, the middle both ways, so one rounded panel serves every size. A rectangle
/// smaller than its borders shrinks all four corners by the same factor, so they stay round.
class Image : public Component {
public:
    Color color{1, 1, 1, 1};          ///< scene field "color"
    /// The picture, a PNG path under the assets folder ("images/coin.png"); empty: a plain
    /// rectangle. Checked with the scene: a missing or broken file is an error. Scene field "sprite"
    std::string sprite;
    /// The picture's nine-slice border: left, top, right, bottom, in the picture's pixels
    /// (0: no slicing that side). Scene field "border"
    Vec4 border{0, 0, 0, 0};
    /// Canvas pixels per picture pixel of the border: 1 draws the corners as the picture has them
    /// on the 1080 x 1920 canvas. Scene field "borderScale"
    float borderScale = 1.0f;
    FillMethod fillMethod = FillMethod::None;  ///< scene field "fillMethod": "none", "horizontal", "vertical" or "radial360"
    int fillOrigin = 0;               ///< see FillMethod. Scene field "fillOrigin"
    bool fillClockwise = true;        ///< radial sweep direction. Scene field "fillClockwise"
    bool raycastTarget = true;        ///< catches touches. Scene field "raycastTarget"

    /// Shown part, 0..1 (values written outside the range read back clamped).
    float fillAmount() const;
    void setFillAmount(float amount);
    Color getColor() const { return color; }
    void setColor(const Color& c) { color = c; }

    static void describe(TypeBuilder<Image>& t);

private:
    float fill_ = 1.0f;  // scene field "fillAmount"
};

/// Fades and locks a whole subtree.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;          ///< multiplies the alpha of everything below. Scene field "alpha"
    bool interactable = true;    ///< false: buttons and hold controls below ignore touches (still block them)
    bool blocksRaycasts = true;  ///< false: nothing below catches touches; they pass through

    float getAlpha() const { return alpha; }
    void setAlpha(float a) { alpha = a; }
    static void describe(TypeBuilder<CanvasGroup>& t);
};

/// The alpha a subtree's groups give `object`: the product of the enabled groups' alphas on it
/// and every parent (1 without groups).
float effectiveAlpha(const GameObject& object);
/// False when an enabled group on `object` or a parent is not interactable.
bool groupsAllowInteraction(const GameObject& object);
/// False when an enabled group on `object` or a parent does not block raycasts.
bool groupsAllowRaycasts(const GameObject& object);

}  // namespace railhop
