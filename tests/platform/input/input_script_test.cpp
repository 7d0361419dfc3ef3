// Script checking: every broken line is rejected up front with its line number and the fault.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/input/input_script.h"

namespace railhop::testing {
namespace {

// Runs broken scripts through InputScript::parse and compares the thrown InputScriptError with the
// expected line and message, then checks that a good script is accepted and that load reports
// faults in files the same way. A BadScript row carries a case name, the script text, the expected
// line and the message without its "input.jsonl:N: " prefix, which the test body adds. The rows
// reach the parameterized test through the suite instantiation, where caseName turns each row's
// label into a test name.
struct BadScript {
    const char* what;
    std::string text;
    int line;
    const char* message;
};

class BrokenScripts : public ::testing::TestWithParam<BadScript> {};

TEST_P(BrokenScripts, AreRejectedWithLineAndReason) {
    const BadScript& c = GetParam();
    try {
        InputScript::parse(c.text, "input.jsonl");
        // FAIL returns from the test without throwing InputScriptError, so the handler below runs
        // just for a real rejection. Printing the text shows which script got through.
        FAIL() << "accepted: " << c.text;
    } catch (const InputScriptError& e) {
        EXPECT_EQ(e.line(), c.line);
        // The whole message is compared, so rewording an error in the parser means changing its
        // row in the table too.
        EXPECT_EQ(std::string(e.what()), "input.jsonl:" + std::to_string(c.line) + ": " + c.message);
    }
}

// A valid press that names no finger, which the parser takes as finger 0. It must stay defined
// above the table: both are built at run time in the order they appear, and rows there concatenate
// this string.
const std::string kDown = R"({"t": 0, "touch": "down", "x": 1, "y": 2})";

const BadScript kBadScripts[] = {
        BadScript{"unknown touch", R"(
{"t": 0, "key": "space"}

{"t": 1, "touch": "press", "x": 1, "y": 2})", 4, R"("touch" must be one of down, move, up, cancel, not "press")"},
        BadScript{"bad json", "{\"t\": 0, \"key\": \"a\"}\n{\"t\": 1, \"key\": }", 2,
                  "not valid JSON at column 17: syntax error while parsing value - unexpected "
                  "'}'; expected '[', '{', or a literal"},
        BadScript{"number beyond a double", "{\"t\": 0, \"key\": \"a\"}\n{\"t\": 1e400, \"key\": \"a\"}", 2,
                  "not valid JSON at column 7: number overflow parsing '1e400'"},
        BadScript{"key twice", R"({"t": 0, "key": "a", "t": 1})", 1,
                  R"(the key "t" appears twice in one object (at the top level))"},
        BadScript{"position beyond a float", R"({"t": 0, "touch": "down", "x": 1e300, "y": 2})", 1,
                  R"("x" is far off the screen: 1e+300)"},
        BadScript{"not an object", "[1, 2]", 1, "each line must be one JSON object, not [1,2]"},
        BadScript{"no time", R"({"key": "space"})", 1, R"("t" is missing)"},
        BadScript{"time not a number", R"({"t": "1", "key": "space"})", 1, R"("t" must be a number, not "1")"},
        BadScript{"time backwards", "{\"t\": 1, \"key\": \"a\"}\n{\"t\": 0.5, \"key\": \"a\"}", 2,
                  "times go backwards: t 0.5 comes after t 1"},
        BadScript{"no kind", R"({"t": 1, "x": 3})", 1, R"(needs one of "touch", "key" or "click")"},
        BadScript{"two kinds", R"({"t": 1, "key": "a", "click": "B"})", 1,
                  R"(has more than one of "touch", "key" and "click")"},
        BadScript{"down without y", R"({"t": 1, "touch": "down", "x": 3})", 1, R"("y" is missing)"},
        BadScript{"unknown field", R"({"t": 1, "touch": "down", "x": 3, "y": 4, "over": 1})", 1,
                  R"("over" is not a field of a "down" event)"},
        BadScript{"up without down", R"({"t": 1, "touch": "up"})", 1, R"("up" of finger 0, which is not down)"},
        BadScript{"move after up", kDown + "\n{\"t\": 1, \"touch\": \"up\"}\n{\"t\": 2, \"touch\": \"move\", \"x\": 1, \"y\": 1}", 3,
                  R"("move" of finger 0, which is not down)"},
        BadScript{"down twice", kDown + "\n" + kDown, 2, "finger 0 is already down (since line 1)"},
        BadScript{"negative finger", R"({"t": 0, "touch": "down", "x": 1, "y": 2, "finger": -1})", 1,
                  R"("finger" must be a whole number from 0, not -1)"},
        BadScript{"negative glide", kDown + "\n{\"t\": 1, \"touch\": \"move\", \"x\": 1, \"y\": 1, \"over\": -1}", 2,
                  R"("over" must not be negative)"},
        BadScript{"half a position", kDown + "\n{\"t\": 1, \"touch\": \"up\", \"x\": 1}", 2,
                  R"(an "up" event takes both "x" and "y" or neither)"},
        BadScript{"empty key", R"({"t": 0, "key": ""})", 1, R"("key" must be a non-empty string, not "")"},
        BadScript{"click not a name", R"({"t": 0, "click": 3})", 1, R"("click" must be a non-empty string, not 3)"},
        BadScript{"on with x", R"({"t": 0, "touch": "down", "on": "Pad", "x": 1, "y": 2})", 1,
                  R"("on" puts the finger on an element: it takes no "x" or "y")"},
        BadScript{"on not a name", R"({"t": 0, "touch": "down", "on": ""})", 1, R"("on" must be a non-empty string, not "")"},
        BadScript{"unknown coordinates", R"({"coordinates": "points"})", 1,
                  R"("coordinates" must be "canvas" or "screen", not "points")"},
        BadScript{"coordinates late", kDown + "\n{\"coordinates\": \"screen\"}", 2,
                  R"("coordinates" goes on the first line, before every event)"},
        BadScript{"coordinates with more", R"({"coordinates": "screen", "t": 0})", 1,
                  R"("t" is not a field of the coordinates line)"}};

// GoogleTest accepts just letters, digits and underscores in these names and needs them unique
// within the suite. Spaces are the one character replaced, so "bad json" becomes "bad_json"; a
// label with a hyphen, or one used twice, would be refused when the tests are registered.
std::string caseName(const ::testing::TestParamInfo<BadScript>& param) {
    std::string name = param.param.what;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(InputScript, BrokenScripts, ::testing::ValuesIn(kBadScripts), caseName);

// Mixes \r\n and \n endings, so a carriage return must neither spoil the JSON nor make the second
// line count as non-blank.
TEST(InputScript, AcceptsAWellFormedScriptWithBlankLinesAndCrLf) {
    const InputScript s = InputScript::parse(
        "{\"t\": 1.0, \"touch\": \"down\", \"x\": 540, \"y\": 300, \"finger\": 2}\r\n"
        "\r\n"
        "{\"t\": 1.1, \"touch\": \"move\", \"x\": 700, \"y\": 300, \"finger\": 2, \"over\": 0.2}\n"
        "{\"t\": 1.5, \"touch\": \"up\", \"finger\": 2}\n"
        "{\"t\": 1.5, \"key\": \"space\"}\n"
        "{\"t\": 2, \"click\": \"UpgradeButton\"}\n",
        "input.jsonl");
    // Six lines with one blank give five events. This is an ASSERT because the checks below index
    // into the list.
    ASSERT_EQ(s.events().size(), 5u);
    EXPECT_EQ(s.events()[1].kind, ScriptEvent::Kind::Move);
    EXPECT_EQ(s.events()[1].line, 3);
    EXPECT_EQ(s.events()[1].finger, 2);
    EXPECT_DOUBLE_EQ(s.events()[1].over, 0.2);
    EXPECT_EQ(s.events()[4].name, "UpgradeButton");
    // The end comes from the click at t 2; the glide was over long before, at 1.1 + 0.2 = 1.3.
    EXPECT_DOUBLE_EQ(s.endTime(), 2.0);
}

TEST(InputScript, LoadNamesTheFileItCannotRead) {
    try {
        InputScript::load("/nonexistent/input.jsonl");
        FAIL();
    } catch (const InputScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot read the input script /nonexistent/input.jsonl: no such file");
    }
}

TEST(InputScript, LoadReportsLinesOfTheFile) {
    const std::string path = ::testing::TempDir() + "/railhop_input_script_test.jsonl";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load opens it.
    std::ofstream(path) << "{\"t\": 0, \"key\": \"a\"}\n{\"t\": 0, \"touch\": \"up\"}\n";
    try {
        InputScript::load(path);
        FAIL();
    } catch (const InputScriptError& e) {
        EXPECT_EQ(std::string(e.what()), path + ":2: \"up\" of finger 0, which is not down");
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace railhop::testing
