// The C library's way of reading and writing floating-point text (what the browser build uses)
// held to std::from_chars and std::to_chars, which the native build uses.
#include "platform/textio/number_text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace railhop {
namespace {

// Both results start at -7, so when a text is refused the comparison also shows whether either
// reader touched its output.
template <typename T>
void expectSameRead(std::string_view text) {
    T ours = T(-7), theirs = T(-7);
    const auto a = c_library::from_chars(text.data(), text.data() + text.size(), ours);
    const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
    // The stopping point must agree too: "12abc" is read as 12 and stops after two characters.
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
    // NaNs are compared only as NaNs, since their bits may differ. All other values are compared
    // byte by byte, which tells -0 from 0 where == would not.
    if (std::isnan(theirs))
        EXPECT_TRUE(std::isnan(ours)) << '"' << text << '"';
    else
        EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof(T)), 0) << '"' << text << "\": " << ours << " vs " << theirs;
}

TEST(NumberText, ReadsWhatFromCharsReadsAndRefusesWhatItRefuses) {
    // Each text is read at both widths, because the outcome can differ: 3.4028236e38 is beyond the
    // largest float but fits easily in a double.
    const char* const texts[] = {
        "0", "-0", "1", "0.5", ".5", "5.", "1e3", "1E-3", "2.5e+2", "1e", "1e+", "-", ".", "", "abc",
        " 1", "+1", "0x10", "1.5x", "12abc", "inf", "-Infinity", "nan", "1e400", "-1e400", "1e-400",
        "0.1", "86400", "0.0001", "3.4028236e38", "123456789.123456789",
    };
    for (const char* t : texts) {
        expectSameRead<double>(t);
        expectSameRead<float>(t);
    }
}

template <typename T>
std::string written(T value, bool ours) {
    char buffer[64];
    const auto r = ours ? c_library::to_chars(buffer, buffer + sizeof buffer, value)
                        : std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the string is cut at r.ptr. A failure becomes a text
    // of its own and shows up as a mismatch against a successful write.
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("<error>");
}

TEST(NumberText, WritesTheShortestTextThatReadsBack) {
    // The last two are the extremes: the largest finite double and the smallest positive one.
    const double doubles[] = {0.0, 1.0, -2.5, 0.1, 1.0 / 3.0, 86400.0, 1e-4, 1e-5, 1e21, 6.02214076e23,
                              12345678901234568.0, std::numeric_limits<double>::max(), 5e-324};
    for (double v : doubles) EXPECT_EQ(written(v, true), written(v, false)) << v;
    const float floats[] = {0.0f, 1.25f, -0.1f, 1.0f / 3.0f, 9.0f, 3.4028235e38f, 1e-45f};
    for (float v : floats) EXPECT_EQ(written(v, true), written(v, false)) << v;

    // "0.125" takes five characters, so three cannot hold it and the call has to report that.
    char small[3];
    EXPECT_EQ(c_library::to_chars(small, small + sizeof small, 0.125).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace railhop
