// Fading groups, fills and sliders, and the draw list the renderer reads.
#include <vector>

#include "ui_fixture.h"

namespace railhop::testing {
namespace {

using GraphicsTest = UiTest;

// Each enabled group on the way up multiplies in: 0.5 × 0.4 = 0.2 for the icon. Disabling the
// inner group takes its factor out, which leaves 0.5. The canvas object lies above both groups and
// stays at 1.
TEST_F(GraphicsTest, CanvasGroupAlphaMultipliesDownTheTree) {
    GameObject& card = panel("Card", {0, 0}, {100, 100});
    GameObject& inner = panel("Inner", {0, 0}, {50, 50}, &card);
    GameObject& icon = panel("Icon", {0, 0}, {10, 10}, &inner);
    card.addComponent<CanvasGroup>().alpha = 0.5f;
    CanvasGroup& innerGroup = inner.addComponent<CanvasGroup>();
    innerGroup.alpha = 0.4f;
    EXPECT_FLOAT_EQ(effectiveAlpha(card), 0.5f);
    EXPECT_FLOAT_EQ(effectiveAlpha(icon), 0.2f);
    innerGroup.setEnabled(false);
    EXPECT_FLOAT_EQ(effectiveAlpha(icon), 0.5f);
    EXPECT_FLOAT_EQ(effectiveAlpha(canvasObject), 1.0f);

    icon.getComponent<Image>()->color = {1, 0, 0, 0.5f};
    std::vector<UiDrawItem> items;
    ui.buildDrawList(scene, items);
    // A parent is listed before its children, so the icon, the deepest of the three panels, comes
    // last. Its own alpha is multiplied by the group's: 0.5 × 0.5 = 0.25.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].object, &icon);
    EXPECT_FLOAT_EQ(items[2].color.a, 0.25f);
}

TEST_F(GraphicsTest, DrawListFollowsDrawOrderAndSkipsHiddenGraphics) {
    GameObject& a = panel("A", {0, 0}, {10, 10});
    GameObject& b = panel("B", {0, 0}, {10, 10});
    box("Label", {0, 0}, {10, 10}, &a).addComponent<Text>().text = "Level 3";
    box("Off", {0, 0}, {10, 10}).addComponent<Image>().setEnabled(false);
    panel("Inactive", {0, 0}, {10, 10}, &b).setActive(false);
    std::vector<UiDrawItem> items;
    ui.buildDrawList(scene, items);
    // Five graphics exist, but the disabled image and the inactive object are left out. The label
    // comes straight after its parent A and before the sibling B.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].object->name(), "A");
    EXPECT_EQ(items[1].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[1].text->text, "Level 3");
    EXPECT_EQ(items[2].object->name(), "B");
}

TEST_F(GraphicsTest, SliderClampsForDisplayOnlyAndDrivesItsFillBar) {
    GameObject& health = box("Health", {0, 0}, {400, 40});
    GameObject& bar = box("Bar", {0, 0}, {0, 0}, &health);
    UiRect& barRect = *bar.getComponent<UiRect>();
    Slider& slider = health.addComponent<Slider>();
    slider.fillRect = &barRect;
    slider.maxValue = 4;
    struct Case {
        float value, normalized;
    } cases[] = {{2, 0.5f}, {-1, 0}, {9, 1}, {4, 1}, {0, 0}};
    for (const Case& c : cases) {
        slider.value = c.value;
        EXPECT_FLOAT_EQ(slider.normalizedValue(), c.normalized) << c.value;
        // The stored value keeps what was assigned, −1 or 9 included; only the normalized reading
        // is limited to 0 to 1.
        EXPECT_FLOAT_EQ(slider.value, c.value);
    }
    slider.value = 3;
    bar.addComponent<Image>();
    std::vector<UiDrawItem> items;
    // Building the draw list is what applies the slider to its bar: 3 of 4 moves the right anchor
    // to 0.75, and 0.75 × 400 gives a width of 300.
    ui.buildDrawList(scene, items);
    EXPECT_FLOAT_EQ(barRect.anchorMax.x, 0.75f);
    EXPECT_FLOAT_EQ(barRect.size().x, 300.0f);
    // Minimum and maximum are equal here, so the reading cannot come from dividing by the range.
    slider.minValue = slider.maxValue = 1;  // an empty range shows nothing
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.0f);
}

TEST_F(GraphicsTest, ImageFillIsClampedToWhole) {
    Image& gauge = panel("Gauge", {0, 0}, {10, 10}).getComponent<Image>()[0];
    gauge.fillMethod = FillMethod::Radial360;
    gauge.setFillAmount(1.5f);
    EXPECT_FLOAT_EQ(gauge.fillAmount(), 1.0f);
    gauge.setFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(gauge.fillAmount(), 0.0f);
    gauge.setFillAmount(0.3f);
    EXPECT_FLOAT_EQ(gauge.fillAmount(), 0.3f);
}

}  // namespace
}  // namespace railhop::testing
