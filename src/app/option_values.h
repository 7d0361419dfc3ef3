#pragma once
// The numbers given on the command line, read strictly: the whole text must be the
// number, in range, and finite. Each reader throws OptionError with a message that names
// the option and says what is wrong with the text, e.g.
//   --seconds: "abc" is not a number
//   --seed: "18446744073709551616" is too large (at most 18446744073709551615)
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace railhop {

/// A value given on the command line that cannot be used; what() is the whole message.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Longest run a --seconds or --at may ask for: one day of game time.
inline constexpr double kMaxRunSeconds = 86400.0;
/// Largest window side in pixels (--window).
inline constexpr int kMaxWindowSide = 8192;

/// A decimal number from `min` to `max` (both included; `min` excluded when
/// `minExcluded`). Refuses NaN, infinities and anything after the number.
double readNumber(std::string_view option, std::string_view text, double min, double max, bool minExcluded = false);

/// A whole decimal number from `min` to `max`: no sign but '-', no fraction, no exponent.
int readWholeNumber(std::string_view option, std::string_view text, int min, int max);

/// A seed: decimal digits only, from 0 to 2^64 - 1. Leading zeros are decimal ("010" is ten).
std::uint64_t readSeed(std::string_view option, std::string_view text);

/// Window width and height in pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
};

/// "WIDTHxHEIGHT", each side a whole number from 1 to kMaxWindowSide.
WindowSize readWindowSize(std::string_view option, std::string_view text);

/// A save folder given with `option`: made if missing, and refused (never replaced by the
/// default) when it is empty, is something other than a folder, or cannot be written.
void checkSaveFolder(std::string_view option, const std::string& dir);

}  // namespace railhop
