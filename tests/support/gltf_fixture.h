#pragma once
// Small glTF 2.0 models written by a test: loose triangles in glTF's own axes (right-handed,
// front at +Z), one node, one mesh, the buffer embedded as a data: URI. Tests change the JSON
// to break it in one place.
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace railhop::testing {

inline std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

/// A model of the triangles in `xyz` (nine floats each); `rgb` (linear, three floats a corner)
/// adds a COLOR_0 attribute when not empty.
inline nlohmann::json gltfTriangles(const std::vector<float>& xyz, const std::vector<float>& rgb = {}) {
    std::string bytes(reinterpret_cast<const char*>(xyz.data()), xyz.size() * sizeof(float));
    const std::size_t positionBytes = bytes.size();
    bytes.append(reinterpret_cast<const char*>(rgb.data()), rgb.size() * sizeof(float));
    const std::size_t corners = xyz.size() / 3;
    nlohmann::json attributes = {{"POSITION", 0}};
    nlohmann::json accessors = nlohmann::json::array(
        {{{"bufferView", 0}, {"componentType", 5126}, {"count", corners}, {"type", "VEC3"}}});
    nlohmann::json views = nlohmann::json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", positionBytes}}});
    if (!rgb.empty()) {
        attributes["COLOR_0"] = 1;
        accessors.push_back({{"bufferView", 1}, {"componentType", 5126}, {"count", corners}, {"type", "VEC3"}});
        views.push_back({{"buffer", 0}, {"byteOffset", positionBytes}, {"byteLength", bytes.size() - positionBytes}});
    }
    return {{"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0}}}}},
            {"nodes", {{{"mesh", 0}}}},
            {"meshes", {{{"primitives", {{{"attributes", attributes}}}}}}},
            {"accessors", accessors},
            {"bufferViews", views},
            {"buffers", {{{"byteLength", bytes.size()}, {"uri", "data:application/octet-stream;base64," + base64(bytes)}}}}};
}

}  // namespace railhop::testing
