// The canvas as quads: UI objects laid out on a scaled canvas land on the right screen pixels,
// fills cut the right part, groups fade, and controls show their state.
#include "platform/core/types.h"
#include "platform/render/ui_draw.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/font_atlas.h"
#include "platform/render/picture_atlas.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace railhop {
namespace {

// Each test makes rectangles with panel(), calls build() to turn the scene into vertices, and
// checks the vertices directly or through min() and max(), which give the bounds of all that was
// drawn, in screen pixels.
class UiDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerUiTypes(types_);
        scene_ = std::make_unique<Scene>(types_);
        input_ = &scene_->addService(std::make_unique<Input>());
        ui_ = &scene_->addService(std::make_unique<UiSystem>());
        GameObject& root = scene_->createObject("canvas");
        canvas_ = &root.addComponent<Canvas>();
        canvas_->setScreenSize(540, 960);  // half the reference: one canvas pixel is half a screen pixel
        // The font is read from a fixed system path. Without that file each test of this fixture
        // stops here with the loader's message.
        std::string error;
        ASSERT_TRUE(font_.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error)) << error;
    }

    /// A 200 x 100 rectangle whose bottom-left corner is at canvas (100, 300).
    GameObject& panel(const std::string& name, GameObject* parent = nullptr) {
        // With no parent given the object hangs directly under the canvas.
        GameObject& o = scene_->createObject(name, parent ? parent : &canvas_->gameObject());
        UiRect& r = o.addComponent<UiRect>();
        // Both anchors sit on one point, so the rectangle does not stretch with its parent and
        // sizeDelta is its whole size. The pivot at {0, 0} makes the anchored position that of the
        // bottom-left corner.
        r.anchorMin = r.anchorMax = {0, 0};
        r.pivot = {0, 0};
        r.sizeDelta = {200, 100};
        if (!parent) r.setAnchoredPosition({100, 300});
        return o;
    }

    void build() {
        // Clearing first means the vertices come from this build alone. The atlases and list_ are
        // kept between builds, which the picture tests depend on.
        batch_.clear();
        list_.build(*scene_, *ui_, input_, font_, pictures_, batch_);
    }
    Vec2 min() const {
        // Starts beyond any real position, so an empty batch yields 1e9 and fails the position
        // checks instead of passing by chance.
        Vec2 m{1e9f, 1e9f};
        for (const UiVertex& v : batch_.vertices()) m = glm::min(m, v.position);
        return m;
    }
    Vec2 max() const {
        Vec2 m{-1e9f, -1e9f};
        for (const UiVertex& v : batch_.vertices()) m = glm::max(m, v.position);
        return m;
    }

    ComponentTypes types_;
    std::unique_ptr<Scene> scene_;
    // These three point to objects the scene owns, so they are good only while scene_ lives.
    Input* input_ = nullptr;
    UiSystem* ui_ = nullptr;
    Canvas* canvas_ = nullptr;
    FontAtlas font_;
    PictureAtlas pictures_;
    UiBatch batch_;
    UiDrawList list_;
};

TEST_F(UiDrawTest, ImagesLandOnScreenPixelsOfTheScaledCanvas) {
    Image& image = panel("image").addComponent<Image>();
    image.color = Color{1, 0, 0, 1};
    build();
    ASSERT_EQ(batch_.triangleCount(), 2u);
    // The scale is one half: x runs from 100 to 300 on the canvas and 50 to 150 on screen, y from
    // 300 to 400 and 150 to 200.
    EXPECT_NEAR(min().x, 50, 1e-3f);
    EXPECT_NEAR(min().y, 150, 1e-3f);
    EXPECT_NEAR(max().x, 150, 1e-3f);
    EXPECT_NEAR(max().y, 200, 1e-3f);
    EXPECT_EQ(batch_.vertices()[0].color, (Vec4{1, 0, 0, 1}));
}

TEST_F(UiDrawTest, FillsCutTheImageFromTheirOrigin) {
    Image& image = panel("bar").addComponent<Image>();
    image.fillMethod = FillMethod::Horizontal;
    image.fillOrigin = 1;  // from the right
    image.setFillAmount(0.25f);
    build();
    // The bar is 100 screen pixels wide. A quarter is 25, kept at the right end, so it covers 125
    // to 150.
    EXPECT_NEAR(min().x, 150 - 25, 1e-3f);
    EXPECT_NEAR(max().x, 150, 1e-3f);

    image.fillMethod = FillMethod::Vertical;
    image.fillOrigin = 0;  // from the bottom
    image.setFillAmount(0.5f);
    build();
    EXPECT_NEAR(min().y, 150, 1e-3f);
    // Half of the 50 pixel height, kept at the bottom: 150 to 175.
    EXPECT_NEAR(max().y, 175, 1e-3f);
}

TEST_F(UiDrawTest, GroupsFadeEverythingBelowThem) {
    GameObject& outer = panel("outer");
    outer.addComponent<CanvasGroup>().alpha = 0.5f;
    outer.addComponent<Image>();
    GameObject& inner = panel("inner", &outer);
    inner.addComponent<Image>().color = Color{1, 1, 1, 0.5f};
    build();
    // Two images of four vertices each, so index 4 is the first vertex of the child.
    ASSERT_EQ(batch_.vertices().size(), 8u);
    EXPECT_FLOAT_EQ(batch_.vertices()[0].color.a, 0.5f);   // the group's own image
    // The child's own 0.5 times the group's 0.5.
    EXPECT_FLOAT_EQ(batch_.vertices()[4].color.a, 0.25f);  // its child, drawn after it
}

TEST_F(UiDrawTest, TextIsSizedInCanvasPixels) {
    Text& text = panel("label").addComponent<Text>();
    text.text = "HI";
    text.fontSize = 80;
    build();
    // Two letters, each a quad of two triangles.
    ASSERT_EQ(batch_.triangleCount(), 4u);
    // Drawn at half size on this screen, centred in the rectangle (50..150, 150..200).
    EXPECT_NEAR((min().x + max().x) * 0.5f, 100, 3);
    // A font size of 80 is 40 pixels on this screen, so the height of the capitals must lie
    // between 20 and 40.
    EXPECT_LT(max().y - min().y, 80 * 0.5f);
    EXPECT_GT(max().y - min().y, 80 * 0.5f * 0.5f);
}

TEST_F(UiDrawTest, ButtonsShowWhetherTheyCanBePressedAndAreHeld) {
    GameObject& o = panel("button");
    o.addComponent<Image>();
    Button& button = o.addComponent<Button>();
    build();
    // The red of the untouched button, kept to compare with the held one further down.
    const float normal = batch_.vertices()[0].color.r;

    button.interactable = false;
    build();
    EXPECT_LT(batch_.vertices()[0].color.a, 1.0f) << "greyed out";

    button.interactable = true;
    input_->pressFinger(7, {150, 350});  // on the button, in canvas pixels
    // A step lies between the press and the build, so that the scene can take in the finger before
    // the button is drawn.
    scene_->step(1.0 / 60.0);
    build();
    EXPECT_LT(batch_.vertices()[0].color.r, normal) << "darker under a finger";
}

TEST_F(UiDrawTest, PicturesComeFromTheAssetsFolderIntoTheAtlasOnce) {
    list_.setAssetsDir(RAILHOP_TEST_ASSETS_DIR);
    Image& coin = panel("coin").addComponent<Image>();
    coin.sprite = "images/coin.png";
    coin.color = Color{1, 1, 1, 0.5f};
    Image& plain = panel("plain").addComponent<Image>();
    build();
    ASSERT_EQ(pictures_.size(), 1u);
    const AtlasPicture* place = pictures_.find("images/coin.png");
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->width, 128);
    ASSERT_EQ(batch_.vertices().size(), 8u);
    EXPECT_EQ(batch_.vertices()[0].kind, UiVertex::kPicture);
    EXPECT_EQ(batch_.vertices()[0].color, (Vec4{1, 1, 1, 0.5f})) << "tinted by the image's colour";
    EXPECT_EQ(batch_.vertices()[4].kind, UiVertex::kShape) << "no sprite: a rectangle";
    // A new picture would change the atlas version, so an equal version after the second image
    // names the same path shows that nothing was added.
    const std::uint64_t version = pictures_.version();
    plain.sprite = "images/coin.png";
    build();
    EXPECT_EQ(pictures_.version(), version) << "one picture, shared";
    EXPECT_EQ(batch_.vertices()[4].kind, UiVertex::kPicture);
}

TEST_F(UiDrawTest, APictureThatCannotBeReadIsItsRectangleAndSaidOnce) {
    scene_->log().keepLines(true);
    list_.setAssetsDir(RAILHOP_TEST_ASSETS_DIR);
    Image& image = panel("gone").addComponent<Image>();
    image.sprite = "images/no-such-picture.png";
    build();
    // The second build meets the same missing file again. There must still be four vertices, as
    // the batch is cleared, and one log line, as the failure is reported once.
    build();
    ASSERT_EQ(batch_.vertices().size(), 4u);
    EXPECT_EQ(batch_.vertices()[0].kind, UiVertex::kShape);
    ASSERT_EQ(scene_->log().lines().size(), 1u);
    EXPECT_NE(scene_->log().lines()[0].find("images/no-such-picture.png"), std::string::npos);
}

}  // namespace
}  // namespace railhop
