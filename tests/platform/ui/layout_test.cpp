// Rectangles on the canvas: anchors, pivots, stretching, screen sizes and pop-ups placed in pixels.
#include "ui_fixture.h"

namespace railhop::testing {
namespace {

using LayoutTest = UiTest;

// The anchor lies at (540, 1920) on the 1080 × 1920 canvas, so 100 down gives (540, 1820). That
// point is the top centre of the rectangle, which therefore spans x 440 to 640 and y 1770 to 1820;
// the probes lie one unit inside or outside those edges.
TEST_F(LayoutTest, AnchoredPositionIsMeasuredFromTheAnchorsBlendedByThePivot) {
    GameObject& o = scene.createObject("TopBar", &canvasObject);
    UiRect& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {0.5f, 1.0f};  // top centre
    r.pivot = {0.5f, 1.0f};
    r.sizeDelta = {200, 50};
    // Set after the anchors and pivot, since the offset is turned into a local position using
    // them.
    r.setAnchoredPosition({0, -100});
    EXPECT_EQ(o.transform().localPosition(), Vec3(540, 1820, 0));
    EXPECT_EQ(r.anchoredPosition(), Vec2(0, -100));
    EXPECT_TRUE(r.containsCanvasPoint({441, 1771}));
    EXPECT_FALSE(r.containsCanvasPoint({439, 1800}));
    EXPECT_FALSE(r.containsCanvasPoint({540, 1821}));

    // A child anchored to its parent's bottom-right corner.
    GameObject& c = scene.createObject("Badge", &o);
    UiRect& cr = c.addComponent<UiRect>();
    cr.anchorMin = cr.anchorMax = {1, 0};
    cr.sizeDelta = {20, 20};
    cr.setAnchoredPosition({-10, 10});
    // The parent's bottom-right corner is at (640, 1770); adding (−10, 10) gives this point.
    EXPECT_EQ(c.transform().position(), Vec3(630, 1780, 0));
}

TEST_F(LayoutTest, StretchedAnchorsSpanTheParentPlusSizeDelta) {
    GameObject& o = scene.createObject("Backdrop", &canvasObject);
    UiRect& r = o.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {-40, -40};  // a 20 px margin all round
    r.setAnchoredPosition({0, 0});
    // The anchors span the whole canvas, and sizeDelta is added to that span: 1080 − 40 by 1920 −
    // 40.
    EXPECT_EQ(r.size(), Vec2(1040, 1880));
    EXPECT_EQ(o.transform().localPosition(), Vec3(540, 960, 0));
    EXPECT_TRUE(r.containsCanvasPoint({21, 21}));
    EXPECT_FALSE(r.containsCanvasPoint({19, 500}));
}

TEST_F(LayoutTest, SceneAnchoredPositionIsAppliedWhenTheObjectIsCreated) {
    GameObject& o = scene.createObject("Label", &canvasObject);
    o.transform().setLocalPosition({1, 2, 7});
    auto rect = std::make_shared<UiRect>();
    rect->anchorMin = rect->anchorMax = {0, 0};
    // Filled in before the component is attached, because attaching is the step that applies it; x
    // and y of the old position are replaced.
    rect->anchoredPositionAtCreation = {30, 40};
    scene.attachComponent(o, rect, types.find(typeid(UiRect)));
    EXPECT_EQ(o.transform().localPosition(), Vec3(30, 40, 7));  // depth is left alone
}

// The top box hangs from the upper edge, so it follows the height: 1920 − 110 = 1810, and 2340 −
// 110 = 2230. The bottom box keeps its place. At half size the layout numbers are unchanged and
// only world positions shrink, 1810 × 0.5 = 905.
TEST_F(LayoutTest, ATallerScreenGrowsTheCanvasAndKeepsAnchoredLayout) {
    UiRect& topRect = boxRect("Top", {0, 0}, {100, 100});
    topRect.anchorMin = topRect.anchorMax = {0, 1};
    topRect.setAnchoredPosition({10, -110});
    GameObject& top = topRect.gameObject();
    GameObject& bottom = box("Bottom", {10, 10}, {100, 100});

    canvas.setScreenSize(1080, 2340);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
    EXPECT_EQ(canvas.size(), Vec2(1080, 2340));
    EXPECT_EQ(top.transform().position(), Vec3(10, 2230, 0));
    EXPECT_EQ(bottom.transform().position(), Vec3(10, 10, 0));

    canvas.setScreenSize(540, 960);  // a half-size screen: same layout, world units are screen pixels
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
    EXPECT_EQ(canvas.size(), Vec2(1080, 1920));
    EXPECT_EQ(top.transform().localPosition(), Vec3(10, 1810, 0));
    EXPECT_EQ(top.transform().position(), Vec3(5, 905, 0));
}

TEST_F(LayoutTest, APopUpCreatedAtAScreenPositionStaysThereUnderTheCanvas) {
    canvas.setScreenSize(540, 960);
    GameObject& smile = scene.createTemplateObject("smile");
    UiRect& tr = smile.addComponent<UiRect>();
    tr.sizeDelta = {80, 80};
    smile.addComponent<Image>();

    // Screen pixel (270, 480) is the middle of the screen, 5 units in front of the camera.
    GameObject& copy = scene.instantiate(smile, Vec3(270 + 20, 480 + 50, 5), Quat(1, 0, 0, 0));
    // Passing true keeps the world position, so the pop-up does not jump when it comes under the
    // scaled canvas. The local scale is set afterwards, so the half is relative to the canvas.
    copy.transform().setParent(&canvasObject.transform(), true);
    copy.transform().setLocalScale({0.5f, 0.5f, 0.5f});
    EXPECT_EQ(copy.transform().position(), Vec3(290, 530, 5));
    const Vec2 centre = canvas.toCanvas(copy.transform().position());
    // World pixels divided by the scale factor of 0.5: 290 becomes 580 and 530 becomes 1060.
    EXPECT_EQ(centre, Vec2(580, 1060));
    EXPECT_EQ(hitName(centre + Vec2(19, 19)), "smile");  // 80 px at half scale: 40 px across
    EXPECT_EQ(hitName(centre + Vec2(21, 0)), "");
}

TEST_F(LayoutTest, RotatedRectanglesAreHitWhereTheyAreDrawn) {
    UiRect& r = boxRect("Handle", {0, 0}, {200, 20});
    GameObject& handle = r.gameObject();
    r.pivot = {0.5f, 0.5f};
    r.setAnchoredPosition({500, 500});
    handle.addComponent<Image>();
    // The rectangle now covers x 490 to 510 and y 400 to 600. The second probe, (590, 505), would
    // be inside only if the turn were ignored.
    handle.transform().setLocalEulerAngles({0, 0, 90});  // now 20 wide, 200 tall
    EXPECT_TRUE(r.containsCanvasPoint({505, 590}));
    EXPECT_FALSE(r.containsCanvasPoint({590, 505}));
    Vec3 corners[4];
    r.worldCorners(corners);
    // Corner 0 is the bottom-left of the unturned rectangle, (−100, −10) from the pivot. A quarter
    // turn takes that to (10, −100), which gives (510, 400).
    EXPECT_NEAR(corners[0].x, 510, 1e-3);
    EXPECT_NEAR(corners[0].y, 400, 1e-3);
}

}  // namespace
}  // namespace railhop::testing
