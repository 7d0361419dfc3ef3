/*
 * Checks a path by its text alone and joins it to a folder. joinAssetPath() checks nothing, so a
 * path from outside must first get an empty answer from assetPathProblem().
 */
#include "platform/textio/asset_path.h"

#include <algorithm>

namespace railhop {

std::string assetPathProblem(std::string_view relative) {
    if (relative.empty()) return "the path is empty";
    if (relative.front() == '/') return "is an absolute path; write it relative to the assets folder";
    if (relative.find('\\') != std::string_view::npos) return "has a backslash; separate folders with '/'";
    if (relative.find('\0') != std::string_view::npos) return "has a NUL byte";
    const std::string_view first = relative.substr(0, relative.find('/'));
    if (first.find(':') != std::string_view::npos)
        return "names a URI scheme; only paths inside the assets folder are read";
    // Looks at whole parts between slashes: "a/../b" is refused at its second part, while "a..b"
    // passes. The step past `end` finishes the loop after the last part.
    for (std::size_t start = 0; start <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.substr(start, end - start) == "..") return "has a '..' part; it may not leave the assets folder";
        start = end + 1;
    }
    return {};
}

std::string joinAssetPath(std::string_view folder, std::string_view relative) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    out += relative;
    return out;
}

}  // namespace railhop
