#pragma once
// Decimal floating-point numbers to and from text, as std::from_chars and std::to_chars do
// them: the whole grammar of from_chars (an optional '-', digits with an optional point and
// exponent, inf, nan; no spaces, no '+', no hex) and the shortest text that reads back as
// the same value. The browser build's standard library (libc++ 13) has neither for floating
// point; there the same results come from strtod and snprintf.
#include <charconv>

namespace railhop {

/// Reads a number from [first, last) like std::from_chars(first, last, value): `ptr` is one past
/// what was read, `ec` is invalid_argument when nothing was, result_out_of_range when the number
/// does not fit (value unchanged).
std::from_chars_result readFloatingText(const char* first, const char* last, double& value);
std::from_chars_result readFloatingText(const char* first, const char* last, float& value);

/// Writes the shortest text that reads back as `value` into [first, last), like std::to_chars;
/// `ec` is value_too_large when it does not fit.
std::to_chars_result writeFloatingText(char* first, char* last, double value);
std::to_chars_result writeFloatingText(char* first, char* last, float value);

/// The same through strtod and snprintf, with std's names: what the functions above use where
/// the standard library has no floating-point from_chars or to_chars; here so tests can hold
/// them to std's.
namespace c_library {
std::from_chars_result from_chars(const char* first, const char* last, double& value);
std::from_chars_result from_chars(const char* first, const char* last, float& value);
std::to_chars_result to_chars(char* first, char* last, double value);
std::to_chars_result to_chars(char* first, char* last, float value);
}  // namespace c_library

}  // namespace railhop
