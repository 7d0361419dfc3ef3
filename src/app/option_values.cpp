/*
 * Turns command-line text into numbers, a window size or a usable save folder, or throws
 * OptionError. Each number reader parses with a call that returns where it stopped and an error
 * code, and accepts the text only when the stop is the text's very end. Overflow is tested before
 * other failures so that it gets its own message. Failed text goes through refuse, which never
 * returns, so the lines after a check can rely on it. No state is kept between calls.
 */
#include "app/option_values.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/textio/number_text.h"

namespace railhop {

namespace {

[[noreturn]] void refuse(std::string_view option, std::string_view text, std::string_view why) {
    std::ostringstream message;
    message << option << ": \"" << text << "\" " << why;
    throw OptionError(message.str());
}

// Shortest text for a bound in a message: 86400, 0.0001, 1.
std::string shortest(double value) {
    char buffer[32];
    // A bound that cannot be written shows as "?", so the refusal itself still goes out.
    const auto [end, ec] = writeFloatingText(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

void checkSaveFolder(std::string_view option, const std::string& dir) {
    namespace fs = std::filesystem;
    const auto refuseFolder = [&](const std::string& why) {
        throw OptionError(std::string(option) + ": " + why);
    };
    if (dir.empty()) refuseFolder("an empty value names no folder");
    std::error_code ec;
    // The error_code overload does not throw, and it follows links, so a link to a folder passes.
    // A status that cannot be read counts as not existing, so create_directories is tried and its
    // error supplies the message.
    const fs::file_status status = fs::status(dir, ec);
    if (fs::exists(status) && !fs::is_directory(status)) refuseFolder(dir + " is not a folder");
    if (!fs::exists(status)) {
        fs::create_directories(dir, ec);
        if (ec) refuseFolder("cannot make the folder " + dir + " (" + ec.message() + ")");
    }
    // Making a file in a folder takes both write and search permission, so both are asked for. A
    // folder made just above is tested too.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) refuseFolder("cannot write to the folder " + dir + " (" + std::strerror(errno) + ")");
}

double readNumber(std::string_view option, std::string_view text, double min, double max, bool minExcluded) {
    // With min 0 excluded and max 86400 this reads "more than 0 and at most 86400".
    const std::string range = std::string(minExcluded ? "more than " : "from ") + shortest(min) +
                              (minExcluded ? " and at most " : " to ") + shortest(max);
    double value = 0.0;
    const auto [end, ec] = readFloatingText(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) refuse(option, text, "is out of range (" + range + ")");
    // For "12s" parsing stops at the s, short of the end, and the text is refused. NaN is caught
    // here because the range test would call it out of range instead.
    if (ec != std::errc() || end != text.data() + text.size() || std::isnan(value)) refuse(option, text, "is not a number");
    if (!(minExcluded ? value > min : value >= min) || !(value <= max))
        refuse(option, text, "is out of range (" + range + ")");
    return value;
}

int readWholeNumber(std::string_view option, std::string_view text, int min, int max) {
    long long value = 0;
    // Parsing into long long keeps a value such as 3000000000 intact, so it is compared with the
    // limits before the cast to int could change it.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
    if (ec == std::errc::result_out_of_range) refuse(option, text, "is out of range (" + range + ")");
    if (ec != std::errc() || end != text.data() + text.size())
        refuse(option, text, "is not a whole number (" + range + ")");
    if (value < min || value > max) refuse(option, text, "is out of range (" + range + ")");
    return static_cast<int>(value);
}

std::uint64_t readSeed(std::string_view option, std::string_view text) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    // Unsigned from_chars takes digits only: no sign, no space, no base prefix.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range)
        refuse(option, text, "is too large (at most " + std::to_string(kMax) + ")");
    if (ec != std::errc() || end != text.data() + text.size())
        refuse(option, text, "is not a whole number from 0 to " + std::to_string(kMax));
    return value;
}

WindowSize readWindowSize(std::string_view option, std::string_view text) {
    // The split is at the first x: "800x600x2" leaves "600x2" as the second side, which is refused
    // because parsing stops at its x.
    const std::size_t x = text.find('x');
    const std::string rule = "each side a whole number of pixels from 1 to " + std::to_string(kMaxWindowSide);
    if (x == std::string_view::npos) refuse(option, text, "is not WIDTHxHEIGHT (" + rule + ")");
    WindowSize size;
    for (auto [side, out] : {std::pair{text.substr(0, x), &size.width}, std::pair{text.substr(x + 1), &size.height}}) {
        long long value = 0;
        const auto [end, ec] = std::from_chars(side.data(), side.data() + side.size(), value);
        // The range message is kept for a side that is wholly a number: "0x600" gets it, while
        // "9000px600" is told about the form instead.
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && end == side.data() + side.size() &&
                                                     (value < 1 || value > kMaxWindowSide)))
            refuse(option, text, "is out of range (" + rule + ")");
        if (ec != std::errc() || end != side.data() + side.size() || side.empty())
            refuse(option, text, "is not WIDTHxHEIGHT (" + rule + ")");
        *out = static_cast<int>(value);
    }
    return size;
}

}  // namespace railhop
