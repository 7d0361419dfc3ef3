/*
 * Reads and writes floating-point numbers through std's functions or, with libc++, through
 * replacements built on the C library. The alias `chars` picks one at compile time, and the four
 * public functions only forward to it. In the replacements, read() first measures the number with
 * numberLength() and converts just that piece, while write() tries growing digit counts until the
 * text reads back as the same value.
 */
#include "platform/textio/number_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace railhop {

// libc++ (the browser build's) declares the floating-point overloads but deletes them.
#ifdef _LIBCPP_VERSION
namespace chars = c_library;
#else
namespace chars = std;
#endif

std::from_chars_result readFloatingText(const char* first, const char* last, double& value) {
    return chars::from_chars(first, last, value);
}
std::from_chars_result readFloatingText(const char* first, const char* last, float& value) {
    return chars::from_chars(first, last, value);
}
std::to_chars_result writeFloatingText(char* first, char* last, double value) {
    return chars::to_chars(first, last, value);
}
std::to_chars_result writeFloatingText(char* first, char* last, float value) {
    return chars::to_chars(first, last, value);
}

namespace c_library {
namespace {

// `word` must be lower case, since only the text is lowered before comparing.
bool startsWithWord(const char* p, const char* last, std::string_view word) {
    if (last - p < static_cast<std::ptrdiff_t>(word.size())) return false;
    for (char w : word)
        if (std::tolower(static_cast<unsigned char>(*p++)) != w) return false;
    return true;
}

// The length of the longest prefix in from_chars' grammar, 0 when there is none. strtod alone
// would also take spaces, '+' and hex, which from_chars refuses.
std::size_t numberLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    // The longer word is tried first; otherwise "infinity" would match as "inf" and leave "inity"
    // unread.
    if (startsWithWord(p, last, "infinity")) return static_cast<std::size_t>(p + 8 - first);
    if (startsWithWord(p, last, "inf") || startsWithWord(p, last, "nan")) return static_cast<std::size_t>(p + 3 - first);
    // Moves `p` past a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const char* start = p;
        while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
        return p != start;
    };
    bool any = digits();
    if (p != last && *p == '.') {
        ++p;
        // Digits on either side of the point are enough, so "5." and ".5" are numbers but "." is
        // not. digits() stands first because it must run even when `any` is already true.
        any = digits() || any;
    }
    if (!any) return 0;
    const char* mantissaEnd = p;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != last && (*p == '+' || *p == '-')) ++p;
        if (!digits()) p = mantissaEnd;  // "1e" reads as 1
    }
    return static_cast<std::size_t>(p - first);
}

double toDouble(const char* text) { return std::strtod(text, nullptr); }
float toFloat(const char* text) { return std::strtof(text, nullptr); }

template <typename T>
std::from_chars_result read(const char* first, const char* last, T& value, T (*convert)(const char*)) {
    const std::size_t length = numberLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    // strtod needs a terminating NUL, which the caller's range need not have. The copy also ends
    // the number where the grammar does: from "0x10" only "0" is converted.
    const std::string text(first, length);
    // A successful conversion leaves errno alone, so an old ERANGE would look like a failure of
    // this one.
    errno = 0;
    const T read = convert(text.c_str());
    // Too large or too small for the type: refused, the value left as it was.
    if (errno == ERANGE) return {first + length, std::errc::result_out_of_range};
    value = read;
    return {first + length, std::errc()};
}

// to_chars's shortest form: the fewest significant digits that read back as the value, written
// plainly or with an exponent, whichever is shorter (plainly on a tie).
template <typename T>
std::to_chars_result write(char* first, char* last, T value, int maxDigits, T (*convert)(const char*)) {
    // Room for the longest plain forms: the largest double has 309 digits before the point, and
    // 5e-324 needs 324 decimals.
    char text[400];
    int length = 0;
    if (!std::isfinite(value)) {
        length = std::snprintf(text, sizeof text, "%s%s", std::signbit(value) ? "-" : "",
                               std::isnan(value) ? "nan" : "inf");
    } else {
        char scientific[64];
        int digits = 1;
        // The last count is not tested: 17 digits for a double and 9 for a float are known to read
        // back exactly.
        for (; digits < maxDigits; ++digits) {
            std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
            if (convert(scientific) == value) break;
        }
        const int scientificLength = std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
        const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
        // Decimals that keep the same digits in plain form: 1234.5 needs five digits and has
        // exponent 3, so 5 - 1 - 3 = 1 decimal. Large whole numbers would go negative and get 0.
        const int decimals = std::max(0, digits - 1 - exponent);
        length = std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        // 0.1 stays plain, as "0.1" is shorter than "1e-01"; 100000 becomes "1e+05", five
        // characters against six.
        if (scientificLength < length) length = std::snprintf(text, sizeof text, "%s", scientific);
    }
    // Checked before copying, so a buffer that is too small is left untouched. No terminating NUL
    // is written; the returned `ptr` marks the end.
    if (length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

}  // namespace

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
    return read(first, last, value, &toDouble);
}
std::from_chars_result from_chars(const char* first, const char* last, float& value) {
    return read(first, last, value, &toFloat);
}
std::to_chars_result to_chars(char* first, char* last, double value) { return write(first, last, value, 17, &toDouble); }
std::to_chars_result to_chars(char* first, char* last, float value) { return write(first, last, value, 9, &toFloat); }

}  // namespace c_library
}  // namespace railhop
