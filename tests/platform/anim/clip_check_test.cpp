// Check-time rules of animators with clips: the clip set, the clips its states name, the
// parameters that pick and add, and the objects the tracks move; clip files on their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// Writes small animator templates, scenes and clip files to disk and compares the messages that
// checking them gives with the expected ones. The clips below are shared: "wave" loops and moves
// Body/Arm, "hop" plays once, and "nod" moves Body/Head, an object the figure does not have. The
// fixture saves them as the clip set "figure", each test then writes a file that refers to the
// set, and validateFiles() or a scene load returns the errors as text. The number of errors is
// checked before their wording, so an extra message fails a test as surely as a missing one.
constexpr const char* kClips = R"({
 "pivots": {"Body/Arm": [0, 0.2, 0]},
 "clips": [
  {"name": "wave", "length": 1, "tracks": [{"path": "Body/Arm", "rotation": [[0, 0, 0, 0], [1, 0, 0, 90]]}]},
  {"name": "hop", "length": 1, "loop": false, "tracks": [{"path": "Body", "position": [[0, 0, 1, 0]]}]},
  {"name": "nod", "length": 1, "tracks": [{"path": "Body/Head", "rotation": [[0, 10, 0, 0]]}]}
 ]
})";

class ClipCheckTest : public SceneFilesTest {
protected:
    // The file name is what "clipSet": "figure" refers to, so it has to be on disk before a
    // template that uses it is checked.
    ClipCheckTest() {
        registerAnimTypes(types);
        write("animations/figure.json", kClips);
    }
    // A template "figure": a root with `animator`, a child Body with a child Arm.
    std::vector<std::string> checkFigure(const std::string& animator) {
        // Each call overwrites the same template file, so cases do not pile up. `animator` is
        // pasted in as raw JSON and must be one complete component object.
        const std::string path = write("templates/figure.json", R"({"name": "figure", "objects": [
            {"id": "root", "components": [)" + animator + R"(]},
            {"id": "body", "name": "Body", "parent": "@root"},
            {"id": "arm", "name": "Arm", "parent": "@body"}]})");
        return validateFiles(types, {path}, templatesDir());
    }
};

TEST_F(ClipCheckTest, AnimatorEntriesAreCheckedAgainstTheirClipSetAndTheirObjects) {
    struct Case {
        const char* animator;
        // An empty list means the entry must pass.
        std::vector<std::string> errors;  // endings of the expected messages
    };
    // The part shared by messages about the component itself. A clip set that cannot be read is
    // reported under its own file instead, so that case does without it.
    const std::string at = "object \"root\" (root): component Animator: ";
    // The first entry passes although the set also holds "nod", whose Body/Head is missing: tracks
    // are matched against objects only for clips that a state plays. In the "Two" entry both rules
    // fail at once, since "hop" plays once in a looping state and two clips have no "pickBy", and
    // both errors are expected, in that order.
    const std::vector<Case> cases = {
        {R"({"type": "Animator", "clipSet": "figure", "floats": ["pick"],
             "states": [{"name": "Wave", "clips": ["wave"]}, {"name": "Hop", "loop": false, "clips": ["hop"]}]})",
         {}},
        {R"({"type": "Animator", "states": [{"name": "Wave", "clips": ["wave"]}]})",
         {at + "state \"Wave\" plays clips but the animator has no \"clipSet\""}},
        {R"({"type": "Animator", "clipSet": "../figure"})",
         {at + "\"clipSet\" must be the name of a file in animations/, got \"../figure\""}},
        {R"({"type": "Animator", "clipSet": "missing"})", {"animations/missing.json: cannot read the clip set: no such file"}},
        {R"({"type": "Animator", "clipSet": "figure", "states": [{"name": "Wave", "clips": ["wav"]}]})",
         {at + "state \"Wave\": clip set \"figure\" has no clip \"wav\""}},
        {R"({"type": "Animator", "clipSet": "figure", "states": [{"name": "Hop", "clips": ["hop"]}]})",
         {at + "state \"Hop\" loops but its clip \"hop\" plays once"}},
        {R"({"type": "Animator", "clipSet": "figure", "states": [{"name": "Two", "clips": ["wave", "hop"], "loop": true}]})",
         {at + "state \"Two\" loops but its clip \"hop\" plays once",
          at + "state \"Two\": 2 clips need \"pickBy\", the float that picks one"}},
        {R"({"type": "Animator", "clipSet": "figure", "floats": ["lean"],
             "states": [{"name": "Wave", "clips": ["wave"], "pickBy": "pik", "add": "wave", "addBy": "lean", "addFull": 0}]})",
         {at + "state \"Wave\": \"pickBy\" names \"pik\", which is not one of \"floats\"",
          at + "state \"Wave\": \"addFull\" must not be 0"}},
        {R"({"type": "Animator", "clipSet": "figure", "states": [{"name": "Nod", "clips": ["nod"]}]})",
         {at + "clip set \"figure\": clip \"nod\": track \"Body/Head\": no object of that path below this one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animator);
        const std::vector<std::string> errors = checkFigure(c.animator);
        // Stops this test on a mismatch, because the loop below indexes both lists with the same
        // `i`.
        ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors.front());
        for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_THAT(errors[i], EndsWith(c.errors[i]));
        // Even an error about the clip set's file has to say which template led to it.
        for (const std::string& e : errors) EXPECT_THAT(e, HasSubstr("templates/figure.json: "));
    }
}

TEST_F(ClipCheckTest, ASceneLoadRefusesAnAnimatorWhoseTracksNameNothingAndCreatesNothing) {
    // The child is called "Torso", so the path "Body/Arm" fails at its first part. Paths go by
    // "name", not by "id", which is still "body" here.
    const std::string path = write("scenes/level.json", R"({"objects": [
        {"id": "root", "components": [{"type": "Animator", "clipSet": "figure", "states": [{"name": "W", "clips": ["wave"]}]}]},
        {"id": "body", "name": "Torso", "parent": "@root"}]})");
    const std::vector<std::string> errors = loadErrors(path);
    // The pivot names the same missing object: it is said once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], EndsWith("level.json: object \"root\" (root): component Animator: clip set \"figure\": "
                                    "clip \"wave\": track \"Body/Arm\": no object of that path below this one"));
    // The check runs before anything is built, so a refused file leaves no half-made objects
    // behind.
    EXPECT_TRUE(scene->rootObjects().empty());
}

TEST_F(ClipCheckTest, TracksReachIntoTheObjectsOfTemplateInstances) {
    // The instance in the figure gives no name of its own. "Body/Arm" can therefore resolve only
    // if the name "Body" is taken from the root of this template.
    write("templates/body.json", R"({"name": "body", "objects": [
        {"id": "b", "name": "Body"}, {"id": "arm", "name": "Arm", "parent": "@b"}]})");
    // Rewrites the figure with a single state that plays `clip`, then checks it again.
    const auto check = [&](const char* clip) {
        const std::string path = write("templates/figure.json", R"({"name": "figure", "objects": [
            {"id": "root", "components": [{"type": "Animator", "clipSet": "figure", "states": [{"name": "S", "clips": [")" +
                                                    std::string(clip) + R"("]}]}]},
            {"id": "body", "template": "body", "parent": "@root"}]})");
        return validateFiles(types, {path}, templatesDir());
    };
    // The second check("wave") runs only when the expectation fails, since the streamed part is
    // not evaluated otherwise. front() is thus not called on an empty list.
    EXPECT_TRUE(check("wave").empty()) << check("wave").front();
    const std::vector<std::string> errors = check("nod");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], EndsWith("track \"Body/Head\": no object of that path below this one"));
}

TEST_F(ClipCheckTest, ClipFilesInTheAnimationsFolderAreCheckedAsClipSets) {
    write("animations/broken.json", R"({"clips": [{"name": "a", "length": -1, "tracks": []}]})");
    // The whole folder is passed, so the fixture's figure.json is checked too. A single error
    // means that file passes on its own, with no animator to match its tracks against.
    const std::vector<std::string> errors = validateFiles(types, {(dir / "animations").string()}, templatesDir());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], EndsWith("animations/broken.json: clip \"a\": \"length\" must be a number of seconds above 0, got -1"));
}

}  // namespace
}  // namespace railhop::test
