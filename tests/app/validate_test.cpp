// `railhop validate`: every problem printed, exit 1; otherwise "ok: N files", exit 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "app/validate_command.h"
#include "platform/core/types.h"
#include "platform/ui/ui_types.h"
#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ValidateTest = SceneFilesTest;

// Writes small scene, template, build and picture files into a test folder and checks what
// validation says about them, mostly through runValidateCommand's exit code and two output
// streams. The component types known to a check come from the fixture, so the later fixtures
// register theirs in the constructor, before any file is read. ComponentRulesTest calls
// validateFiles directly to compare the single messages. Some tests also load the same kind of
// broken file, to show that a load refuses it as well and leaves the scene without objects.
TEST_F(ValidateTest, GoodFilesPass) {
    write("templates/coach.json", R"({"name": "coach", "objects": [{"id": "c", "components": [{"type": "Receiver"}]}]})");
    const std::string level = write("scenes/level.json", R"({"objects": [{"id": "a", "template": "coach"}]})");
    write("build.json", R"({"scenes": ["scenes/level.json"]})");
    std::ostringstream out, err;
    const int code = runValidateCommand(types, {level, (dir / "templates/coach.json").string(), (dir / "build.json").string()},
                                        templatesDir(), out, err);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(out.str(), "ok: 3 files\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(ValidateTest, PrintsEveryProblemOnceAndCreatesNothing) {
    // The unknown type sits in the template, which is reached three ways: through one.json,
    // through two.json and as a file named on the command line.
    write("templates/coach.json", R"({"name": "coach", "objects": [{"id": "c", "components": [{"type": "Nope"}]}]})");
    const std::string one = write("scenes/one.json", R"({"objects": [{"id": "a", "template": "coach"}, {"id": "b", "layer": -1}]})");
    const std::string two = write("scenes/two.json", R"({"objects": [{"id": "a", "template": "coach"}]})");
    // The stray closing brace is the 14th character, which is the column the message must give.
    const std::string broken = write("scenes/broken.json", "{\"objects\": [}");
    std::ostringstream out, err;
    // Validation shares its component types with the fixture's scene, so the root count is
    // compared before and after to show that no object was made.
    const std::size_t before = scene->rootObjects().size();

    const int code = runValidateCommand(types, {one, two, broken, (dir / "templates/coach.json").string()},
                                        templatesDir(), out, err);

    EXPECT_EQ(code, 1);
    EXPECT_EQ(out.str(), "");
    const std::string text = err.str();
    EXPECT_THAT(text, HasSubstr("one.json: object \"b\" (b): layer -1 is not in 0..31"));
    EXPECT_THAT(text, HasSubstr("broken.json: invalid JSON at line 1, column 14"));
    const std::string templateError = "coach.json: object \"c\" (c): components[0]: unknown component type \"Nope\"";
    ASSERT_THAT(text, HasSubstr(templateError));
    // Searching again from one character past the first match finds any second copy of the
    // message.
    EXPECT_THAT(text.substr(text.find(templateError) + 1), Not(HasSubstr(templateError)))
        << "a template used by several files is reported once";
    // The three are the layer in one.json, the broken JSON and the template's unknown type,
    // counted once despite its three routes.
    EXPECT_THAT(text, HasSubstr("3 problems"));
    EXPECT_EQ(scene->rootObjects().size(), before);
}

TEST_F(ValidateTest, ANumberBeyondADoubleIsOneProblemAndTheNextFileIsStillChecked) {
    // 1e400 is valid JSON syntax but exceeds the largest double, about 1.8e308. The number starts
    // at character 35, the column expected below.
    const std::string huge = write("scenes/a.json", R"({"objects": [{"id": "a", "layer": 1e400}]})");
    const std::string next = write("scenes/b.json", R"({"objects": [{"id": "b", "layer": 99}]})");
    std::ostringstream out, err;
    EXPECT_EQ(runValidateCommand(types, {huge, next}, templatesDir(), out, err), 1);
    EXPECT_THAT(err.str(), HasSubstr("a.json: invalid JSON at line 1, column 35: number overflow parsing '1e400'"));
    EXPECT_THAT(err.str(), HasSubstr("b.json: object \"b\" (b): layer 99 is not in 0..31"));
    EXPECT_THAT(err.str(), HasSubstr("2 problems"));
}

TEST_F(ValidateTest, AFolderMeansEverySceneFileUnderIt) {
    write("templates/coach.json", R"({"name": "coach", "objects": [{"id": "c", "components": [{"type": "Receiver"}]}]})");
    write("scenes/level.json", R"({"objects": [{"id": "a", "template": "coach"}]})");
    write("scenes/more/level2.json", R"({"objects": [{"id": "a", "layer": 40}]})");
    write("scenes/notes.txt", "not a scene");
    std::ostringstream out, err;
    EXPECT_EQ(runValidateCommand(types, {dir.string()}, templatesDir(), out, err), 1);
    // Comparing the whole text also shows that notes.txt, the template and the good scene produced
    // no message.
    EXPECT_EQ(err.str(), (dir / "scenes/more/level2.json").string() + ": object \"a\" (a): layer 40 is not in 0..31\n1 problem\n");

    write("scenes/more/level2.json", R"({"objects": []})");
    std::ostringstream out2, err2;
    // Given only the scenes folder, the count is 2: level.json and more/level2.json. The text file
    // is not counted, nor is the coach template that level.json pulls in from outside that folder.
    EXPECT_EQ(runValidateCommand(types, {(dir / "scenes").string()}, templatesDir(), out2, err2), 0) << err2.str();
    EXPECT_EQ(out2.str(), "ok: 2 files\n");
}

TEST_F(ValidateTest, AFileThatCannotBeReadSaysWhy) {
    const std::string fifo = (dir / "scenes/pipe.json").string();
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends.
    // Both must be refused by their kind before any reading, otherwise this test would hang
    // instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ostringstream out, err;
    EXPECT_EQ(runValidateCommand(types, {fifo, "/dev/zero", (dir / "scenes/missing.json").string()}, templatesDir(), out, err), 1);
    EXPECT_THAT(err.str(), HasSubstr("pipe.json: cannot read the file: is not a regular file (a FIFO)"));
    EXPECT_THAT(err.str(), HasSubstr("/dev/zero: cannot read the file: is not a regular file (a device)"));
    EXPECT_THAT(err.str(), HasSubstr("missing.json: cannot read the file: no such file"));
    EXPECT_THAT(err.str(), HasSubstr("3 problems"));
}

}  // namespace
}  // namespace railhop::test

namespace railhop::test {
namespace {

// A type with rules of its own: "label" must be set, and a Receiver (or a kind of one) must
// sit on the same object.
struct Ruled : Component {
    std::string label;
    static void describe(TypeBuilder<Ruled>& t) { t.field("label", &Ruled::label); }
    // Works on the component's JSON entry, before any Ruled exists. The two conditions are
    // independent, so one entry can earn both messages.
    static void rules(const ComponentEntryCheck& check) {
        if (!check.entry.contains("label")) check.error("field \"label\": a ruled component needs a label");
        // A derived type counts as well: the LoudReceiver case below passes this check.
        if (!check.sibling(typeid(Receiver))) check.error("it needs a Receiver beside it");
    }
};

class ComponentRulesTest : public SceneFilesTest {
protected:
    // Registers the type and attaches its rules in one step; without checkEntry the rules would
    // never run.
    ComponentRulesTest() { types.add<Ruled>("Ruled").checkEntry = &Ruled::rules; }
    // Wraps the given component list into a scene with a single object "a" and returns the
    // messages of validating it. Each call overwrites the same file.
    std::vector<std::string> check(const std::string& components) {
        const std::string path =
            write("scenes/ruled.json", R"({"objects": [{"id": "a", "components": [)" + components + "]}]}");
        return validateFiles(types, {path}, templatesDir());
    }
};

TEST_F(ComponentRulesTest, RulesRunOnSoundPlainObjectsOfScenes) {
    struct Case {
        const char* components;
        std::vector<std::string> errors;  // endings of the expected messages
    };
    const std::vector<Case> cases = {
        {R"({"type": "Ruled", "label": "x"}, {"type": "Receiver"})", {}},
        {R"({"type": "Ruled", "label": "x"}, {"type": "LoudReceiver"})", {}},
        {R"({"type": "Ruled"})",
         {"object \"a\" (a): component Ruled: field \"label\": a ruled component needs a label",
          "object \"a\" (a): component Ruled: it needs a Receiver beside it"}},
        // A field that fails its own check leaves the rules out: one problem, said once.
        {R"({"type": "Ruled", "label": 3}, {"type": "Receiver"})",
         {"object \"a\" (a): component Ruled: field \"label\": expected a string, got 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const std::vector<std::string> errors = check(c.components);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // position. The messages are therefore also expected in a fixed order, the label before
        // the Receiver.
        ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors.front());
        for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_THAT(errors[i], ::testing::EndsWith(c.errors[i]));
    }
}

TEST_F(ComponentRulesTest, ALoadRefusesWhatTheRulesRefuseAndTemplatesAreLeftToTheirScenes) {
    const std::string path = write("scenes/ruled.json", R"({"objects": [{"id": "a", "components": [{"type": "Ruled"}]}]})");
    // One bare Ruled breaks both rules, so the load reports two errors.
    EXPECT_EQ(loadErrors(path).size(), 2u);
    EXPECT_TRUE(scene->rootObjects().empty());
    write("templates/part.json", R"({"name": "part", "objects": [{"id": "p", "components": [{"type": "Ruled"}]}]})");
    // The same bare component passes when the template is checked as a file of its own; its rules
    // wait until a scene uses it.
    EXPECT_TRUE(validateFiles(types, {(dir / "templates/part.json").string()}, templatesDir()).empty());
}

// A UI picture is read with the scene that names it, from the folder that holds the templates.
class PictureCheckTest : public SceneFilesTest {
protected:
    // Makes UiRect and Image known, so that the scenes below fail only over their pictures.
    PictureCheckTest() { registerUiTypes(types); }
};

TEST_F(PictureCheckTest, AMissingOrBrokenPictureNamesTheFileTheObjectAndTheField) {
    std::filesystem::create_directories(dir / "images");
    std::filesystem::copy_file(RAILHOP_TEST_ASSETS_DIR "/images/coin.png", dir / "images/coin.png");
    write("images/notes.png", "not a picture");
    // A directory with a picture's name: the extension alone must not be enough to pass.
    std::filesystem::create_directories(dir / "images/folder.png");
    ASSERT_EQ(::mkfifo((dir / "images/fifo.png").c_str(), 0600), 0);
    struct Case {
        const char* sprite;
        const char* error;  // the end of the one message; empty: no problem
        const char* after = "";  // what it says after the file's path
    };
    // An empty sprite means no picture and is valid. Absolute paths and paths with a '..' part are
    // refused for their form, even where the second would lead back to the existing coin.png.
    for (const Case& c :
         {Case{"images/coin.png", ""}, Case{"", ""},
          Case{"images/gone.png", "field \"sprite\": picture " },
          Case{"images/folder.png", "field \"sprite\": picture ", "images/folder.png: is a directory"},
          Case{"images/fifo.png", "field \"sprite\": picture ", "images/fifo.png: is not a regular file (a FIFO)"},
          Case{"images/notes.png", "field \"sprite\": " },
          Case{"/tmp/coin.png", "field \"sprite\": \"/tmp/coin.png\" is an absolute path; write it relative to the assets folder"},
          Case{"../images/coin.png", "field \"sprite\": \"../images/coin.png\" has a '..' part; it may not leave the assets folder"}}) {
        SCOPED_TRACE(c.sprite);
        const std::string hud = write("scenes/hud.json", std::string(R"({"objects": [{"id": "coin", "name": "Coin",
            "components": [{"type": "UiRect"}, {"type": "Image", "sprite": ")") + c.sprite + R"("}]}]})");
        std::ostringstream out, err;
        const int code = runValidateCommand(types, {hud}, templatesDir(), out, err);
        // An empty expected message marks a good picture, so only the exit code is checked.
        if (*c.error == '\0') {
            EXPECT_EQ(code, 0) << err.str();
            continue;
        }
        EXPECT_EQ(code, 1);
        EXPECT_THAT(err.str(), HasSubstr("hud.json: object \"coin\" (Coin): component Image: " + std::string(c.error)));
        // Cases without an `after` text pass here, because every string contains the empty one.
        EXPECT_THAT(err.str(), HasSubstr(c.after));
        EXPECT_THAT(err.str(), HasSubstr("1 problem"));
    }
    // One Image with two faults, a file that is not a PNG and a second border side of -1, shows
    // that the first does not hide the other.
    const std::vector<std::string> errors = loadErrors(write("scenes/broken.json", R"({"objects": [{"id": "x",
        "components": [{"type": "UiRect"}, {"type": "Image", "sprite": "images/notes.png", "border": [8, -1, 8, 8]}]}]})"));
    ASSERT_EQ(errors.size(), 2u) << "a load refuses them too, and creates nothing";
    // Both messages must appear, but their order is left open.
    EXPECT_THAT(errors, ::testing::UnorderedElementsAre(HasSubstr("images/notes.png: not a PNG file"),
                                                        HasSubstr("field \"border\": border sides must not be negative")));
    EXPECT_TRUE(scene->rootObjects().empty());
}

}  // namespace
}  // namespace railhop::test
