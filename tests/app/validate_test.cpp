// `railhop validate`: every problem printed, exit 1; otherwise "ok: N files", exit 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/validate_command.h"
#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ValidateTest = SceneFilesTest;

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
    write("templates/coach.json", R"({"name": "coach", "objects": [{"id": "c", "components": [{"type": "Nope"}]}]})");
    const std::string one = write("scenes/one.json", R"({"objects": [{"id": "a", "template": "coach"}, {"id": "b", "layer": -1}]})");
    const std::string two = write("scenes/two.json", R"({"objects": [{"id": "a", "template": "coach"}]})");
    const std::string broken = write("scenes/broken.json", "{\"objects\": [}");
    std::ostringstream out, err;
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
    EXPECT_THAT(text.substr(text.find(templateError) + 1), Not(HasSubstr(templateError)))
        << "a template used by several files is reported once";
    EXPECT_THAT(text, HasSubstr("3 problems"));
    EXPECT_EQ(scene->rootObjects().size(), before);
}

}  // namespace
}  // namespace railhop::test
