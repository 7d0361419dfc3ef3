#include "platform/textio/number_text.h"

#ifdef _LIBCPP_VERSION
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#endif

namespace railhop {

#ifndef _LIBCPP_VERSION

std::from_chars_result readFloatingText(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result readFloatingText(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result writeFloatingText(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result writeFloatingText(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}

#else

namespace {

bool startsWithWord(const char* p, const char* last, std::string_view word) {
    if (last - p < static_cast<std::ptrdiff_t>(word.size())) return false;
    for (char w : word)
        if (std::tolower(static_cast<unsigned char>(*p++)) != w) return false;
    return true;
}

// The length of the longest prefix in from_chars' grammar, 0 when there is none.
std::size_t numberLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (startsWithWord(p, last, "infinity")) return static_cast<std::size_t>(p + 8 - first);
    if (startsWithWord(p, last, "inf") || startsWithWord(p, last, "nan")) return static_cast<std::size_t>(p + 3 - first);
    const auto digits = [&] {
        const char* start = p;
        while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
        return p != start;
    };
    bool any = digits();
    if (p != last && *p == '.') {
        ++p;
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

template <typename T>
std::from_chars_result readWith(const char* first, const char* last, T& value, T (*convert)(const char*, char**)) {
    const std::size_t length = numberLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    const std::string text(first, length);
    errno = 0;
    const T read = convert(text.c_str(), nullptr);
    // Underflow to a tiny number is a value; overflow to infinity is out of range.
    if (errno == ERANGE && (read > T(1) || read < T(-1))) return {first + length, std::errc::result_out_of_range};
    value = read;
    return {first + length, std::errc()};
}

double toDouble(const char* text, char** end) { return std::strtod(text, end); }
float toFloat(const char* text, char** end) { return std::strtof(text, end); }

template <typename T>
std::to_chars_result writeWith(char* first, char* last, T value, int maxDigits, T (*convert)(const char*, char**)) {
    char buffer[64];
    int length = 0;
    for (int digits = 1; digits <= maxDigits; ++digits) {
        length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (convert(buffer, nullptr) == value || value != value) break;
    }
    if (length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buffer, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

}  // namespace

std::from_chars_result readFloatingText(const char* first, const char* last, double& value) {
    return readWith(first, last, value, &toDouble);
}
std::from_chars_result readFloatingText(const char* first, const char* last, float& value) {
    return readWith(first, last, value, &toFloat);
}
std::to_chars_result writeFloatingText(char* first, char* last, double value) {
    return writeWith(first, last, value, 17, &toDouble);
}
std::to_chars_result writeFloatingText(char* first, char* last, float value) {
    return writeWith(first, last, value, 9, &toFloat);
}

#endif

}  // namespace railhop
