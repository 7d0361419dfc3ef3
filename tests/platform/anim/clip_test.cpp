// Clips played by the animator: keyed values at keyed times, exact loops, held ends,
// cross-fades, states without clips, variants picked and clips added by parameters, pivots.
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/animator.h"
#include "platform/anim/clip_library.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

// Steps of 0.125 s add up exactly, so frames land on the keys.
constexpr double kStep = 0.125;

// Arm: keys at 0, 0.25 and 1.0 for position, 0 and 0.5 for rotation (so 0.5 .. 1.0 wraps back
// to the first rotation key), scale at 0 and 0.5. Each "x..." clip holds the arm at one x.
constexpr const char* kClipSet = R"({
 "pivots": {"Shoulder/Arm": [0, 0.25, 0]},
 "clips": [
  {"name": "swing", "length": 1.0, "tracks": [
   {"path": "Arm", "position": [[0, 0, 0, 0], [0.25, 0, 1, 0], [1.0, 2, 0, 0]],
                   "rotation": [[0, 0, 0, 0], [0.5, 0, 0, 90]],
                   "scale":    [[0, 1, 1, 1], [0.5, 2, 2, 2]]}]},
  {"name": "rise once", "length": 0.5, "loop": false, "tracks": [
   {"path": "Arm", "position": [[0, 0, 0, 0], [0.5, 0, 3, 0]]}]},
  {"name": "x0", "length": 1.0, "tracks": [{"path": "Arm", "position": [[0, 0, 0, 0]]}]},
  {"name": "x1", "length": 1.0, "tracks": [{"path": "Arm", "position": [[0, 1, 0, 0]], "rotation": [[0, 0, 0, 90]]}]},
  {"name": "x2", "length": 1.0, "tracks": [{"path": "Arm", "position": [[0, 2, 0, 0]]}]},
  {"name": "tilt", "length": 1.0, "tracks": [{"path": "Arm", "rotation": [[0, 0, 0, 20]]}]},
  {"name": "shrug", "length": 1.0, "tracks": [{"path": "Shoulder/Arm", "rotation": [[0, 0, 0, 0], [1.0, 0, 0, 90]]}]}
 ]
})";

// Brings angles above 180 down by a full turn, so 350 reads as -10. A rotation a hair below zero
// then still compares close to 0 rather than to 360.
float zDegrees(const Quat& q) {
    const float z = eulerFromQuat(q).z;
    return z > 180.0f ? z - 360.0f : z;
}

// Builds a figure with two objects called Arm, one directly below it and one below Shoulder, so a
// track reaches the right one only by its path. The animator has no states yet: a test adds them
// with state() and then calls start(), after which frames() moves time and poses the objects.
class ClipTest : public testing::Test {
protected:
    ClipTest() : scene(types) {
        registerAnimTypes(types);
        std::vector<std::string> errors;
        ClipSet set = parseClipSet(nlohmann::json::parse(kClipSet), "test-clips.json", errors);
        // The message after << is built only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        set.name = "test";
        scene.addService(std::make_unique<ClipLibrary>("")).add(std::move(set));

        GameObject& figure = scene.createObject("figure");
        arm = &scene.createObject("Arm").transform();
        arm->setParent(&figure.transform(), false);
        // No clip puts the arm at 5, so a position that a clip failed to write stands out.
        arm->setLocalPosition(Vec3(5, 5, 5));
        shoulder = &scene.createObject("Shoulder").transform();
        shoulder->setParent(&figure.transform(), false);
        shoulderArm = &scene.createObject("Arm").transform();
        shoulderArm->setParent(shoulder, false);
        shoulderArm->setLocalPosition(Vec3(0.3f, 0.5f, 0.0f));
        anim = &figure.addComponent<Animator>();
        anim->clipSet = "test";
        anim->floats = {"pick", "lean"};
    }
    // Adds a state with its clips and returns the stored record, not a copy, so a test can set
    // pickBy or add on it before start().
    AnimatorState& state(const char* name, float length, std::vector<std::string> clips, bool loop = true) {
        anim->addState(name, length, loop);
        anim->states.back().clips = std::move(clips);
        return anim->states.back();
    }
    void start() { scene.runPendingStarts(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) scene.step(kStep);
    }
    Vec3 armAt() const { return arm->localPosition(); }

    ComponentTypes types;
    Scene scene;
    Transform* arm = nullptr;
    Transform* shoulder = nullptr;
    Transform* shoulderArm = nullptr;
    Animator* anim = nullptr;
};

TEST_F(ClipTest, AClipMovesItsObjectToTheKeyedValuesAtTheKeyedTimes) {
    state("Swing", 1.0f, {"swing"});
    start();
    struct Case {
        int frame;  // frames of 0.125 s since the start
        Vec3 position;
        float zDegrees;
        float scale;
    };
    // The values differ by track because each has its own key times: at frame 6 (0.75 s) position
    // is two thirds of the way to its key at 1.0, x = 4/3, while rotation is half way back from 90
    // to 0. At frame 8 the time has wrapped to 0, so the arm is at the first key and not at the
    // (2, 0, 0) keyed at 1.0.
    const Case cases[] = {
        {1, {0, 0.5f, 0}, 22.5f, 1.25f},              // half way to the first keys
        {2, {0, 1, 0}, 45.0f, 1.5f},                  // on the position key at 0.25
        {4, {2.0f / 3, 2.0f / 3, 0}, 90.0f, 2.0f},    // a third of the way from 0.25 to 1.0
        {6, {4.0f / 3, 1.0f / 3, 0}, 45.0f, 1.5f},    // past the last rotation key: back towards the first
        {8, {0, 0, 0}, 0.0f, 1.0f},                   // the end is the start again
        {10, {0, 1, 0}, 45.0f, 1.5f},
    };
    int at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        frames(c.frame - at);
        at = c.frame;
        EXPECT_NEAR(armAt().x, c.position.x, 1e-5f);
        EXPECT_NEAR(armAt().y, c.position.y, 1e-5f);
        EXPECT_NEAR(armAt().z, c.position.z, 1e-5f);
        EXPECT_NEAR(zDegrees(arm->localRotation()), c.zDegrees, 1e-3f);
        EXPECT_NEAR(arm->localScale().x, c.scale, 1e-5f);
    }
}

TEST_F(ClipTest, ALoopComesBackToItsFirstKeyExactlyAfterManyPlayThroughs) {
    state("Swing", 1.0f, {"swing"});
    start();
    // A play-through is 8 frames, so this is 1000 s of game time. Any drift in the looped time
    // would move the arm off its first key.
    frames(8 * 1000);  // a thousand play-throughs
    EXPECT_NEAR(glm::length(armAt()), 0.0f, 1e-5f);
    EXPECT_NEAR(zDegrees(arm->localRotation()), 0.0f, 1e-3f);
    frames(2);
    EXPECT_NEAR(armAt().y, 1.0f, 1e-5f);
    EXPECT_NEAR(zDegrees(arm->localRotation()), 45.0f, 1e-3f);
}

TEST_F(ClipTest, AOnceClipHoldsItsLastKeyAndAStretchedClipFollowsItsState) {
    state("Rise", 0.5f, {"rise once"}, false);
    state("Slow rise", 2.0f, {"rise once"}, false);  // the same clip over four times as long
    start();
    frames(2);
    EXPECT_NEAR(armAt().y, 1.5f, 1e-5f);
    // With the two frames before, this makes 5.5 lengths of the state, so a looping clip would be
    // back at 1.5 here.
    frames(20);
    EXPECT_NEAR(armAt().y, 3.0f, 1e-5f);
    anim->play("Slow rise");
    // Clip time follows the state's progress, not seconds: half of 2 s samples the 0.5 s clip at
    // 0.25 s, which is y = 1.5 again.
    frames(8);  // half of the state's 2 s
    EXPECT_NEAR(armAt().y, 1.5f, 1e-5f);
}

TEST_F(ClipTest, ACrossFadeBlendsTheTwoClipsByTheFadeWeight) {
    state("Left", 1.0f, {"x0"});
    state("Right", 1.0f, {"x1"});
    start();
    frames(1);
    anim->crossFade("Right", 0.5f);  // half a second: four frames
    // Fade weights after 1 to 4 frames. Left puts x at 0 and Right at 1, so x equals the weight.
    // Left's clip keys no rotation, so on its side the arm counts as unturned and the angle is 90
    // x weight.
    const float weights[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float w : weights) {
        SCOPED_TRACE(w);
        frames(1);
        EXPECT_NEAR(armAt().x, w, 1e-5f);
        EXPECT_NEAR(zDegrees(arm->localRotation()), 90.0f * w, 1e-3f);
    }
    EXPECT_FALSE(anim->isFading());
}

TEST_F(ClipTest, AStateWithoutClipsHoldsThePoseAndFadesOutOfItFromThere) {
    state("Right", 1.0f, {"x1"});
    state("Still", 1.0f, {});
    state("Left", 1.0f, {"x0"});
    start();
    frames(2);
    anim->crossFade("Still", 0.25f);
    frames(4);
    EXPECT_NEAR(armAt().x, 1.0f, 1e-5f);
    // What other code does to the objects meanwhile is the pose that is held.
    arm->setLocalPosition(Vec3(4, 0, 0));
    // While no clip plays, the animator must not write the old pose back over the 4.
    frames(4);
    EXPECT_NEAR(armAt().x, 4.0f, 1e-5f);
    anim->crossFade("Left", 0.5f);
    // Two of the fade's four frames: 4 x 0.5 + 0 x 0.5 = 2.
    frames(2);
    EXPECT_NEAR(armAt().x, 2.0f, 1e-5f);  // half way from the held 4 to 0
    // Properties no clip keys are left alone.
    EXPECT_EQ(shoulder->localPosition(), Vec3(0.0f));
}

TEST_F(ClipTest, AFloatParameterPicksAVariantOrBlendsNeighbours) {
    state("Variants", 1.0f, {"x0", "x1", "x2"}).pickBy = "pick";
    start();
    struct Case {
        float pick;
        float x;
    };
    // Clip xN holds x at N, so the expected x is the parameter held to 0 .. 2. A whole number
    // picks that clip by its position in the list; 0.25 mixes 75% of x0 with 25% of x1. 7 stops at
    // the last clip and -3 at the first.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {0.25f, 0.25f}, {1.5f, 1.5f}, {7, 2}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        anim->setFloat("pick", c.pick);
        frames(1);
        EXPECT_NEAR(armAt().x, c.x, 1e-5f);
    }
}

TEST_F(ClipTest, AnAddedClipTurnsBySoMuchOfItselfAsItsParameterSays) {
    AnimatorState& s = state("Leaning", 1.0f, {"x1"});
    s.add = "tilt";
    s.addBy = "lean";
    // The share of tilt is lean / addFull, held to -1 .. 1, and tilt turns by 20 degrees. On top
    // of x1's 90, lean 5 adds 10 to make 100, -5 gives 80, and 20 stops at a full 110.
    s.addFull = 10.0f;
    start();
    struct Case {
        float lean;
        float zDegrees;
    };
    const Case cases[] = {{0, 90}, {10, 110}, {5, 100}, {-5, 80}, {20, 110}, {-30, 70}};  // held at full
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lean);
        anim->setFloat("lean", c.lean);
        frames(1);
        EXPECT_NEAR(zDegrees(arm->localRotation()), c.zDegrees, 1e-3f);
        EXPECT_NEAR(armAt().x, 1.0f, 1e-5f);  // the base clip's position is untouched
    }
}

TEST_F(ClipTest, AnObjectTurnsAboutItsPivotWhichStaysInPlace) {
    state("Shrug", 1.0f, {"shrug"});
    start();
    const Vec3 pivot(0.0f, 0.25f, 0.0f);
    // At rest the object is unturned, so its pivot lies at (0.3, 0.5, 0) + (0, 0.25, 0) in the
    // shoulder's space.
    const Vec3 restPivot = shoulderArm->localPosition() + pivot;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        // To turn about a point other than its origin, the object must also be shifted: position +
        // rotation x pivot has to stay the same, which makes localPosition() change from frame to
        // frame.
        const Vec3 now = shoulderArm->localPosition() + shoulderArm->localRotation() * pivot;
        EXPECT_LT(glm::length(now - restPivot), 1e-5f) << "frame " << i;
    }
    EXPECT_NEAR(zDegrees(shoulderArm->localRotation()), 67.5f, 1e-3f);
    // Of the objects below the figure, only the one the track names is posed; the other Arm is not
    // counted.
    EXPECT_EQ(anim->posedObjectCount(), 1u);
}

TEST_F(ClipTest, ADisabledAnimatorLeavesItsObjectsAlone) {
    state("Swing", 1.0f, {"swing"});
    start();
    frames(2);
    anim->setEnabled(false);
    arm->setLocalPosition(Vec3(9, 9, 9));
    frames(3);
    EXPECT_EQ(armAt(), Vec3(9, 9, 9));
}

TEST_F(ClipTest, MissingClipsAndObjectsAreLoggedAndSkipped) {
    std::vector<std::string> lines;
    scene.log().addSink([&lines](std::string_view line) { lines.emplace_back(line); });
    // pick is still 0 and so points at the missing clip; with that one left out, x1 plays instead
    // of nothing.
    state("Bad", 1.0f, {"nowhere", "x1"}).pickBy = "pick";
    std::vector<std::string> errors;
    ClipSet stray = parseClipSet(
        nlohmann::json::parse(R"({"clips": [{"name": "lost", "length": 1, "tracks": [{"path": "Tail", "scale": [[0, 1, 1, 1]]}]}]})"),
        "stray.json", errors);
    stray.name = "stray";
    scene.service<ClipLibrary>().add(std::move(stray));
    Animator& other = scene.createObject("other").addComponent<Animator>();
    other.clipSet = "stray";
    other.addState("Lost", 1.0f);
    other.states.back().clips = {"lost"};
    start();
    frames(1);
    EXPECT_NEAR(armAt().x, 1.0f, 1e-5f);  // the clip that exists plays
    // One line for each of the two animators' problems, in the order the animators were added.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("has no clip \"nowhere\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("names no object \"Tail\""), std::string::npos) << lines[1];
}

// ---- Reading clip sets

TEST(ClipSetFile, EveryProblemNamesTheClipTheTrackAndWhatIsWrong) {
    struct Case {
        const char* json;
        // A part of the expected message, found anywhere in it, so most rows leave out the file
        // name.
        const char* message;
    };
    // Key times must rise strictly (0.5 after 0.5 is refused) and stay within the length, and a
    // path may have no empty part, as in Hips//Arm. Clips and tracks are reported by name, or by
    // index from 0 when the name or path cannot be used.
    const Case cases[] = {
        {R"({"clips": [{"name": "a", "length": 0, "tracks": []}]})",
         "clips.json: clip \"a\": \"length\" must be a number of seconds above 0, got 0"},
        {R"({"clips": [{"name": "a", "tracks": []}]})", "clip \"a\": \"length\" is missing"},
        {R"({"clips": [{"name": "a", "length": 1, "speed": 2, "tracks": []}]})", "clip \"a\": unknown key \"speed\""},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": []}, {"name": "a", "length": 1, "tracks": []}]})",
         "clip \"a\": a second clip of this name"},
        {R"({"clips": [{"length": 1, "tracks": []}]})", "clip 0: \"name\" must be a non-empty string"},
        {R"({"clips": [{"name": "a", "length": 1, "interpolation": "cubic", "tracks": []}]})",
         "\"interpolation\" must be \"linear\" or \"smooth\""},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": [{"path": "Arm", "position": [[0, 0, 0, 0], [1.5, 1, 1, 1]]}]}]})",
         "clip \"a\": track \"Arm\": position key 1: time 1.5 is outside the clip's length 0 to 1"},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": [{"path": "Arm", "rotation": [[0.5, 0, 0, 0], [0.5, 0, 0, 9]]}]}]})",
         "track \"Arm\": rotation key 1: time 0.5 does not come after the key before it"},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": [{"path": "Arm", "scale": [[0, 1, 1]]}]}]})",
         "track \"Arm\": scale key 0: must be [time, x, y, z] with finite numbers, got [0,1,1]"},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": [{"path": "Arm", "scale": [[0, 1, -1, 1]]}]}]})",
         "track \"Arm\": scale key 0: a scale below 0 turns the object inside out"},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": [{"path": "Arm", "position": []}]}]})",
         "track \"Arm\": position: must be a non-empty list of keys"},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": [{"path": "Arm"}]}]})",
         "track \"Arm\": keys nothing: give \"position\", \"rotation\" or \"scale\""},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": [{"path": "Hips//Arm", "scale": [[0, 1, 1, 1]]}]}]})",
         "clip \"a\": track 0: \"path\" must name an object below the animator"},
        {R"({"clips": [{"name": "a", "length": 1, "tracks": [{"path": "Arm", "scale": [[0, 1, 1, 1]]}, {"path": "Arm", "scale": [[0, 1, 1, 1]]}]}]})",
         "track \"Arm\": a second track for this object"},
        {R"({"pivots": {"Arm": [0, 1]}, "clips": []})", "pivot \"Arm\": must be [x, y, z], got [0,1]"},
        {R"({"clip": []})", "unknown key \"clip\""},
        {R"([1, 2])", "expected an object {\"clips\": [...]}, got array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> errors;
        parseClipSet(nlohmann::json::parse(c.json), "clips.json", errors);
        // Guards front() below, and ends the test at the first text that is accepted without an
        // error.
        ASSERT_FALSE(errors.empty());
        bool found = false;
        for (const std::string& e : errors) found = found || e.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << errors.front();
    }
}

TEST(ClipSetFile, TheLibraryReportsAMissingFileOnceAndKeepsItsErrors) {
    ClipLibrary library("/nonexistent-clip-folder");
    EXPECT_EQ(library.find("walk"), nullptr);
    // The second look-up must not add the error again, so the failure has to be remembered under
    // the set's name.
    EXPECT_EQ(library.find("walk"), nullptr);
    ASSERT_EQ(library.errorsOf("walk").size(), 1u);
    EXPECT_NE(library.errorsOf("walk")[0].find("/nonexistent-clip-folder/walk.json: cannot read the clip set"),
              std::string::npos);
}

}  // namespace
}  // namespace railhop
