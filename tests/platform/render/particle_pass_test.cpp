// Sprites drawn into a real GL context and read back: additive ones add their light, alpha
// ones cover what is behind them, the solid world hides those well behind it, and the pass counts
// the pixels it blends. Without the atlas every sprite is a plain square, which keeps the
// pixels easy to predict. Needs a display (Xvfb) or Mesa's surfaceless EGL, else it skips.
#include <gtest/gtest.h>

#include "gl_test_context.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_types.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/particles/particle_system.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"

// Checks the particle pass by drawing a small fixed scene and comparing its middle pixel and the
// frame's statistics with figures worked out by hand. The fixture sets up a camera at z = -6
// looking at a dark red wall at the origin, and the tests add sprites on that line of sight at
// chosen depths. A shared helper draws a frame and then reads it back, so the statistics checked
// afterwards belong to that same frame. The suite runs once per kind of GL context.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace railhop {
namespace {

constexpr int kSize = 64;

struct Pixel {
    int r, g, b;
};

class ParticlePassTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string why;
        // A skip still leads to TearDown, with no scene made and no context open, so the clean-up
        // there must cope with both.
        if (!gl_.open(GetParam(), kSize, kSize, why)) GTEST_SKIP() << why;
        std::string error;
        renderer_.setAssetsDir("/nonexistent");  // plain squares
        ASSERT_TRUE(renderer_.init("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", GetParam(), error)) << error;
        registerRenderTypes(types_);
        registerCameraTypes(types_);
        registerParticleTypes(types_);
        scene_ = std::make_unique<Scene>(types_);
        GameObject& eye = scene_->createObject("camera");
        eye.transform().setPosition({0, 0, -6});
        eye.addComponent<Camera>().setScreenSize(kSize, kSize);
        GameObject& wall = scene_->createObject("wall");
        wall.transform().setLocalScale({2, 2, 0.1f});
        auto& look = wall.addComponent<MeshRenderer>();
        // Unlit, so the wall reads back as 0.5 * 255, about 128 red, whatever the sun does.
        look.setMaterial(Material{Color{0.5f, 0, 0, 1}, true});
        look.castShadow = false;
    }
    void TearDown() override {
        scene_.reset();
        if (gl_.isOpen()) {
            // The renderer must free its GL objects while the context is open. A fresh one is
            // built in its place because the fixture's own destructor will destroy this member
            // again.
            renderer_.~Renderer();
            new (&renderer_) Renderer();
        }
        gl_.close();
    }
    Billboard& sprite(float z, ParticleBlend blend, Color color, float size = 1.0f) {
        GameObject& o = scene_->createObject("sprite");
        o.transform().setPosition({0, 0, z});
        Billboard& b = o.addComponent<Billboard>();
        b.blend = blend;
        b.color = color;
        b.size = size;
        return b;
    }
    Pixel centre() {
        renderer_.draw(*scene_, kSize, kSize, Vec2(kSize, kSize));
        Renderer::readPixels(kSize, kSize, pixels_);
        // Four bytes a pixel: (32 * 64 + 32) * 4 = 8320. Alpha is left out.
        const std::size_t at = (static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4;
        return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
    }

    testing::GlTestContext gl_;
    Renderer renderer_;
    ComponentTypes types_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::uint8_t> pixels_;
};

TEST_P(ParticlePassTest, AdditiveSpritesAddTheirLightAndAlphaSpritesCover) {
    struct Case {
        const char* what;
        ParticleBlend blend;
        Color color;
        Pixel want;
    };
    // Additive keeps the wall's 128 red and adds 0.5 * 255 green. Alpha halves the wall to 64 and
    // adds 128 blue.
    const Case cases[] = {
        {"additive green over the dark red wall", ParticleBlend::Additive, {0, 1, 0, 0.5f}, {128, 128, 0}},
        {"half-clear blue over it", ParticleBlend::Alpha, {0, 0, 1, 0.5f}, {64, 0, 128}},
        {"opaque white", ParticleBlend::Alpha, {1, 1, 1, 1}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        Billboard& b = sprite(-1.0f, c.blend, c.color);
        const Pixel p = centre();
        EXPECT_NEAR(p.r, c.want.r, 3) << c.what;
        EXPECT_NEAR(p.g, c.want.g, 3) << c.what;
        EXPECT_NEAR(p.b, c.want.b, 3) << c.what;
        EXPECT_EQ(renderer_.stats().particlesDrawn, 1) << c.what;
        // Left in the scene, this sprite would blend into the next case and raise its count to 2.
        scene_->destroy(b.gameObject());
    }
}

TEST_P(ParticlePassTest, TheWorldHidesSpritesWellBehindItAndTheFillIsCounted) {
    Billboard& far = sprite(4.0f, ParticleBlend::Alpha, {1, 1, 1, 1}, 1.0f);
    Pixel p = centre();
    EXPECT_NEAR(p.r, 128, 3) << "well behind the wall: the wall shows";
    EXPECT_NEAR(p.g, 0, 3);
    // A one-unit square ten units from the eye covers (1 / 10 * the projection's scale * 32)^2 pixels.
    const Mat4 projection = scene_->find("camera")->getComponent<Camera>()->projectionMatrix();
    // With a 60 degree view the scale is 1.73, so a side is about 5.5 pixels and the square about
    // 31. The wall hides this sprite, yet its full area is expected in the count.
    const double side = 1.0 / 10.0 * projection[1][1] * kSize / 2.0;
    EXPECT_NEAR(renderer_.stats().particlePixels, side * side, side * side * 0.05);
    scene_->destroy(far.gameObject());
    sprite(1.0f, ParticleBlend::Alpha, {1, 1, 1, 1}, 1.0f);
    p = centre();
    // Green tells the two apart: the wall has none, the white sprite is full.
    EXPECT_NEAR(p.g, 255, 3) << "just behind it, as an effect starting inside what made it: drawn in front";
}

TEST_P(ParticlePassTest, ParticlesOfTheSystemAreDrawnToo) {
    auto& system = scene_->addService(std::make_unique<ParticleSystem>(1));
    ParticleSettings s;
    s.burst = 5;
    // With no speed and one colour from start to end, all five stay stacked on the middle pixel,
    // whatever their age.
    s.speed = {0, 0};
    s.size = {1, 1};
    s.startColor = s.endColor = {0, 1, 0, 1};
    s.blend = ParticleBlend::Alpha;
    system.play(s, Vec3{0, 0, -1}, Quat{1, 0, 0, 0});
    // No scene step comes between, so the burst must exist once play returns.
    const Pixel p = centre();
    EXPECT_EQ(renderer_.stats().particlesDrawn, 5);
    EXPECT_NEAR(p.g, 255, 3);
    EXPECT_NEAR(p.r, 0, 3);
}

INSTANTIATE_TEST_SUITE_P(Contexts, ParticlePassTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& context) { return context.param ? "GLES30" : "GL33"; });

}  // namespace
}  // namespace railhop
