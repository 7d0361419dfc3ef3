// A small HUD of pictures drawn into a real GL context at 540 x 960 (half the reference canvas):
// a nine-slice panel tinted blue with rounded corners, icons in their own colours, a bar filled
// half way under its frame, a button and text, in a few draw calls. The picture is written to
// the temporary folder for a look (the test's output names the file). Needs a display (Xvfb) or
// Mesa's surfaceless EGL; without either the test skips.
#include <iostream>

#include <gtest/gtest.h>

#include "gl_test_context.h"
#include "temp_path.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_draw.h"
#include "platform/scene_io/scene_file.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace railhop {
namespace {

constexpr int kWidth = 540, kHeight = 960;

struct Pixel {
    int r, g, b;
};

class HudPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gl_.open(false, kWidth, kHeight, why)) GTEST_SKIP() << why;
        std::string error;
        ASSERT_TRUE(renderer_.init("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, error)) << error;
        registerUiTypes(types_);
        scene_ = std::make_unique<Scene>(types_);
        UiSystem& ui = scene_->addService(std::make_unique<UiSystem>());
        loadSceneFile(*scene_, RAILHOP_TEST_SCENE, RAILHOP_TEST_ASSETS_DIR "/templates");
        std::vector<Canvas*> canvases;
        scene_->findComponents(canvases);
        for (Canvas* c : canvases) c->setScreenSize(kWidth, kHeight);
        scene_->step(1.0 / 60.0);
        list_.setAssetsDir(RAILHOP_TEST_ASSETS_DIR);
        renderer_.setUiSource([this, &ui](Scene& s, UiBatch& batch, Vec2) {
            list_.build(s, ui, nullptr, renderer_.font(), renderer_.pictures(), batch);
        });
        renderer_.draw(*scene_, kWidth, kHeight, Vec2(kWidth, kHeight));
        Renderer::readPixels(kWidth, kHeight, pixels_);
        const std::string picture = testTempPath("hud-pictures.png");
        writePng(picture, kWidth, kHeight, pixels_);
        std::cout << "the picture: " << picture << "\n";
    }
    /// The pixel at canvas point (x, y) of the 1080 x 1920 reference, y up from the bottom.
    Pixel at(float x, float y) const {
        const int px = static_cast<int>(x * 0.5f), py = kHeight - 1 - static_cast<int>(y * 0.5f);
        const std::size_t i = (static_cast<std::size_t>(py) * kWidth + static_cast<std::size_t>(px)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    static void expectNear(Pixel p, Pixel want, int tolerance, const char* what) {
        EXPECT_NEAR(p.r, want.r, tolerance) << what;
        EXPECT_NEAR(p.g, want.g, tolerance) << what;
        EXPECT_NEAR(p.b, want.b, tolerance) << what;
    }

    // Declared first so it goes last: the renderer's GL objects go while the context exists.
    railhop::testing::GlTestContext gl_;
    Renderer renderer_;
    ComponentTypes types_;
    std::unique_ptr<Scene> scene_;
    UiDrawList list_;
    std::vector<std::uint8_t> pixels_;
};

TEST_F(HudPicturesTest, PanelIconsAndBarShowTheirPicturesInAFewDrawCalls) {
    const Pixel sky{140, 204, 245};  // the renderer's default sky
    // The panel: 800 x 560 about (540, 1160), so from (140, 880) to (940, 1440).
    expectNear(at(880, 1000), {0x3f, 0xa3, 0xff}, 3, "the panel's white middle, tinted");
    expectNear(at(143, 883), sky, 3, "outside its rounded bottom-left corner");
    expectNear(at(937, 1437), sky, 3, "outside its rounded top-right corner");
    const Pixel rim = at(146, 1160);
    EXPECT_LT(rim.r + rim.g + rim.b, 200) << "its dark outline at the left edge";
    // The corners keep their size: the outline is as thick across the bottom as down the side.
    const Pixel bottomRim = at(540, 886);
    EXPECT_LT(bottomRim.r + bottomRim.g + bottomRim.b, 200) << "the outline at the bottom edge";

    const Pixel coin = at(200 + 64 + 20, 1390 - 64);  // beside the slot in its middle
    EXPECT_GT(coin.r, 200);
    EXPECT_GT(coin.g, 120);
    EXPECT_LT(coin.b, 90) << "the coin in its own gold";

    // The fuel bar, 500 wide from x = 350, half filled in green, under its clear-middle frame.
    const Pixel filled = at(350 + 125, 1194 - 28), empty = at(350 + 375, 1194 - 28);
    EXPECT_GT(filled.g, 180);
    EXPECT_LT(filled.r, 120) << "the filled half";
    expectNear(empty, {0x3f, 0xa3, 0xff}, 3, "the empty half shows the panel through the frame");

    const Pixel star = at(540, 600);
    EXPECT_GT(star.r, 200);
    EXPECT_LT(star.b, 120) << "the star";

    // Runs of pictures and of text, in draw order.
    EXPECT_EQ(renderer_.stats().drawCalls, 5) << "panel+coin | 1250 | fuel, bar, frame, button | PLAY | star";
}

}  // namespace
}  // namespace railhop
