#pragma once
// The shared named materials: assets/palette.json, beside the templates folder.
//
//   { "materials": { "brick": {"color": "#b5533c"},
//                    "lamp":  {"color": "#ffe9a0", "emissive": true} } }
//
// A material names one as {"palette": "brick"}. Internal to scene_io.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/describe.h"

namespace railhop::scene_io {

class Palette {
public:
    /// The palette file that goes with a templates folder: DIR/../palette.json.
    static std::string pathFor(const std::string& templatesDir);

    /// Reads and checks the palette at `path`; its problems go to `errors`. A missing file is
    /// no problem until a material names the palette.
    void read(const std::string& path, std::vector<std::string>& errors);
    /// The entry of material `name`, or null.
    const Json* find(std::string_view name) const;
    /// Empty when `name` is in the palette; otherwise what to tell the author.
    std::string problem(std::string_view name) const;

private:
    std::string path_;
    bool present_ = false;
    Json root_;
};

}  // namespace railhop::scene_io
