// The strict readers of the command line's numbers, with hostile values.
#include "app/option_values.h"

#include <functional>
#include <limits>
#include <sstream>
#include <streambuf>

#include <gtest/gtest.h>

#include "app/prefixed_lines.h"

namespace railhop {
namespace {

// The message of the OptionError `read` throws, or "" when it accepts the text.
template <typename Read>
std::string refusal(Read read) {
    // Only OptionError counts as a refusal; another exception passes through and fails the test.
    try {
        read();
    } catch (const OptionError& e) {
        return e.what();
    }
    return "";
}

// One row of a table of texts: `read` gives `expected`, or (when `refused` is not empty)
// is refused with a message that contains `refused`.
template <typename T, typename Read>
void expectReading(const char* text, Read read, T expected, const char* refused) {
    SCOPED_TRACE(text);
    // Keeps its zero value when the read is refused, and is then not compared.
    T value{};
    // The lambda carries the value out by reference, while refusal() turns the exception into
    // text.
    const std::string message = refusal([&] { value = read(text); });
    // An accepted row must pass "" and not null, since the first character is read here.
    if (refused[0] == '\0') {
        EXPECT_EQ(message, "");
        EXPECT_EQ(value, expected);
    } else {
        EXPECT_NE(message.find(refused), std::string::npos) << message;
    }
}

TEST(OptionValues, NumbersAreReadWholeFiniteAndInRange) {
    // Two kinds of refusal are told apart. Text that is not entirely a plain number, and nan, is
    // "not a number"; inf and 1e400, which is beyond the largest double, are "out of range".
    struct Case {
        const char* text;
        double expected;  // when accepted
        const char* refused;  // part of the message, "" when accepted
    };
    // As --seconds: more than 0, at most a day.
    const Case cases[] = {
        {"5", 5.0, ""},
        {"0.25", 0.25, ""},
        {"86400", 86400.0, ""},
        {"1e2", 100.0, ""},
        {"abc", 0, "\"abc\" is not a number"},
        {"nan", 0, "\"nan\" is not a number"},
        {"-nan", 0, "is not a number"},
        {"", 0, "is not a number"},
        {"5s", 0, "is not a number"},
        {" 5", 0, "is not a number"},
        {"+5", 0, "is not a number"},
        {"0x10", 0, "is not a number"},
        {"inf", 0, "is out of range (more than 0 and at most 86400)"},
        {"1e18", 0, "is out of range"},
        {"1e400", 0, "is out of range"},
        {"0", 0, "is out of range"},
        {"-1", 0, "is out of range"},
        {"86400.5", 0, "is out of range"},
    };
    // The last argument shuts out the lower bound itself: 0 is refused here, while the --at call
    // below leaves the argument out and accepts 0.
    const auto seconds = [](const char* text) { return readNumber("--seconds", text, 0.0, kMaxRunSeconds, true); };
    for (const Case& c : cases) expectReading(c.text, seconds, c.expected, c.refused);
    // rfind with start position 0 can match only at the beginning, so this is a test for a prefix.
    EXPECT_EQ(refusal([&] { seconds("abc"); }).rfind("--seconds: ", 0), 0u) << "the message names the option";
    // An included lower bound is accepted; the message says so.
    EXPECT_EQ(readNumber("--at", "0", 0.0, kMaxRunSeconds), 0.0);
    EXPECT_NE(refusal([] { readNumber("--at", "-1", 0.0, kMaxRunSeconds); }).find("(from 0 to 86400)"),
              std::string::npos);
}

TEST(OptionValues, SeedsAreDecimalDigitsUpToTwoToTheSixtyFour) {
    // This is 2^64 - 1, the largest seed accepted.
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* text;
        std::uint64_t expected;
        const char* refused;
    };
    // The digits 18446744073709551616 are one past the maximum and must be refused as too large,
    // not wrap to 0. Likewise -1 must not wrap to the maximum. Signs, hex, exponents and fractions
    // are refused even where the value would be whole, as in 1e3 and 1.0.
    const Case cases[] = {
        {"0", 0, ""},
        {"7", 7, ""},
        {"010", 10, ""},  // leading zeros are decimal, not octal
        {"18446744073709551615", kMax, ""},
        {"18446744073709551616", 0, "is too large (at most 18446744073709551615)"},
        {"12345678901234567890123", 0, "is too large"},
        {"-1", 0, "is not a whole number from 0 to 18446744073709551615"},
        {"+1", 0, "is not a whole number"},
        {"0x10", 0, "is not a whole number"},
        {"1e3", 0, "is not a whole number"},
        {"1.0", 0, "is not a whole number"},
        {"", 0, "is not a whole number"},
    };
    const auto seed = [](const char* text) { return readSeed("--seed", text); };
    for (const Case& c : cases) expectReading(c.text, seed, c.expected, c.refused);
}

TEST(OptionValues, WholeNumbersAndWindowSizesRefuseOverflowAndJunk) {
    EXPECT_EQ(readWholeNumber("--level", "5", 0, 99), 5);
    EXPECT_EQ(readWindowSize("--window", "540x960").width, 540);
    EXPECT_EQ(readWindowSize("--window", "540x960").height, 960);
    // Both numbers sit near the edges of what is accepted: a height of 1 passes where a width of 0
    // is refused below, and a width of 8192 passes where 9000 does not.
    EXPECT_EQ(readWindowSize("--window", "8192x1").width, 8192);
    struct Case {
        // A callable with no result lets rows for two readers with different return types share
        // one table.
        std::function<void()> read;
        const char* refused;
    };
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, which lies inside both ranges,
    // so the range has to be checked before narrowing. "0x960" is a width of 0 and not a hex
    // number, and "-540x960" has a readable but negative width, so both are out of range. A
    // missing side, a third part or a fraction breaks the WIDTHxHEIGHT form instead.
    const Case cases[] = {
        {[] { readWholeNumber("--level", "100", 0, 99); }, "\"100\" is out of range (from 0 to 99)"},
        {[] { readWholeNumber("--level", "-1", 0, 99); }, "is out of range"},
        {[] { readWholeNumber("--level", "4294967297", 0, 99); }, "is out of range"},
        {[] { readWholeNumber("--level", "99999999999999999999999", 0, 99); }, "is out of range"},
        {[] { readWholeNumber("--level", "1e3", 0, 99); }, "is not a whole number"},
        {[] { readWholeNumber("--level", "2.0", 0, 99); }, "is not a whole number"},
        {[] { readWholeNumber("--level", "nan", 0, 99); }, "is not a whole number"},
        {[] { readWindowSize("--window", "4294967297x1"); }, "is out of range"},
        {[] { readWindowSize("--window", "540x4294967297"); }, "is out of range"},
        {[] { readWindowSize("--window", "9000x960"); }, "is out of range"},
        {[] { readWindowSize("--window", "0x960"); }, "is out of range"},
        {[] { readWindowSize("--window", "-540x960"); }, "is out of range"},
        {[] { readWindowSize("--window", "12by4"); }, "is not WIDTHxHEIGHT"},
        {[] { readWindowSize("--window", "540x"); }, "is not WIDTHxHEIGHT"},
        {[] { readWindowSize("--window", "x960"); }, "is not WIDTHxHEIGHT"},
        {[] { readWindowSize("--window", "540x960x2"); }, "is not WIDTHxHEIGHT"},
        {[] { readWindowSize("--window", "540.5x960"); }, "is not WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        // Accepted text gives "", in which no expected message can be found, so a reader that lets
        // a row through fails the check below.
        const std::string message = refusal(c.read);
        EXPECT_NE(message.find(c.refused), std::string::npos) << message;
    }
}

TEST(PrefixedLines, StartsEveryLineWithThePrefix) {
    std::ostringstream target;
    // Writes into the buffer of target, so target has to outlive it; in turn it has to outlive the
    // stream declared after it.
    PrefixedLines prefixed(target.rdbuf(), "railhop: ");
    std::ostream out(&prefixed);
    // This write stops in the middle of a line, so the next one must continue it without a second
    // prefix.
    out << "first line\n" << "second";
    // The second newline makes an empty line, which gets the prefix too.
    out << " line, written in two parts\n\n";
    // Flushed before target is read, so that nothing is left waiting in between.
    out.flush();
    EXPECT_EQ(target.str(), "railhop: first line\nrailhop: second line, written in two parts\nrailhop: \n");
}

}  // namespace
}  // namespace railhop
