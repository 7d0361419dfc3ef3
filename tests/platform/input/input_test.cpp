// Frame-exact touch phases and movement, from scripts and from the backend's calls.
#include <vector>

#include "input_fixture.h"

namespace railhop::testing {
namespace {

// Drives the Input service with finger, key and click events and checks what it reports after each
// 0.1 s frame. Events from a script or from direct calls show only once frame() has stepped the
// scene, so a test queues them, steps, then reads. SwipeTest walks a table of Expect rows, one per
// frame, for a single horizontal touch; the InputTest cases read touches, keys and clicks
// themselves. Fingers and clock carry over between frames, so the steps inside a test depend on
// their order.
struct Expect {
    TouchPhase phase;
    float x;
    // Change since the frame before, not since the press: going from 500 to 600 gives 100, and a
    // Began row has 0.
    float dx;
};

class SwipeTest : public InputTest {
protected:
    /// Steps one frame per entry and checks the single touch of that frame.
    void expectFrames(const std::vector<Expect>& frames) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            frame();
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            // Guards getTouch(0), which throws on an empty list. A failure here leaves only this
            // helper; the calling test goes on with its next line.
            ASSERT_EQ(input.touchCount(), 1);
            const Touch& touch = input.getTouch(0);
            // Compared as names so that a failure prints the phase in words.
            EXPECT_STREQ(touchPhaseName(touch.phase), touchPhaseName(frames[i].phase));
            EXPECT_FLOAT_EQ(touch.position.x, frames[i].x);
            EXPECT_FLOAT_EQ(touch.deltaPosition.x, frames[i].dx);
            EXPECT_FLOAT_EQ(touch.deltaPosition.y, 0.0f);
        }
    }
};

TEST_F(SwipeTest, FastSwipeMovesOnTheFramesOfItsGlideAndEndsOnTheUpFrame) {
    // The glide runs from 0.2 to 0.4, so frame 2 is at its very start (500), frame 3 halfway (600)
    // and frame 4 at its end (700). The up gives no position, so the touch ends at 700 with no
    // delta.
    play(R"({"t": 0.1, "touch": "down", "x": 500, "y": 300}
{"t": 0.2, "touch": "move", "x": 700, "y": 300, "over": 0.2}
{"t": 0.5, "touch": "up"})");
    expectFrames({{TouchPhase::Began, 500, 0},
                  {TouchPhase::Stationary, 500, 0},  // the glide starts here, from where the finger is
                  {TouchPhase::Moved, 600, 100},
                  {TouchPhase::Moved, 700, 100},
                  {TouchPhase::Ended, 700, 0}});
    // An ended touch is listed for one frame and then dropped.
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(SwipeTest, SlowSwipeReportsSmallDeltasEachFrameThenStandsStill) {
    // Down and move share t 0.1, yet frame 1 shows only Began at 500. The 12 pixels over 0.3 s
    // then come as 4 per frame, reaching 512 on frame 4.
    play(R"({"t": 0.1, "touch": "down", "x": 500, "y": 300}
{"t": 0.1, "touch": "move", "x": 512, "y": 300, "over": 0.3}
{"t": 0.6, "touch": "up", "x": 520, "y": 300})");
    expectFrames({{TouchPhase::Began, 500, 0},
                  {TouchPhase::Moved, 504, 4},
                  {TouchPhase::Moved, 508, 4},
                  {TouchPhase::Moved, 512, 4},
                  {TouchPhase::Stationary, 512, 0},
                  {TouchPhase::Ended, 520, 8}});  // an up with a position moves there as it ends
}

TEST_F(SwipeTest, AnUpDuringAGlideCutsItWhereItIs) {
    // 400 pixels in 0.4 s is 100 per frame. At 0.3 the glide is half done, so the finger ends at
    // 200 with that frame's delta of 100, and the remaining 200 pixels are never travelled.
    play(R"({"t": 0.1, "touch": "down", "x": 0, "y": 0}
{"t": 0.1, "touch": "move", "x": 400, "y": 0, "over": 0.4}
{"t": 0.3, "touch": "up"})");
    expectFrames({{TouchPhase::Began, 0, 0}, {TouchPhase::Moved, 100, 100}, {TouchPhase::Ended, 200, 100}});
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, TheFirstTouchIsTheOldestFingerStillListed) {
    // Order in the list follows the time of the press, not the finger's number: finger 0 loses its
    // place when it lifts and joins at the back when pressed again.
    play(R"({"t": 0.1, "touch": "down", "x": 100, "y": 100, "finger": 0}
{"t": 0.2, "touch": "down", "x": 900, "y": 100, "finger": 1}
{"t": 0.3, "touch": "up", "finger": 0}
{"t": 0.4, "touch": "down", "x": 500, "y": 100, "finger": 0})");
    frame();
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).fingerId, 0);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.getTouch(1).fingerId, 1);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);

    frame();  // finger 0 lifts: still listed first, as Ended
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.getTouch(1).fingerId, 1);

    frame();  // finger 1 is now the oldest; the new finger 0 comes after it
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).fingerId, 1);
    EXPECT_EQ(input.getTouch(1).fingerId, 0);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.getTouch(1).position.x, 500.0f);
}

TEST_F(InputTest, ACancelledTouchIsListedOnceAsCanceled) {
    // A move without "over" jumps to its place within one frame.
    play(R"({"t": 0.1, "touch": "down", "x": 100, "y": 100}
{"t": 0.2, "touch": "move", "x": 150, "y": 100}
{"t": 0.3, "touch": "cancel"})");
    frame();
    frame();
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Canceled);
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, ATapInsideOneFrameIsSeenAsBeganThenEnded) {
    // A finger shows one phase per frame, so three events due by 0.2 take three frames and the
    // second press appears at 0.3, one frame late.
    play(R"({"t": 0.1, "touch": "down", "x": 100, "y": 100}
{"t": 0.1, "touch": "up"}
{"t": 0.2, "touch": "down", "x": 300, "y": 100})");
    frame();  // t = 0.1: the up waits for the next frame
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
    frame();  // t = 0.2: the held-back up; the new press of the same finger waits behind it
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.getTouch(0).position.x, 300.0f);
}

TEST_F(InputTest, BackendCallsBetweenFramesApplyAtTheStartOfTheNextFrame) {
    input.pressFinger(7, {10, 20});
    EXPECT_EQ(input.touchCount(), 0);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).fingerId, 7);
    input.moveFinger(7, {15, 20});
    input.moveFinger(7, {30, 25});  // several moves in a frame add up to one delta
    frame();
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
    // From (10, 20) to (30, 25); the stop at (15, 20) leaves no trace of its own.
    EXPECT_EQ(input.getTouch(0).deltaPosition, Vec2(20, 5));
    // The phase depends on whether the position changed, not on whether a move was called.
    input.moveFinger(7, {30, 25});  // a move to where it already is
    frame();
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);
    input.pressFinger(7, {99, 99});  // already down: ignored
    input.releaseFinger(7);
    input.moveFinger(8, {1, 1});  // never pressed: ignored
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    // Still the last place moved to, so the ignored press at (99, 99) did not shift the finger
    // either.
    EXPECT_EQ(input.getTouch(0).position, Vec2(30, 25));
}

TEST_F(InputTest, KeysAreDownForOneFrame) {
    play(R"({"t": 0.2, "key": "space"})");
    frame();
    EXPECT_FALSE(input.getKeyDown("space"));
    frame();
    EXPECT_TRUE(input.getKeyDown("space"));
    EXPECT_FALSE(input.getKeyDown("escape"));
    frame();
    EXPECT_FALSE(input.getKeyDown("space"));
}

TEST_F(InputTest, NamedClicksAreListedInTheirFrameOnly) {
    play(R"({"t": 0.1, "click": "UpgradeButton"}
{"t": 0.1, "click": "Retry"})");
    frame();
    // Clicks due in the same frame keep the order of the script.
    EXPECT_EQ(input.namedClicks(), (std::vector<std::string>{"UpgradeButton", "Retry"}));
    frame();
    EXPECT_TRUE(input.namedClicks().empty());
}

TEST_F(InputTest, AScriptRunsOnThroughTheGamesPauseOnItsRealTime) {
    play(R"({"t": 0.1, "click": "PauseButton"}
{"t": 0.5, "click": "ResumeButton"}
{"t": 0.6, "click": "After"})");
    frame();
    EXPECT_EQ(input.namedClicks(), std::vector<std::string>{"PauseButton"});
    // Stops only the game's clock. The scene is still stepped, so Input goes on reading the script
    // in real time.
    scene.time().setPaused(true);
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_TRUE(input.namedClicks().empty()) << "paused frame " << i + 1;
    }
    // The fourth paused frame brings real time to 0.5, when the second click is due.
    frame();  // 0.4 s of pause on top of 0.1 s of game time
    EXPECT_EQ(input.namedClicks(), std::vector<std::string>{"ResumeButton"});
    scene.time().setPaused(false);
    frame();
    EXPECT_EQ(input.namedClicks(), std::vector<std::string>{"After"});
    // Only the first and last of the six frames count as game time. The tolerance allows for
    // rounding in the sum of 0.1 steps.
    EXPECT_NEAR(scene.time().time(), 0.2, 1e-9);
}

TEST_F(InputTest, LosingThePlayerCancelsEveryFingerDown) {
    input.pressFinger(1, {10, 10});
    input.pressFinger(2, {20, 10});
    frame();
    // Pauses the scene itself, not just its clock as in the test above; this is what cancels the
    // fingers, each still listed once as Canceled.
    scene.setPaused(true);
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Canceled);
    input.releaseFinger(1);  // the late release of a cancelled finger changes nothing
    frame();
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, GetTouchOutOfRangeThrows) {
    frame();
    // An index past the end is an error, even in a frame without touches.
    EXPECT_THROW(input.getTouch(0), std::out_of_range);
}

TEST_F(InputTest, TouchesCarryScreenPixelsAtTheScreenScale) {
    input.setScreenScale(0.5f);  // a 540 x 960 window
    input.pressFinger(1, {100, 200});
    frame();
    // Fingers are given in canvas pixels, and the scale turns them into screen pixels: (100, 200)
    // x 0.5 = (50, 100). Deltas scale the same way, 40 to 20.
    EXPECT_EQ(input.getTouch(0).screenPosition, Vec2(50, 100));
    EXPECT_EQ(input.getTouch(0).screenDelta, Vec2(0, 0));
    input.moveFinger(1, {140, 200});
    frame();
    EXPECT_EQ(input.getTouch(0).deltaPosition, Vec2(40, 0));
    EXPECT_EQ(input.getTouch(0).screenDelta, Vec2(20, 0));
    // The way back divides by the scale, 70 / 0.5 = 140, which is why a scale of 0 is refused.
    EXPECT_EQ(input.screenToCanvas({70, 100}), Vec2(140, 200));
    EXPECT_THROW(input.setScreenScale(0), std::invalid_argument);
}

TEST_F(InputTest, ScriptsPlaceFingersInScreenPixelsOrOnNamedElements) {
    input.setScreenScale(0.5f);
    // Stands in for the UI: it answers in canvas pixels, which are used unscaled, and an empty
    // result means no such element is showing.
    input.setElementLocator([](std::string_view name) -> std::optional<Vec2> {
        if (name == "Pad") return Vec2(540, 170);
        return std::nullopt;
    });
    play("{\"coordinates\": \"screen\"}\n"
         "{\"t\": 0, \"touch\": \"down\", \"x\": 50, \"y\": 100}\n"
         "{\"t\": 0, \"touch\": \"down\", \"on\": \"Pad\", \"finger\": 1}\n"
         "{\"t\": 0.2, \"touch\": \"up\", \"on\": \"Gone\", \"finger\": 1}");
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).position, Vec2(100, 200)) << "screen pixels at scale 0.5";
    EXPECT_EQ(input.getTouch(1).position, Vec2(540, 170)) << "the element's centre, in canvas pixels";
    try {
        // Names are looked up when their event is due, so the script parsed without complaint and
        // the error comes out of the scene's step at 0.2.
        frame();
        FAIL() << "an element that is not showing went unnoticed";
    } catch (const InputScriptError& e) {
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(std::string(e.what()), "test.jsonl:4: no active UI element named \"Gone\" at t 0.2");
    }
}

}  // namespace
}  // namespace railhop::testing
