// UI tweens write through the components and die with their objects.
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace railhop::testing {
namespace {

class UiTweenTest : public UiTest {
protected:
    TweenSystem& tweens = scene.addService(std::make_unique<TweenSystem>());
    // The owner sits on an object of its own, so a test can destroy a tween's target while the
    // owner lives on.
    Component& owner = scene.createObject("tween owner").addComponent<Component>();
    // Adding 0.5 before the cast rounds to the nearest step count, so a product just below a whole
    // number does not lose a step.
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 10 + 0.5); ++i) scene.step(0.1);
    }
};

TEST_F(UiTweenTest, EachValueRunsFromItsCurrentValueToTheEnd) {
    GameObject& gauge = panel("Gauge", {0, 0}, {100, 100});
    Image& image = *gauge.getComponent<Image>();
    CanvasGroup& group = gauge.addComponent<CanvasGroup>();
    UiRect& rect = *gauge.getComponent<UiRect>();
    image.color = {1, 1, 1, 1};
    rect.setAnchoredPosition({30, -200});

    tweenFill(owner, tweens, image, 0.0f, 1.0);
    tweenColor(owner, tweens, image, Color{1, 0, 0, 0.5f}, 1.0);
    tweenAlpha(owner, tweens, group, 0.0f, 1.0);
    bool done = false;
    tweenAnchoredPositionY(owner, tweens, rect, 300.0f, 1.0).onComplete([&] { done = true; });
    // Halfway, the values are only checked to lie between start and end, which leaves the easing
    // curve free.
    seconds(0.5);
    EXPECT_GT(image.fillAmount(), 0.0f);
    EXPECT_LT(image.fillAmount(), 1.0f);
    EXPECT_GT(group.alpha, 0.0f);
    EXPECT_LT(group.alpha, 1.0f);
    EXPECT_GT(rect.anchoredPosition().y, -200.0f);
    EXPECT_FALSE(done);
    seconds(0.5);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.0f);
    EXPECT_EQ(image.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    // The x of 30 must survive, as the tween moves y alone.
    EXPECT_EQ(rect.anchoredPosition(), Vec2(30, 300));
    EXPECT_TRUE(done);
}

TEST_F(UiTweenTest, ATweenDiesSilentlyWithItsObject) {
    GameObject& timer = panel("Timer", {0, 0}, {10, 10});
    bool completed = false;
    tweenFill(owner, tweens, *timer.getComponent<Image>(), 0.0f, 1.0).onComplete([&] { completed = true; });
    seconds(0.3);
    scene.destroy(timer);
    // In all 1.3 s pass, longer than the tween's 1 s, so a tween that outlived its target would
    // have completed by now.
    seconds(1.0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.runningCount(), 0u);
}

}  // namespace
}  // namespace railhop::testing
