// The window's frame loop without a window backend: window points become canvas pixels, the
// pause holds the scene and drops the mouse finger, a screenshot run ignores real input and
// ends at its frame, and the ways a run ends. Draws into a hidden GL context; skips without one.
#include "app/frame_runner.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/runtime.h"
#include "gl_test_context.h"
#include "platform/input/input.h"
#include "platform/ui/ui_picture.h"
#include "temp_path.h"

// GL drivers keep a few allocations until the process ends; they are not ours to free.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace railhop {
namespace {

namespace fs = std::filesystem;

TEST(WindowSize, PointsFromTheTopLeftBecomeCanvasPixelsFromTheBottomLeft) {
    struct Case {
        const char* what;
        // The first two numbers are the window in pixels and the last two the same window in
        // points; only the high DPI row makes them differ.
        WindowSize size;
        Vec2 point;
        Vec2 canvas;
    };
    // The high DPI row traced: point (270, 480) is pixel (540, 960) from the top-left, the fitting
    // scale is 1920 / 1920 = 1, and turning y over gives 1920 - 960 = 960. In the half size row
    // the scale is 0.5, so y is (960 - 240) / 0.5 = 1440.
    const Case cases[] = {
        {"reference size, top-left", {1080, 1920, 1080, 1920}, {0, 0}, {0, 1920}},
        {"reference size, bottom-right", {1080, 1920, 1080, 1920}, {1080, 1920}, {1080, 0}},
        {"half size", {540, 960, 540, 960}, {270, 240}, {540, 1440}},
        {"high DPI: twice the pixels of the points", {1080, 1920, 540, 960}, {270, 480}, {540, 960}},
        {"wider than the reference: fitted by height", {2160, 1920, 2160, 1920}, {2160, 0}, {2160, 1920}},
        {"landscape: fitted by height", {1920, 1080, 1920, 1080}, {0, 1080}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 got = c.size.toCanvas(c.point);
        EXPECT_NEAR(got.x, c.canvas.x, 0.01f) << c.what;
        EXPECT_NEAR(got.y, c.canvas.y, 0.01f) << c.what;
    }
    // The scale follows the height, 0.5625 here; fitting by width would give about 1.78.
    EXPECT_FLOAT_EQ((WindowSize{1920, 1080, 1920, 1080}.canvasScale()), 1080.0f / 1920.0f);
}

// Tests fill in options_ before calling start(), because the runner receives them in its
// constructor. A test may call start() again to get a fresh runner on the same runtime.
class FrameRunnerTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 108, kHeight = 192;  // a tenth of the reference

    void SetUp() override {
        std::string why;
        // A skip leaves SetUp here, but TearDown still runs, so it has to cope with null pointers,
        // an empty dir_ and a context that did not open.
        if (!gl_.open(false, kWidth, kHeight, why)) GTEST_SKIP() << why;
        // The test's name is part of the path, so tests of this fixture do not share a folder;
        // what an earlier run left there is removed before use.
        dir_ = fs::path(railhop::testTempPath("frames-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        fs::remove_all(dir_);
        RunOptions run;
        run.saveDir = (dir_ / "save").string();
        run.screenWidth = kWidth;
        run.screenHeight = kHeight;
        runtime_ = std::make_unique<Runtime>(run);
    }

    void TearDown() override {
        runner_.reset();  // its GL objects go while the context is current
        // The runtime owns the scene the runner was built on, so it goes after the runner and
        // before the context is closed.
        runtime_.reset();
        gl_.close();
        fs::remove_all(dir_);
    }

    /// Starts on `scenePath` (default: the sandbox).
    FrameRunner& start(std::string scenePath = {}) {
        if (scenePath.empty()) scenePath = runtime_->options().assetsDir + "/scenes/sandbox.json";
        // On a second start() the new runner is built before the assignment destroys the old one,
        // so for a moment both exist on the same scene.
        runner_ = std::make_unique<FrameRunner>(runtime_->scene(), options_, err_);
        // Pixels and points are equal here, so canvas positions in these tests are window points
        // times ten, with y turned over.
        const bool started = runner_->start(false, WindowSize{kWidth, kHeight, kWidth, kHeight}, [this, scenePath](Scene&) {
            runtime_->loadSceneFile(scenePath);
        });
        // An ASSERT would not compile in a function that returns a value, so a failed start is
        // recorded and the test goes on.
        EXPECT_TRUE(started) << err_.str();
        return *runner_;
    }

    // The scene must hold an Input service, because the pointer found is dereferenced at once.
    Input& input() { return *runtime_->scene().findService<Input>(); }

    testing::GlTestContext gl_;
    fs::path dir_;
    std::unique_ptr<Runtime> runtime_;
    WindowOptions options_;
    std::ostringstream err_;
    // Declared last so that it is destroyed first, ahead of the stream, options and runtime it was
    // built from.
    std::unique_ptr<FrameRunner> runner_;
};

TEST_F(FrameRunnerTest, TheMouseIsOneFingerInCanvasPixelsAndThePauseTakesItAway) {
    FrameRunner& runner = start();
    // Becomes canvas (540, 1440): 54 * 10, and (192 - 48) * 10. The touch is looked for only after
    // a frame has run.
    runner.mouseDown({54, 48});
    runner.frame(1.0 / 60);
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().getTouch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(input().getTouch(0).position.x, 540, 0.5f);
    EXPECT_NEAR(input().getTouch(0).position.y, 1440, 0.5f);

    const double before = runtime_->scene().time().time();
    runner.setFocused(false);
    EXPECT_TRUE(runner.paused());
    runner.mouseDown({10, 10});  // ignored while paused
    runner.mouseMove({20, 20});  // the finger is no longer held
    runner.setFocused(true);
    EXPECT_FALSE(runner.paused());
    runner.frame(1.0 / 60);
    // The finger lost to the pause stays listed for one frame as Canceled, so the scene can see it
    // end, and is gone in the next. Had the press during the pause counted, a finger would still
    // be there then.
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().getTouch(0).phase, TouchPhase::Canceled);
    runner.frame(1.0 / 60);
    EXPECT_EQ(input().touchCount(), 0);
    EXPECT_GT(runtime_->scene().time().time(), before);

    runner.setMinimised(true);
    EXPECT_TRUE(runner.paused());
    runner.setMinimised(false);
    EXPECT_FALSE(runner.paused());
}

TEST_F(FrameRunnerTest, RealFrameTimesAreClampedSoAStallIsNotOneHugeStep) {
    FrameRunner& runner = start();
    // The unscaled clock is read so that a time scale in the scene cannot change the measured
    // step.
    const double before = runtime_->scene().time().unscaledTime();
    runner.frame(2.5);
    EXPECT_NEAR(runtime_->scene().time().unscaledTime() - before, 0.1, 1e-9);
}

TEST_F(FrameRunnerTest, RunsEndOnEscTheFrameLimitOrTheScenesOwnQuit) {
    {
        FrameRunner& runner = start();
        // Shows that a key press as such does not end the run.
        runner.pressKey("space");
        EXPECT_TRUE(runner.running());
        runner.pressKey("escape");
        EXPECT_FALSE(runner.running());
        EXPECT_EQ(runner.finish(), 0);
    }
    {
        options_.maxFrames = 3;
        FrameRunner& runner = start();
        // Two of the three allowed frames leave the run going; the third ends it.
        for (int i = 0; i < 2; ++i) runner.frame(1.0 / 60);
        EXPECT_TRUE(runner.running());
        runner.frame(1.0 / 60);
        EXPECT_FALSE(runner.running());
    }
    {
        // The blocks share options_, so the limit of three is taken off before this run.
        options_.maxFrames = 0;
        FrameRunner& runner = start();
        runtime_->scene().requestQuit();
        runner.frame(1.0 / 60);
        EXPECT_FALSE(runner.running());
    }
}

TEST_F(FrameRunnerTest, AScreenshotRunIgnoresRealInputAndWritesItsFrameAtFixedSteps) {
    options_.screenshotPath = (dir_ / "shot.png").string();
    options_.screenshotAt = 0.1;  // six frames of 1/60 s
    FrameRunner& runner = start();
    EXPECT_FALSE(runner.realTime());
    runner.setFocused(false);
    EXPECT_FALSE(runner.paused()) << "a screenshot run never pauses";
    int frames = 0;
    // The bound of 100 keeps a run that fails to end from hanging the test.
    while (runner.running() && frames < 100) {
        runner.mouseDown({54, 96});
        // The 0.5 must be ignored: even clamped to 0.1 it would reach the screenshot time in one
        // frame instead of six.
        runner.frame(0.5);
        EXPECT_EQ(input().touchCount(), 0);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    EXPECT_NEAR(runtime_->scene().time().time(), 0.1, 1e-9);
    EXPECT_EQ(runner.finish(), 0) << err_.str();
    // file_size throws when the file is missing, which fails the test as well.
    EXPECT_GT(fs::file_size(options_.screenshotPath), 0u);
}

TEST_F(FrameRunnerTest, ScreenshotsShowPicturesFromTheAssetsFolder) {
    options_.assetsDir = runtime_->options().assetsDir;
    options_.screenshotPath = (dir_ / "hud.png").string();
    FrameRunner& runner = start(RAILHOP_HUD_SCENE);
    while (runner.running()) runner.frame(0.5);
    ASSERT_EQ(runner.finish(), 0) << err_.str();
    std::ifstream in(options_.screenshotPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture shot;
    std::string error;
    ASSERT_TRUE(decodePng(png, shot, error)) << error;
    // Canvas points at a tenth, from the bottom-left: the blue-tinted panel's middle at (880, 1000),
    // and outside its rounded corner at (145, 885), where a plain rectangle would be blue too.
    const auto expectPixel = [&](int x, int y, int r, int g, int b, const char* what) {
        // Image rows run from the top, so y is turned over. For (88, 100) the row is 192 - 1 - 100
        // = 91 and the byte offset (91 * 108 + 88) * 4 = 39664.
        const std::size_t at = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + static_cast<std::size_t>(x)) * 4;
        EXPECT_NEAR(shot.rgba[at], r, 3) << what;
        EXPECT_NEAR(shot.rgba[at + 1], g, 3) << what;
        EXPECT_NEAR(shot.rgba[at + 2], b, 3) << what;
    };
    expectPixel(88, 100, 0x3f, 0xa3, 0xff, "the panel");
    // Pixel (14, 88) covers canvas 140 to 150 by 880 to 890, so its centre is the point (145,
    // 885).
    expectPixel(14, 88, 140, 204, 245, "the sky beyond the panel's corner");
}

TEST_F(FrameRunnerTest, FailuresEndTheRunWithExitCodeOne) {
    // The parent folder is not there, so writing the picture fails.
    options_.screenshotPath = (dir_ / "no-such-folder" / "shot.png").string();
    FrameRunner& runner = start();
    runner.frame(1.0 / 60);
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(runner.finish(), 1);
    EXPECT_NE(err_.str().find("cannot write the screenshot"), std::string::npos);

    err_.str("");
    // Built by hand because start() expects success. The loader's exception must not escape: it
    // becomes a false result, exit code 1 and its text in err_.
    runner_ = std::make_unique<FrameRunner>(runtime_->scene(), options_, err_);
    EXPECT_FALSE(runner_->start(false, WindowSize{kWidth, kHeight, kWidth, kHeight},
                                [](Scene&) { throw std::runtime_error("scene.json: broken"); }));
    EXPECT_EQ(runner_->finish(), 1);
    EXPECT_NE(err_.str().find("scene.json: broken"), std::string::npos);
}

}  // namespace
}  // namespace railhop
