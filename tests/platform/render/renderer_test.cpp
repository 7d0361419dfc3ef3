// Draws tiny scenes into a real GL context and reads pixels back. Needs a display (Xvfb) or
// Mesa's surfaceless EGL; without either the tests skip.
#include "platform/core/types.h"
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "allocation_counter.h"
#include "gl_test_context.h"
#include "gltf_fixture.h"
#include "temp_path.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_types.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_types.h"

// GL drivers keep a few allocations until the process ends; they are not ours to free.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace railhop {
namespace {

// Canvas and framebuffer share this size, so one canvas unit is one pixel. The pixel positions
// read in the tests below are worked out for 64.
constexpr int kSize = 64;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Pixel {
    int r, g, b;
};

/// Runs on a desktop GL 3.3 core context and on a GLES 3.0 one (the dialect a browser build needs).
class RendererTest : public ::testing::TestWithParam<bool> {
protected:
    // The context has to be open before the renderer creates its GL objects. GTEST_SKIP returns
    // from here with scene_ still null; gtest then leaves out the test body but still runs
    // TearDown.
    void SetUp() override {
        const bool es = GetParam();
        std::string why;
        if (!gl_.open(es, kSize, kSize, why)) GTEST_SKIP() << why;
        std::string error;
        ASSERT_TRUE(renderer_.init(kFont, es, error)) << error;

        registerRenderTypes(types_);
        registerCameraTypes(types_);
        scene_ = std::make_unique<Scene>(types_);
        GameObject& eye = scene_->createObject("camera");
        // The camera looks along +Z. The box's front face is at z = -1, 5 units away, where half
        // the view is 5 * tan(30°) = 2.89 units. The box therefore reaches 1 / 2.89 * 32 = 11
        // pixels either side of the middle.
        eye.transform().setPosition({0, 0, -6});
        eye.addComponent<Camera>().setScreenSize(kSize, kSize);
        box_ = &scene_->createObject("box");
        box_->transform().setLocalScale({2, 2, 2});
        boxLook_ = &box_->addComponent<MeshRenderer>();
        // The second member turns lighting off, so a pixel of the box shows the material's colour
        // itself and can be compared directly.
        boxLook_->setMaterial(Material{Color{1, 0, 0, 1}, true});
        boxLook_->castShadow = false;
    }

    // Order matters here: the scene goes first, then the renderer while its context is alive, and
    // the context last.
    void TearDown() override {
        scene_.reset();
        // After a skipped SetUp there is no context, and the renderer was never initialised, so it
        // is left as it is.
        if (gl_.isOpen()) {
            // The renderer's GL objects go while the context still exists.
            renderer_.~Renderer();
            // The fixture's own destructor will destroy renderer_ once more, after the context has
            // closed. A fresh, uninitialised object put in its place gives that destructor
            // something valid to run on.
            new (&renderer_) Renderer();
        }
        gl_.close();
    }

    // Draws one frame, copies it into pixels_ and returns one pixel of it. The copy is indexed as
    // rows from the top with four bytes a pixel, so (32, 32) starts at (32 * 64 + 32) * 4 = 8320.
    // Alpha is dropped.
    Pixel drawAndRead(int x, int yFromTop) {
        renderer_.draw(*scene_, kSize, kSize, Vec2(kSize, kSize));
        Renderer::readPixels(kSize, kSize, pixels_);
        const std::size_t at = (static_cast<std::size_t>(yFromTop) * kSize + static_cast<std::size_t>(x)) * 4;
        return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
    }
    // Looks at the frame that the last drawAndRead copied and draws nothing itself. Before a first
    // drawAndRead, pixels_ is empty and the index is out of range.
    Pixel read(int x, int yFromTop) const {
        const std::size_t at = (static_cast<std::size_t>(yFromTop) * kSize + static_cast<std::size_t>(x)) * 4;
        return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
    }

    // Three levels out of 255 are allowed per channel, which leaves room for rounding in the
    // driver's colour conversion and blending.
    static void expectNear(Pixel p, Pixel want, const char* what) {
        EXPECT_NEAR(p.r, want.r, 3) << what;
        EXPECT_NEAR(p.g, want.g, 3) << what;
        EXPECT_NEAR(p.b, want.b, 3) << what;
    }
    // Takes the colour from the renderer's lighting, so the tests do not depend on its default.
    // Adding 0.5 before the cast rounds to the nearest level: 0.5 * 255 = 127.5 becomes 128. The
    // cast away from const is for reading.
    Pixel sky() const {
        const Color& c = const_cast<Renderer&>(renderer_).lighting().sky;
        return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f)};
    }

    // Members are destroyed in reverse order, so the scene goes before the types it was built
    // from, and the renderer before the context.
    testing::GlTestContext gl_;
    Renderer renderer_;
    ComponentTypes types_;
    std::unique_ptr<Scene> scene_;
    // This and boxLook_ point into scene_, which owns both objects. They dangle as soon as scene_
    // is reset or replaced.
    GameObject* box_ = nullptr;
    MeshRenderer* boxLook_ = nullptr;
    std::vector<std::uint8_t> pixels_;
};

TEST_P(RendererTest, DrawsAnUnlitMeshInItsColourOverTheSky) {
    expectNear(drawAndRead(32, 32), {255, 0, 0}, "centre of the box");
    expectNear(read(2, 2), sky(), "corner");
    EXPECT_EQ(renderer_.stats().meshesDrawn, 1);
}

TEST_P(RendererTest, MaterialSwapShowsInTheNextFrame) {
    // A first frame in red makes sure that the swap has to replace a material the renderer has
    // already drawn with.
    drawAndRead(32, 32);
    boxLook_->setMaterial(Material{Color{0, 1, 0, 1}, true});
    expectNear(drawAndRead(32, 32), {0, 255, 0}, "after the swap");
}

TEST_P(RendererTest, SunLightsFacesTurnedToItMoreThanOthers) {
    boxLook_->setMaterial(Material{Color{1, 1, 1, 1}, false});
    // Turned so that two faces show: the one turned to the sun is brighter.
    box_->transform().setLocalEulerAngles({0, 45, 0});
    // The direction is the way the light travels, not the way to the sun.
    renderer_.lighting().sunDirection = glm::normalize(Vec3{1, 0, 1});  // shining towards +X: lights the -X face
    drawAndRead(32, 32);
    // Turned by 45 degrees, the box shows an upright edge in the middle of the picture and reaches
    // 1.41 / 3.46 * 32 = 13 pixels to each side. Six pixels left and right of the edge are thus
    // well inside one face each.
    const Pixel left = read(26, 32), right = read(38, 32);
    EXPECT_GT(left.r, right.r + 40);
}

TEST_P(RendererTest, FogTurnsFarMeshesToTheSky) {
    // The box's face is about 5.2 units from the eye at its corners.
    struct Case {
        float start, end;
        float fog;  // the share of sky expected
        const char* what;
    };
    const Case cases[] = {
        {20.0f, 40.0f, 0.0f, "nearer than the fog"},
        {0.0f, 10.4f, 0.5f, "half way into it"},
        {0.0f, 2.0f, 1.0f, "past its end"},
    };
    const Pixel s = sky();
    for (const Case& c : cases) {
        renderer_.lighting().fogStart = c.start;
        renderer_.lighting().fogEnd = c.end;
        const Pixel want{static_cast<int>(255 * (1 - c.fog) + s.r * c.fog + 0.5f), static_cast<int>(s.g * c.fog + 0.5f),
                         static_cast<int>(s.b * c.fog + 0.5f)};
        const Pixel got = drawAndRead(32, 32);
        EXPECT_NEAR(got.r, want.r, 6) << c.what;
        EXPECT_NEAR(got.g, want.g, 6) << c.what;
        EXPECT_NEAR(got.b, want.b, 6) << c.what;
    }
}

TEST_P(RendererTest, OutlineRingsTheSilhouetteOnly) {
    // The lookup is asked per object: it fills in the look and returns whether the object gets an
    // outline at all.
    renderer_.setOutlineLookup([](const GameObject& o, OutlineLook& look) {
        look.color = Color{0, 0, 0, 1};
        look.width = 4;
        return o.name() == "box";
    });
    drawAndRead(32, 32);
    // The box spans about x 21..43 at this distance; the ring lies just outside it.
    expectNear(read(32, 32), {255, 0, 0}, "inside stays the mesh's colour");
    // With the edge at about 43 and a width of 4 pixels, the ring covers about 43 to 47 here, and
    // 17 to 21 on the other side.
    expectNear(read(45, 32), {0, 0, 0}, "just right of the edge");
    expectNear(read(18, 32), {0, 0, 0}, "just left of the edge");
    expectNear(read(55, 32), sky(), "well outside");
    EXPECT_EQ(renderer_.stats().outlinesDrawn, 1);
}

TEST_P(RendererTest, AnOutlineThroughGeometryShowsOverAWallInFront) {
    // A grey wall between the camera and the box hides the box and its edge.
    GameObject& wall = scene_->createObject("wall");
    // The wall's front is 2.9 units from the camera, where half the view is 1.67 units. Its half
    // size of 2 is larger, so it fills the whole picture and the sky cannot show at any pixel read
    // below.
    wall.transform().setPosition({0, 0, -3});
    wall.transform().setLocalScale({4, 4, 0.2f});
    wall.addComponent<MeshRenderer>().setMaterial(Material{Color{0.5f, 0.5f, 0.5f, 1}, true});
    for (bool through : {false, true}) {
        // Setting the lookup again replaces the one from the previous pass. The flag is captured
        // by value, so each lookup keeps the setting of its own pass.
        renderer_.setOutlineLookup([through](const GameObject& o, OutlineLook& look) {
            look.color = Color{0, 0, 1, 1};
            look.width = 4;
            look.throughGeometry = through;
            return o.name() == "box";
        });
        drawAndRead(32, 32);
        expectNear(read(32, 32), {128, 128, 128}, "the wall covers the box itself");
        // x = 45 lies on the ring just right of the box, the same place as in the test without a
        // wall.
        if (through)
            expectNear(read(45, 32), {0, 0, 255}, "the edge shows through the wall");
        else
            expectNear(read(45, 32), {128, 128, 128}, "the edge stays hidden");
    }
}

TEST_P(RendererTest, NearerMeshesHideFartherOnesWhateverTheirOrderInTheScene) {
    // Opaque meshes are drawn nearest first and the ground last: the picture must not change.
    boxLook_->castShadow = false;
    for (bool nearFirst : {false, true}) {
        // A new scene per pass gives a known creation order. The fixture's box goes with the old
        // one, so box_ and boxLook_ must not be used from here on.
        scene_ = std::make_unique<Scene>(types_);
        GameObject& eye = scene_->createObject("camera");
        eye.transform().setPosition({0, 0, -6});
        eye.addComponent<Camera>().setScreenSize(kSize, kSize);
        // Captures by reference, so it adds to whichever scene is current when it is called.
        auto add = [&](const char* name, MeshShape shape, Vec3 at, Vec3 scale, Color color) {
            GameObject& o = scene_->createObject(name);
            o.transform().setPosition(at);
            o.transform().setLocalScale(scale);
            auto& look = o.addComponent<MeshRenderer>();
            look.mesh = shape;
            look.castShadow = false;
            look.setMaterial(Material{color, true});
        };
        const auto addNear = [&] { add("near", MeshShape::Box, {0, 0, -2}, {1, 1, 1}, Color{0, 1, 0, 1}); };
        const auto addFar = [&] { add("far", MeshShape::Box, {0, 0, 2}, {4, 4, 1}, Color{1, 0, 0, 1}); };
        if (nearFirst) addNear();
        // A ground plane standing up behind both, as a wall: drawn last, it must stay behind.
        add("ground", MeshShape::Plane, {0, 0, 4}, {3, 1, 3}, Color{0, 0, 1, 1});
        scene_->find("ground")->transform().setLocalEulerAngles({-90, 0, 0});
        addFar();
        if (!nearFirst) addNear();
        const char* order = nearFirst ? "near one first in the scene" : "far one first in the scene";
        // The near box covers about 24 to 40 in x and y, the far one about 17 to 47. So the middle
        // shows the near one, row 20 shows the far one above it, and the corner shows what stands
        // behind both.
        expectNear(drawAndRead(32, 32), {0, 255, 0}, order);
        expectNear(read(32, 20), {255, 0, 0}, order);
        expectNear(read(2, 2), {0, 0, 255}, order);
    }
}

TEST_P(RendererTest, SeeThroughMeshesBlendFarthestFirst) {
    // The box was created before the far one, so blending in scene order would put blue on top and
    // fail.
    boxLook_->setMaterial(Material{Color{1, 0, 0, 0.5f}, true});  // the near one
    GameObject& far = scene_->createObject("far");
    far.transform().setPosition({0, 0, 2});
    far.transform().setLocalScale({2, 2, 0.2f});
    far.addComponent<MeshRenderer>().setMaterial(Material{Color{0, 0, 1, 0.5f}, true});
    // Far over the sky, then near over that, whatever the order of the scene.
    const Pixel s = sky();
    // Each layer covers half of what is behind it: red keeps 0.5, blue 0.5 * 0.5 = 0.25, and the
    // sky the last 0.25. In the wrong order red and blue would swap their shares, 64 and 128
    // instead of 128 and 64.
    const Pixel want{static_cast<int>(255 * 0.5 + s.r * 0.25 + 0.5), static_cast<int>(s.g * 0.25 + 0.5),
                     static_cast<int>(255 * 0.25 + s.b * 0.25 + 0.5)};
    expectNear(drawAndRead(32, 32), want, "near red over far blue over the sky");
}

TEST_P(RendererTest, UiDrawsOverTheWorldInCanvasPixels) {
    // The rectangle covers y from 32 to 64 in the canvas, which is rows 0 to 31 counted from the
    // top as read does.
    renderer_.setUiSource([](Scene&, UiBatch& batch, Vec2 canvas) {
        // The top-left quarter, blue; y grows upwards.
        batch.addRect(PixelRect{0, canvas.y / 2, canvas.x / 2, canvas.y / 2}, Color{0, 0, 1, 1});
    });
    drawAndRead(32, 32);
    expectNear(read(8, 8), {0, 0, 255}, "top-left quarter");
    expectNear(read(56, 56), sky(), "bottom-right corner");
    expectNear(read(40, 40), {255, 0, 0}, "box outside the quarter");
}

TEST_P(RendererTest, AWorldBelowFullScaleLandsInPlaceUnderAFullResolutionUi) {
    renderer_.setOutlineLookup([](const GameObject& o, OutlineLook& look) {
        look.width = 4;
        return o.name() == "box";
    });
    // The left half, blue, to the pixel: the UI is not stretched with the world.
    renderer_.setUiSource([](Scene&, UiBatch& batch, Vec2 canvas) {
        batch.addRect(PixelRect{0, 0, canvas.x / 2, canvas.y / 4}, Color{0, 0, 1, 1});
    });
    for (float scale : {0.8f, 0.75f, 0.5f}) {
        renderer_.setWorldScale(scale);
        EXPECT_GE(renderer_.worldScale(), Renderer::kMinWorldScale) << scale;
        const std::string at = "world scale " + std::to_string(scale);
        expectNear(drawAndRead(40, 32), {255, 0, 0}, at.c_str());
        expectNear(read(2, 2), sky(), at.c_str());
        int darkest = 255;
        for (int x = 43; x <= 48; ++x) darkest = std::min(darkest, read(x, 32).r);
        EXPECT_LT(darkest, 40) << "the outline still rings the box, " << at;
        expectNear(read(52, 32), sky(), ("no wider than in window pixels, " + at).c_str());
        expectNear(read(31, 60), {0, 0, 255}, at.c_str());
        expectNear(read(32, 60), sky(), at.c_str());
    }
    const auto before = railhop::testing::allocationCount();
    renderer_.draw(*scene_, kSize, kSize, Vec2(kSize, kSize));
    EXPECT_EQ(railhop::testing::allocationCount() - before, 0u) << "a frame drawn below full scale allocates nothing";
}

TEST_P(RendererTest, UiShapesAndTextKeepTheBatchOrder) {
    // With no camera the world is not drawn, so the draw calls counted at the end are those of the
    // UI alone.
    scene_->destroy(*scene_->find("camera"));
    scene_->step(1.0 / 60.0);
    // The text sits between two rectangles. Gathering both rectangles into one draw would put the
    // text above the blue half, or under the red.
    renderer_.setUiSource([this](Scene&, UiBatch& batch, Vec2 canvas) {
        batch.addRect(PixelRect{0, 0, canvas.x, canvas.y}, Color{1, 0, 0, 1});
        batch.addText(renderer_.font(), "MMMM", PixelRect{0, 0, canvas.x, canvas.y}, 40, Color{1, 1, 1, 1});
        batch.addRect(PixelRect{canvas.x / 2, 0, canvas.x / 2, canvas.y}, Color{0, 0, 1, 1});  // over the text
    });
    drawAndRead(32, 32);
    int whiteLeft = 0, notBlueRight = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Pixel p = read(x, y);
            // Columns 31 and 32, on either side of the seam, are left out of both counts, so a
            // blended edge there does not matter.
            if (x < kSize / 2 - 1 && p.r > 240 && p.g > 240 && p.b > 240) ++whiteLeft;
            if (x > kSize / 2 && (p.r > 3 || p.g > 3 || p.b < 252)) ++notBlueRight;
        }
    EXPECT_GT(whiteLeft, 20) << "the text shows over the first rectangle";
    EXPECT_EQ(notBlueRight, 0) << "the last rectangle covers the text";
    expectNear(read(2, 2), {255, 0, 0}, "the first rectangle, under everything");
    EXPECT_EQ(renderer_.stats().drawCalls, 3) << "a run of shapes, one of text, one of shapes";
}

// Checks culling through the renderer's counters, since a mesh outside the view leaves the same
// pixels whether it was drawn or not.
TEST_P(RendererTest, WhatCannotReachTheScreenIsNotDrawn) {
    // The camera sees 60 degrees from 6 units before the origin: at z = 0 the view's edge is
    // 3.46 units from the middle. The box's bounding sphere has a radius of 1.73.
    struct Case {
        const char* what;
        Vec3 at;
        float outlineWidth;  // 0: no outline
        bool castShadow;
        Vec3 sun;
        int meshes, outlines, shadows;
    };
    // With the ground at -2, the box at (9, 4) is 6 units above it. Slanting light moves the
    // shadow 6 units to the left, to x = 3 and inside the edge at 3.46. Straight down it lands at
    // x = 9, outside.
    const Vec3 down{0, -1, 0}, slanting = glm::normalize(Vec3{-1, -1, 0});
    // At x = 6.1 the centre is 6.1 * cos(30°) - 6 * sin(30°) = 2.28 units outside the view's side
    // plane, 0.55 more than the sphere's radius. A pixel is about 0.11 units at that depth, so an
    // outline of 8 pixels, 0.87 units, reaches in and one of 1 pixel does not.
    const Case cases[] = {
        {"in view", {0, 0, 0}, 8, true, down, 1, 1, 1},
        {"behind the camera", {0, 0, -12}, 8, true, down, 0, 0, 0},
        {"far to the side", {12, 0, 0}, 8, true, down, 0, 0, 0},
        {"beside the view, its outline reaching in", {6.1f, 0, 0}, 8, false, down, 0, 1, 0},
        {"beside the view, a thin outline", {6.1f, 0, 0}, 1, false, down, 0, 0, 0},
        {"above and beside the view, its shadow falling in", {9, 4, 0}, 0, true, slanting, 0, 0, 1},
        {"above and beside the view, its shadow beside it", {9, 4, 0}, 0, true, down, 0, 0, 0},
    };
    renderer_.lighting().groundHeight = -2;
    float width = 0;
    // Captures width by reference: the loop changes the outline by assigning to it, with no new
    // lookup. The variable has to outlive every draw that uses this lookup.
    renderer_.setOutlineLookup([&width](const GameObject&, OutlineLook& look) {
        look.width = width;
        return width > 0;
    });
    for (const Case& c : cases) {
        box_->transform().setPosition(c.at);
        boxLook_->castShadow = c.castShadow;
        renderer_.lighting().sunDirection = c.sun;
        width = c.outlineWidth;
        drawAndRead(32, 32);
        // The same renderer serves all the cases, so these checks also need the counters to start
        // again with each frame.
        EXPECT_EQ(renderer_.stats().meshesDrawn, c.meshes) << c.what;
        EXPECT_EQ(renderer_.stats().outlinesDrawn, c.outlines) << c.what;
        EXPECT_EQ(renderer_.stats().shadowsDrawn, c.shadows) << c.what;
    }
}

TEST_P(RendererTest, RoundShapesAreCutCoarselyForShadowsAndWhenTinyOnScreen) {
    MeshData fine, coarse;
    buildPrimitive(MeshShape::Sphere, fine);
    buildPrimitive(MeshShape::Sphere, coarse, {1, 1, 1}, MeshDetail::Coarse);
    struct Case {
        const char* what;
        float scale;
        bool castShadow;
        std::size_t triangles;  // all passes
    };
    // 64 pixels see 60 degrees: at 6 units a sphere of diameter 2 is about 19 pixels across,
    // one of 0.4 about 4.
    const Case cases[] = {
        {"large, no shadow", 2.0f, false, fine.triangleCount()},
        {"large, with its shadow", 2.0f, true, fine.triangleCount() + coarse.triangleCount()},
        {"a few pixels across", 0.4f, false, coarse.triangleCount()},
    };
    boxLook_->mesh = MeshShape::Sphere;
    renderer_.lighting().groundHeight = -2;
    for (const Case& c : cases) {
        box_->transform().setLocalScale(Vec3(c.scale));
        boxLook_->castShadow = c.castShadow;
        drawAndRead(32, 32);
        EXPECT_EQ(renderer_.stats().trianglesDrawn, c.triangles) << c.what;
        expectNear(read(32, 32), {255, 0, 0}, c.what);
    }
}

TEST_P(RendererTest, PicturesAreTintedAndBlendedWithTheirAlpha) {
    scene_->destroy(*scene_->find("camera"));
    scene_->step(1.0 / 60.0);
    // Left column opaque white, right column half-clear white: 2 x 1 pixels.
    const std::vector<std::uint8_t> rgba{255, 255, 255, 255, 255, 255, 255, 128};
    std::string error;
    // A null result means the picture was not added, with the reason in error. The place is looked
    // at again inside the UI source, so it has to stay valid until the draw.
    const AtlasPicture* place = renderer_.pictures().add("images/test.png", 2, 1, rgba.data(), error);
    ASSERT_NE(place, nullptr) << error;
    renderer_.setUiSource([this, place](Scene&, UiBatch& batch, Vec2 canvas) {
        // This takes the bottom 16 rows and the picture the top 32, which leaves rows 32 to 47
        // empty for the check that the sky shows between them.
        batch.addRect(PixelRect{0, 0, canvas.x, canvas.y / 4}, Color{0, 0, 1, 1});
        // Inset by a pixel so both columns' pixels are read unfiltered at the picture's middle.
        batch.addPicture(PixelRect{0, canvas.y / 2, canvas.x, canvas.y / 2}, Color{1, 0, 0, 1},
                         PictureLook{AtlasPicture{place->x, place->y, 2, 1}});
        batch.addText(renderer_.font(), "M", PixelRect{0, 0, 8, 8}, 8, Color{1, 1, 1, 1});
        // Uses the same picture as before, but with text in between. Joining it to the earlier
        // picture's run would change the order, so it costs a fourth draw call.
        batch.addPicture(PixelRect{0, 0, 4, 4}, Color{1, 1, 1, 1}, PictureLook{*place});
    });
    drawAndRead(32, 32);
    expectNear(read(4, 4), {255, 0, 0}, "the opaque column, tinted red");
    const Pixel s = sky();
    // An alpha of 128 out of 255 is close enough to a half for the tolerance: red is the mean of
    // 255 and the sky's, green and blue are half the sky's.
    expectNear(read(60, 4), {(255 + s.r) / 2, s.g / 2, s.b / 2}, "the half-clear column, blended over the sky");
    expectNear(read(30, 40), s, "nothing between");
    EXPECT_EQ(renderer_.stats().drawCalls, 4) << "shapes, picture, text, picture: a run each";
}

TEST_P(RendererTest, EveryShapeCastsItsWholeShadow) {
    // Seen from above, a slanting sun throws the shadow out beside the shape, over the sky
    // (the ground is not drawn). Only the faces of a shape that look to the sun are flattened
    // into its shadow: the shadow must still be whole.
    GameObject& eye = *scene_->find("camera");
    eye.transform().setPosition({0, 10, 0});
    eye.transform().setLocalEulerAngles({90, 0, 0});
    renderer_.lighting().groundHeight = -2;
    renderer_.lighting().sunDirection = glm::normalize(Vec3{-1, -1, 0});
    boxLook_->castShadow = true;
    const Pixel clear = sky();
    auto shadowed = [&](Pixel p) {
        return p.r < clear.r - 20 && p.g < clear.g - 20 && p.b < clear.b - 20 && !(p.r > 200 && p.g < 60);
    };
    int boxShadow = 0;
    for (MeshShape shape : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cone}) {
        boxLook_->mesh = shape;
        drawAndRead(0, 0);
        EXPECT_EQ(renderer_.stats().shadowsDrawn, 1) << meshShapeName(shape);
        int dark = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) dark += shadowed(read(x, y)) ? 1 : 0;
        if (shape == MeshShape::Box) boxShadow = dark;
        // A 2 unit box 3 units above the ground throws about 3 x 2 units beside it: at about 4.6
        // pixels a unit, some 120 pixels. The others are as wide; the cone's is a triangle.
        EXPECT_GT(dark, 40) << meshShapeName(shape);
        if (shape == MeshShape::Sphere) {
            EXPECT_LT(dark, boxShadow) << "the sphere fits in the box";
        }
    }
}

TEST_P(RendererTest, ALongTrackDrawsOnlyTheStretchesInView) {
    // 200 units across the view, of which the camera sees some 7: a few parts of 16 are drawn.
    registerSplineTypes(types_);
    box_->setActive(false);
    GameObject& track = scene_->createObject("track");
    track.addComponent<Spline>().setPoints({{-100, -1, 0}, {0, -1, 0}, {100, -1, 0}});
    track.addComponent<MeshRenderer>().mesh = MeshShape::Track;
    drawAndRead(32, 32);
    EXPECT_EQ(renderer_.stats().meshesDrawn, 1);
    const std::size_t drawn = renderer_.stats().trianglesDrawn;
    EXPECT_GT(drawn, 0u);
    // The whole track: 222 sleepers and two rails of 400 pieces.
    const std::size_t whole = 222u * 12u + 2u * (400u * 8u + 4u);
    EXPECT_LT(drawn, whole / 4);

    // Turned away, farther than a part's reach, nothing of it.
    scene_->find("camera")->transform().setPosition({0, 0, -20});
    scene_->find("camera")->transform().setLocalEulerAngles({0, 180, 0});
    drawAndRead(32, 32);
    EXPECT_EQ(renderer_.stats().meshesDrawn, 0);
    EXPECT_EQ(renderer_.stats().trianglesDrawn, 0u);
}

TEST_P(RendererTest, AFrameAfterTheFirstAllocatesNothing) {
    // Registered here because the fixture leaves splines out; it has to come before the first
    // Spline is added.
    registerSplineTypes(types_);
    GameObject& track = scene_->createObject("track");
    track.addComponent<Spline>().setPoints({{0, 0, 0}, {2, 0, 10}, {0, 0, 20}});
    track.addComponent<MeshRenderer>().mesh = MeshShape::Track;
    // Shadows, outlines, a track, filled shapes, a sliced picture, text and the overlay are all
    // switched on, so that the count covers each of these paths.
    boxLook_->castShadow = true;
    renderer_.setOutlineLookup([](const GameObject&, OutlineLook&) { return true; });
    const std::vector<std::uint8_t> rgba(16 * 16 * 4, 200);
    std::string error;
    const AtlasPicture* place = renderer_.pictures().add("images/panel.png", 16, 16, rgba.data(), error);
    ASSERT_NE(place, nullptr) << error;
    // The source runs inside the counted draw, so an allocation made in this lambda would fail the
    // test too.
    renderer_.setUiSource([this, place](Scene&, UiBatch& batch, Vec2) {
        batch.addRadialFill(PixelRect{0, 0, 20, 20}, Color{1, 1, 0, 1}, 0.3f);
        ShapeFill fill;
        fill.kind = ShapeFill::Kind::Radial;
        fill.amount = 0.4f;
        batch.addPicture(PixelRect{20, 20, 40, 30}, Color{1, 1, 1, 1}, PictureLook{*place, {6, 6, 6, 6}}, fill);
        batch.addText(renderer_.font(), "Score 120\nLevel 3", PixelRect{0, 0, 64, 64}, 12, Color{1, 1, 1, 1});
    });
    renderer_.setOverlayText("16.7 ms");
    const auto start = railhop::testing::allocationCount();
    drawAndRead(32, 32);  // uploads the track, grows the buffers
    const auto before = railhop::testing::allocationCount();
    // Guards the real check: a counter that is not hooked up would report zero for both frames and
    // pass.
    EXPECT_GT(before - start, 0u) << "the counter must see the first frame's uploads";
    // Calls draw directly, which keeps the copying of pixels out of the count.
    renderer_.draw(*scene_, kSize, kSize, Vec2(kSize, kSize));
    EXPECT_EQ(railhop::testing::allocationCount() - before, 0u);
    // The counters now describe the second frame, and show that it allocated nothing while really
    // drawing.
    EXPECT_GE(renderer_.stats().meshesDrawn, 2);
    EXPECT_GT(renderer_.stats().uiTriangles, 0u);
}

TEST_P(RendererTest, AModelDrawsInItsOwnColoursWithItsLeftAndRightKept) {
    // A 2 x 2 square facing the camera (glTF's -Z): red below the diagonal, green above it on
    // glTF's +x side, which is the model's right as a modelling tool shows it from the front
    // and so our -x, the left of the picture from behind.
    const std::string dir = testTempPath("renderer-model");
    std::filesystem::create_directories(dir + "/models");
    // The first list holds six corner positions, the second a colour for each. The temporary
    // stream closes at the end of this statement, so the file is complete before the renderer
    // opens it.
    std::ofstream(dir + "/models/square.gltf") << testing::gltfTriangles(
        {-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0},
        {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0});
    renderer_.setAssetsDir(dir);
    box_->transform().setLocalScale({1, 1, 1});
    // White, unlit, leaves the model's own colours unchanged.
    boxLook_->setMaterial(Material{Color{1, 1, 1, 1}, true});
    boxLook_->model = "models/square.gltf";
    GameObject& second = scene_->createObject("second");
    // At 10 units it covers about 5 pixels either side of the middle, the first one about 9, so it
    // is fully hidden.
    second.transform().setPosition({0, 0, 4});  // behind the first, hidden
    MeshRenderer& secondLook = second.addComponent<MeshRenderer>();
    secondLook.model = "models/square.gltf";
    secondLook.castShadow = false;

    drawAndRead(32, 32);
    expectNear(read(25, 25), {0, 255, 0}, "top left");
    expectNear(read(39, 39), {255, 0, 0}, "bottom right");
    expectNear(read(2, 2), sky(), "outside");
    // Being hidden by another mesh does not take a mesh out of the counters: two models of two
    // triangles each give the 4 below.
    EXPECT_EQ(renderer_.stats().meshesDrawn, 2);
    EXPECT_EQ(renderer_.stats().trianglesDrawn, 4u);
    const auto before = railhop::testing::allocationCount();
    renderer_.draw(*scene_, kSize, kSize, Vec2(kSize, kSize));
    EXPECT_EQ(railhop::testing::allocationCount() - before, 0u) << "the model was read once, on the first frame";
    std::filesystem::remove_all(dir);
}

TEST_P(RendererTest, WithoutACameraOnlyTheSkyAndUiShow) {
    scene_->destroy(*scene_->find("camera"));
    scene_->step(1.0 / 60.0);
    // The box is still in the scene at this pixel. The count of zero below shows that filling in
    // the sky is not counted as a draw call.
    expectNear(drawAndRead(32, 32), sky(), "no world without a camera");
    EXPECT_EQ(renderer_.stats().drawCalls, 0);
}

// The flag goes to SetUp as the choice of GLES, and the names end up as the suffix of each test,
// such as GL33.
INSTANTIATE_TEST_SUITE_P(Contexts, RendererTest, ::testing::Values(false, true),
                         [](const auto& param) { return std::string(param.param ? "GLES30" : "GL33"); });

}  // namespace
}  // namespace railhop
