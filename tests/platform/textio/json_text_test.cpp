// JSON as the loaders parse it: positions for every error, duplicate keys with where they
// are, and a nesting limit.
#include <string>

#include <gtest/gtest.h>

#include "platform/textio/json_text.h"

namespace railhop {
namespace {

// A repeated key is reported but is not an error: parsing succeeds, and the later -3 replaces the
// whole list stored under "a" before it.
TEST(JsonText, ParsesLikeTheLibraryAndKeepsTheLaterOfTwoKeys) {
    nlohmann::json value;
    const JsonTextResult r = parseJsonText(R"({"a": [1, 2.5, "x", null, true], "b": {"c": {}}, "a": -3})", value);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(value, nlohmann::json::parse(R"({"a": -3, "b": {"c": {}}})"));
    ASSERT_EQ(r.duplicateKeys.size(), 1u);
    EXPECT_EQ(r.duplicateKeys[0], "the key \"a\" appears twice in one object (at the top level)");
}

// Repeats are listed in the order they are met. The second "x" comes before the second "id", so
// the inner object is named first, and each path leads to the object holding the repeat.
TEST(JsonText, NamesWhereADuplicateKeyIs) {
    nlohmann::json value;
    const JsonTextResult r =
        parseJsonText(R"({"objects": [{"id": "a"}, {"id": "b", "set": {"x": 1, "x": 2}, "id": "c"}]})", value);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.duplicateKeys.size(), 2u);
    EXPECT_EQ(r.duplicateKeys[0], "the key \"x\" appears twice in one object (at objects[1].set)");
    EXPECT_EQ(r.duplicateKeys[1], "the key \"id\" appears twice in one object (at objects[1])");
}

TEST(JsonText, EveryErrorHasALineAndColumn) {
    struct Case {
        std::string text;
        std::size_t line, column;
        const char* error;
    };
    // Columns count from 1 and point at the start of the offending item: in the second line of the
    // first text, two spaces, the key, the colon and a space put 1e400 at column 8. In the last
    // text the fourth bracket breaks the limit of 3, hence column 4.
    const Case cases[] = {
        {"{\n  \"a\": 1e400\n}", 2, 8, "number overflow parsing '1e400'"},
        {"[1e400]", 1, 2, "number overflow parsing '1e400'"},
        {"[1,\n 2,,]", 2, 4, "syntax error while parsing value - unexpected ','; expected '[', '{', or a literal"},
        {"", 1, 1, "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"\"\xff\"", 1, 2, "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xff'"},
        {"[[[[1]]]]", 1, 4, "lists and objects nest deeper than 3 levels"},
    };
    for (const Case& c : cases) {
        // Starts as 5, so finding null afterwards proves that a failed parse resets the output
        // instead of leaving it alone.
        nlohmann::json value = 5;
        const JsonTextResult r = parseJsonText(c.text, value, 3);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.errorAt.line, c.line) << c.text;
        EXPECT_EQ(r.errorAt.column, c.column) << c.text;
        EXPECT_TRUE(value.is_null()) << c.text;
    }
}

}  // namespace
}  // namespace railhop
