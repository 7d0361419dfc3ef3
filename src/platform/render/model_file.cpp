/*
 * Turns a glTF model into one list of triangles, each with three vertices of its own that share
 * one normal and one colour. Both entry points go through readModel: it reads the bytes, parses
 * the JSON, repacks an embedded first buffer as binary, lets the loader library fill its model,
 * then has ModelReader walk the nodes and append triangles to the caller's mesh. The loader
 * reaches buffer files through callbacks that share one FileAccess, and a refusal noted there
 * outranks the loader's own error. A failure leaves the mesh empty and gives a message naming the
 * model file. modelFileProblem also checks the path and its ending first, while loadModelFile goes
 * straight to reading.
 */
#include "platform/render/model_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>  // the loader writes files too (never called)
#include <utility>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/types.h"
#include "platform/textio/asset_path.h"
#include "platform/textio/json_text.h"
#include "platform/textio/text_file.h"

// The loader's code lives in this one file: it reads no images and touches the disk only
// through the callbacks below, which keep it inside the assets folder.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace railhop {
namespace {

/// Where buffer files may come from, and why the last one asked for was refused.
struct FileAccess {
    std::string assetsDir;
    std::string modelFolder;  // inside the assets folder, "" or ending in '/'
    std::string refused;      // a message, once a buffer path broke the rules or was missing
};

/// The path inside the assets folder that the loader's `path` (model folder + uri) names, or
/// nothing when it is outside the folder we gave it (its fallback search of ".").
bool relativeOf(const FileAccess& access, const std::string& path, std::string& relative) {
    // The prefix is joined the same way as the base folder handed to the loader, so the two texts
    // match byte for byte. With a prefix of "assets/models/" and a model folder of "models/", the
    // path "assets/models/a.bin" gives "models/a.bin". `relative` is left alone when the answer is
    // false.
    const std::string prefix = joinAssetPath(access.assetsDir, access.modelFolder);
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    relative = access.modelFolder + path.substr(prefix.size());
    return true;
}

// The loader asks this before it reads a buffer file. A path outside the prefix gets a plain no,
// because the loader's probing elsewhere is no error of the model; the other two refusals leave
// their reason in `access.refused` for readModel to report.
bool bufferFileExists(const std::string& path, void* user) {
    auto& access = *static_cast<FileAccess*>(user);
    std::string relative;
    if (!relativeOf(access, path, relative)) return false;
    // The model folder is taken off again so that the path rules and the message deal with the
    // part below it, which is what the model's author can change.
    const std::string uri = relative.substr(access.modelFolder.size());
    if (const std::string problem = assetPathProblem(uri); !problem.empty()) {
        // A uri of 60 bytes is shown whole; one of 200 is cut to its first 57 bytes plus three
        // dots, 60 in all, so an overlong one cannot flood the message.
        const std::string shown = uri.size() > 60 ? uri.substr(0, 57) + "..." : uri;
        access.refused = "buffer uri " + inQuotes(shown) + " " + problem +
                         " (a buffer is a data: URI or a file beside the model)";
        return false;
    }
    // With an error code the call does not throw on a disk error; it answers false, and the path
    // is reported as missing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        access.refused = "buffer file " + path + ": no such file";
        return false;
    }
    return true;
}

std::string sameFilePath(const std::string& path, void*) { return path; }  // no ~ or $VAR expansion

// Repeats the path checks rather than counting on bufferFileExists having run first. The reason
// for a failed read goes two ways: to the loader through `err`, and to `access.refused`, which
// readModel prefers because it also names the buffer file.
bool readBufferFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto& access = *static_cast<FileAccess*>(user);
    std::string relative, text, why;
    if (!relativeOf(access, path, relative) || !assetPathProblem(relative).empty()) {
        if (err) *err = "outside the assets folder";
        return false;
    }
    // The size limit of a model file applies to each buffer file separately, not to their sum.
    if (!readTextFile(path, text, why, kMaxModelFileBytes)) {
        access.refused = "buffer file " + path + ": " + why;
        if (err) *err = why;
        return false;
    }
    // Converting char to unsigned char keeps the bit pattern, so bytes from 0x80 up arrive
    // unchanged.
    out->assign(text.begin(), text.end());
    return true;
}

bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "models are never written";
    return false;
}

/// Images are not drawn; their bytes are dropped unread.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // True tells the loader that the image was dealt with; false would fail the whole model over a
    // texture that is not drawn.
    return true;
}

/// The first line of the loader's message, without its trailing full stop or newline.
std::string firstLine(const std::string& text) {
    // Without a newline, find gives npos and the whole text is kept. "Bad buffer.\nMore" becomes
    // "Bad buffer".
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '.' || line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line.empty() ? "the loader gave no reason" : line;
}

/// The JSON part of a .glb (its first chunk), or empty when the header is broken.
std::string_view glbJson(std::string_view bytes, std::string& problem) {
    // Copies four bytes because the text has no alignment to rely on. The value comes out in the
    // host's byte order, which matches glTF's on little-endian machines. The caller must know that
    // `at` + 4 bytes exist.
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // Twelve bytes of file header and eight of chunk header make 20. This check has to come first:
    // it covers the reads at 4, 12 and 16 and keeps `size - 20` below from wrapping round.
    if (bytes.size() < 20) {
        problem = "binary glTF: the file ends inside its header";
        return {};
    }
    if (word(4) != 2) {
        problem = "is binary glTF version " + std::to_string(word(4)) + "; only version 2 is read";
        return {};
    }
    const std::uint32_t length = word(12);
    // Compared by subtraction, so a huge length cannot overflow a sum. In a file of 100 bytes the
    // first chunk may hold at most 80.
    if (word(16) != 0x4E4F534Au || length > bytes.size() - 20) {
        problem = "binary glTF: the first chunk is not a JSON chunk that fits in the file";
        return {};
    }
    // The result is a view into `bytes`, good only while the caller keeps that string unchanged.
    return bytes.substr(20, length);
}

/// `text` decoded from base64 into `out`; false when it is not base64.
bool decodeBase64(std::string_view text, std::string& out) {
    // Built once, on the first call. Every byte that is not a base64 digit maps to -1, and that
    // includes '=' and line breaks, so a '=' anywhere but in the closing padding makes the
    // decoding fail.
    static const auto kValues = [] {
        std::array<signed char, 256> v{};
        v.fill(-1);
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(digits[i])] = static_cast<signed char>(i);
        return v;
    }();
    // Unpadded text is refused. Empty text passes and decodes to nothing.
    if (text.size() % 4 != 0) return false;
    std::size_t padding = 0;
    while (padding < 2 && text.size() > padding && text[text.size() - 1 - padding] == '=') ++padding;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Padding counts as zero digits so that the last group still fills 24 bits. "TWE="
            // gives 19, 22, 4 and 0, which is 0x4D6100: the bytes 'M', 'a' and a zero, which the
            // resize after the loop drops.
            const bool pad = i + k >= text.size() - padding;
            const int v = pad ? 0 : kValues[static_cast<unsigned char>(text[i + k])];
            if (v < 0) return false;
            word = word << 6 | static_cast<std::uint32_t>(v);
        }
        out += static_cast<char>(word >> 16);
        out += static_cast<char>(word >> 8 & 0xFF);
        out += static_cast<char>(word & 0xFF);
    }
    out.resize(out.size() - padding);
    return true;
}

/// A .gltf whose first buffer is an embedded data: URI, turned into the same model as a .glb
/// (the buffer decoded into its binary chunk), so that the loader neither scans the long
/// base64 text again nor decodes it with its slow decoder. False when the first buffer is not
/// embedded (nothing to gain); `problem` is set when its base64 is broken.
bool asBinary(nlohmann::json& json, std::string& glb, std::string& problem) {
    // There are three outcomes. False means the caller goes on with the text it has; true with
    // `problem` set means broken base64; true with `problem` empty means `glb` holds the whole
    // model, and `json` has lost the uri of its first buffer. Only that buffer can move, since a
    // .glb has a single binary chunk and it belongs to buffer 0; later buffers keep their uris for
    // the loader to resolve.
    const auto buffers = json.find("buffers");
    if (buffers == json.end() || !buffers->is_array() || buffers->empty() || !(*buffers)[0].is_object()) return false;
    nlohmann::json& first = (*buffers)[0];
    const auto uri = first.find("uri");
    if (uri == first.end() || !uri->is_string()) return false;
    // `text` and `payload` both look into the string inside `json`, so the decoding must be
    // finished before the uri is erased below.
    const std::string& text = uri->get_ref<const std::string&>();
    std::string_view payload;
    for (std::string_view prefix : {"data:application/octet-stream;base64,", "data:application/gltf-buffer;base64,"})
        if (text.compare(0, prefix.size(), prefix) == 0) payload = std::string_view(text).substr(prefix.size());
    // Also reached with another media type or nothing after the comma; such a uri is left to the
    // loader.
    if (payload.empty()) return false;
    std::string data;
    if (!decodeBase64(payload, data)) {
        problem = "buffer 0: its data: URI is not valid base64";
        return true;
    }
    // A first buffer without a uri is how glTF says that its bytes are in the binary chunk; left
    // in place, the uri would still be taken as the source.
    first.erase(uri);
    // Written without line breaks. The replace handler puts a substitute character for invalid
    // UTF-8, where the default handler would throw.
    std::string jsonChunk = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Chunks are multiples of four bytes long: a length of 10 gets (4 - 2) % 4 = 2 more, and a
    // length of 12 gets none. JSON is filled up with spaces because they keep it valid, the binary
    // data with zeros.
    jsonChunk.append((4 - jsonChunk.size() % 4) % 4, ' ');
    data.append((4 - data.size() % 4) % 4, '\0');
    auto word = [&glb](std::uint32_t v) { glb.append(reinterpret_cast<const char*>(&v), 4); };
    glb.clear();
    glb += "glTF";
    word(2);
    // The total counts the file header, two chunk headers and both padded chunks, so it has to
    // follow the padding. With 100 bytes of JSON and 36 of data it is 12 + 8 + 100 + 8 + 36 = 164.
    word(static_cast<std::uint32_t>(12 + 8 + jsonChunk.size() + 8 + data.size()));
    word(static_cast<std::uint32_t>(jsonChunk.size()));
    word(0x4E4F534Au);  // "JSON"
    glb += jsonChunk;
    word(static_cast<std::uint32_t>(data.size()));
    word(0x004E4942u);  // "BIN"
    glb += data;
    return true;
}

// ---------------------------------------------------------------------------
// Reading accessors, with every offset checked against its buffer.

std::size_t componentBytes(int type) {
    // 0 stands for a type with no known size. ModelReader::elements turns such types away by its
    // rule before it uses the size, which could otherwise end up as a divisor of zero.
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

int componentsOf(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        default: return 0;
    }
}

/// One accessor's elements, in place in their buffer.
struct Elements {
    // Borrowed from the loader's model, which must outlive this. Null means that the primitive
    // lacks the attribute; addTriangle tests for that.
    const unsigned char* data = nullptr;
    // Bytes from the start of one element to the start of the next, at least the size of an
    // element.
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;

    /// Component `k` of element `i`, as a float (normalised integers to 0..1 or -1..1).
    float get(std::size_t i, int k) const {
        // Nothing is checked here: `elements` has shown that all `count` elements fit, and the
        // caller keeps `i` below `count`. For floats with a stride of 24, component 1 of element 2
        // starts at byte 48 + 4 = 52.
        const unsigned char* p = data + i * stride + static_cast<std::size_t>(k) * componentBytes(componentType);
        // The argument only picks the type to read. The bytes are copied because a buffer offset
        // need not be aligned for that type.
        auto as = [p]<class T>(T) {
            T v;
            std::memcpy(&v, p, sizeof v);
            return v;
        };
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: return as(float{});
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                const float v = as(std::uint8_t{});
                return normalized ? v / 255.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                const float v = as(std::uint16_t{});
                return normalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const float v = as(std::int8_t{});
                // Signed ranges reach one step further below zero: -128 / 127 is about -1.008, so
                // the result is held at -1.
                return normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                const float v = as(std::int16_t{});
                return normalized ? std::max(v / 32767.0f, -1.0f) : v;
            }
            default: return 0.0f;
        }
    }
    /// Element `i` of an index accessor.
    std::uint32_t index(std::size_t i) const {
        // A type other than unsigned byte or short is read as four bytes, which holds because the
        // index rule in addMesh admits just one more type, the unsigned int.
        const unsigned char* p = data + i * stride;
        if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return *p;
        if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
};

/// What an accessor must be for its use.
struct AccessorRule {
    std::vector<int> types;           // TINYGLTF_TYPE_*
    std::vector<int> componentTypes;  // TINYGLTF_COMPONENT_TYPE_*
    // When true, integer components pass only if the accessor is marked normalised; floats pass
    // either way.
    bool needsNormalizedIntegers = false;
    const char* expected;             // for the message, e.g. "VEC3 of floats"
};

// Turns a loaded model into triangles: call run() once, then error() if it returned false. It
// keeps references to the model and the mesh, so both must outlive it. The mesh must be empty at
// the start, since run() takes an empty one at the end to mean that nothing could be drawn. After
// a failure the mesh may hold part of the model; readModel clears it.
class ModelReader {
public:
    ModelReader(const tinygltf::Model& model, MeshData& out, bool outlines)
        : model_(model), out_(out), outlines_(outlines) {}

    /// Flattens the node tree into `out`; false with `error_` set.
    bool run() {
        if (!checkHeader()) return false;
        std::vector<int> roots;
        if (!rootNodes(roots)) return false;
        // Depth-first over the tree, each node with its parent's transform; a node reached twice
        // means the file's hierarchy is not a tree (and a loop would never end).
        std::vector<bool> reached(model_.nodes.size(), false);
        // `pending` is a stack of nodes, each with its parent's world transform; `meshes` lists
        // what to draw, with one entry per node, so a mesh used by two nodes is built twice.
        // Doubles keep rounding small down a deep tree; addMesh changes to floats at the end.
        std::vector<std::pair<int, glm::dmat4>> pending, meshes;
        // Pushed in reverse so that they are popped in file order: for roots 4 and 7, node 4 is
        // visited first. The children below are handled the same way.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) pending.emplace_back(*it, glm::dmat4(1.0));
        while (!pending.empty()) {
            // A copy, not a reference, because the next line destroys the entry.
            const auto [index, parent] = pending.back();
            pending.pop_back();
            if (index < 0 || static_cast<std::size_t>(index) >= model_.nodes.size())
                return fail("a node list names node " + std::to_string(index) + ", which does not exist");
            if (reached[static_cast<std::size_t>(index)])
                return fail("node " + std::to_string(index) + " is reached twice; the node hierarchy must be a tree");
            reached[static_cast<std::size_t>(index)] = true;
            const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(index)];
            glm::dmat4 local;
            if (!localMatrix(node, index, local)) return false;
            const glm::dmat4 world = parent * local;
            if (node.mesh >= 0) meshes.emplace_back(node.mesh, world);
            for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) pending.emplace_back(*c, world);
        }
        // Counted from the accessors before anything is built: collapsed triangles, which draw
        // nothing, still cost their reading.
        std::size_t triangles = 0;
        for (const auto& [mesh, world] : meshes) {
            // meshTriangles answers at most one more than the room it is given. With a limit of
            // 1000 and 900 counted, the room is 100 and the answer at most 101, so the sum passes
            // the limit by one at most and the subtraction cannot wrap.
            triangles += meshTriangles(mesh, kMaxModelTriangles - triangles);
            if (triangles > kMaxModelTriangles)
                return fail("has more than " + std::to_string(kMaxModelTriangles) + " triangles");
        }
        for (const auto& [mesh, world] : meshes)
            if (!addMesh(mesh, world)) return false;
        // Reached when the scene holds no meshes, when its meshes are empty, or when every
        // triangle collapsed.
        if (out_.vertices.empty()) return fail("has no triangles to draw in its scene");
        if (outlines_) fillOutlineNormals(out_);
        return true;
    }

    const std::string& error() const { return error_; }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    bool checkHeader() {
        // Tests how the version begins, so "2.0" and "2.1" pass and "2" alone does not. Extensions
        // that a file merely uses, without requiring them, do not stop it.
        if (model_.asset.version.rfind("2.", 0) != 0)
            return fail("is glTF version " + model_.asset.version + "; only 2.0 is read");
        if (!model_.extensionsRequired.empty())
            return fail("needs the glTF extension " + model_.extensionsRequired.front() +
                        ", which is not read (export without it)");
        if (model_.meshes.empty()) return fail("has no meshes");
        return true;
    }

    bool rootNodes(std::vector<int>& roots) {
        if (!model_.scenes.empty()) {
            // A negative default scene means that the file names none, and the first is taken. The
            // node numbers copied here are not checked yet; run() does that as it reaches each
            // one.
            int scene = model_.defaultScene < 0 ? 0 : model_.defaultScene;
            if (static_cast<std::size_t>(scene) >= model_.scenes.size())
                return fail("its default scene " + std::to_string(scene) + " does not exist");
            roots = model_.scenes[static_cast<std::size_t>(scene)].nodes;
            return true;
        }
        // No scenes: every node that is no other node's child.
        std::vector<bool> isChild(model_.nodes.size(), false);
        // A child number outside the list is passed over here, and run() reports it when it gets
        // to the parent. Nodes that form a closed loop are all children, so they give no root and
        // are not visited.
        for (const tinygltf::Node& n : model_.nodes)
            for (int c : n.children)
                if (c >= 0 && static_cast<std::size_t>(c) < isChild.size()) isChild[static_cast<std::size_t>(c)] = true;
        for (std::size_t i = 0; i < model_.nodes.size(); ++i)
            if (!isChild[i]) roots.push_back(static_cast<int>(i));
        return true;
    }

    // A matrix, if given, is used and the separate parts are ignored. Otherwise scale acts first,
    // then rotation, then translation: with a scale of 2 and a translation of 5 along x, a point
    // at x = 1 lands at 7.
    bool localMatrix(const tinygltf::Node& node, int index, glm::dmat4& out) {
        const std::string at = "node " + std::to_string(index);
        if (!node.matrix.empty()) {
            if (node.matrix.size() != 16) return fail(at + ": a matrix has 16 numbers");
            out = glm::make_mat4(node.matrix.data());  // both column-major
        } else {
            // An empty list means the part was not given, and its neutral default stays. The sizes
            // must be checked before the raw pointers are read below.
            const auto sized = [](const std::vector<double>& v, std::size_t n) { return v.empty() || v.size() == n; };
            if (!sized(node.translation, 3) || !sized(node.rotation, 4) || !sized(node.scale, 3))
                return fail(at + ": translation and scale have 3 numbers, rotation 4");
            glm::dvec3 t(0.0), s(1.0);
            glm::dquat r(1.0, 0.0, 0.0, 0.0);
            if (!node.translation.empty()) t = glm::make_vec3(node.translation.data());
            if (!node.scale.empty()) s = glm::make_vec3(node.scale.data());
            if (!node.rotation.empty())  // glTF stores x, y, z, w
                r = glm::dquat(node.rotation[3], node.rotation[0], node.rotation[1], node.rotation[2]);
            out = glm::translate(glm::dmat4(1.0), t) * glm::mat4_cast(r) * glm::scale(glm::dmat4(1.0), s);
        }
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                if (!std::isfinite(out[c][k])) return fail(at + ": its transform is not finite");
        return true;
    }

    // How many triangles mesh `meshIndex` draws, collapsed ones included, going by its
    // accessors' counts; stops once past `room`. A mesh or accessor that does not exist counts
    // nothing here: building says what is wrong with it.
    std::size_t meshTriangles(int meshIndex, std::size_t room) const {
        if (meshIndex < 0 || static_cast<std::size_t>(meshIndex) >= model_.meshes.size()) return 0;
        std::size_t total = 0;
        for (const tinygltf::Primitive& prim : model_.meshes[static_cast<std::size_t>(meshIndex)].primitives) {
            const auto position = prim.attributes.find("POSITION");
            // With an index list its length is the number of corners; without one each position is
            // a corner.
            const int accessor = prim.indices >= 0 ? prim.indices : position == prim.attributes.end() ? -1 : position->second;
            if (accessor < 0 || static_cast<std::size_t>(accessor) >= model_.accessors.size()) continue;
            const std::size_t corners = model_.accessors[static_cast<std::size_t>(accessor)].count;
            // Must agree with the count in addMesh, or the limit would guard the wrong number. Ten
            // corners make 3 separate triangles, or 8 in a strip or fan; fewer than three make
            // none. Points and lines are counted like strips here, and addMesh refuses them later.
            const std::size_t triangles = prim.mode == TINYGLTF_MODE_TRIANGLES ? corners / 3 : corners >= 3 ? corners - 2 : 0;
            if (triangles > room - total) return room + 1;
            total += triangles;
        }
        return total;
    }

    // Checks one accessor against its rule and its buffer, from the outside in: each index is
    // tested before it is used. `e` is filled only on success, and from then on get() and index()
    // need no checks for elements below `count`. `what` names the accessor's use in messages.
    bool elements(int accessorIndex, const std::string& what, const AccessorRule& rule, Elements& e) {
        if (accessorIndex < 0 || static_cast<std::size_t>(accessorIndex) >= model_.accessors.size())
            return fail(what + ": accessor " + std::to_string(accessorIndex) + " does not exist");
        const tinygltf::Accessor& a = model_.accessors[static_cast<std::size_t>(accessorIndex)];
        const std::string at = "accessor " + std::to_string(accessorIndex) + " (" + what + ")";
        if (a.sparse.isSparse) return fail(at + ": sparse accessors are not read");
        const bool typeOk = std::find(rule.types.begin(), rule.types.end(), a.type) != rule.types.end();
        const bool componentOk =
            std::find(rule.componentTypes.begin(), rule.componentTypes.end(), a.componentType) != rule.componentTypes.end();
        const bool normalizedOk = !rule.needsNormalizedIntegers || a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                                  a.normalized;
        if (!typeOk || !componentOk || !normalizedOk) return fail(at + ": must be " + rule.expected);
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model_.bufferViews.size())
            return fail(at + ": buffer view " + std::to_string(a.bufferView) + " does not exist");
        const tinygltf::BufferView& view = model_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model_.buffers.size())
            return fail(at + ": its buffer view names buffer " + std::to_string(view.buffer) + ", which does not exist");
        const std::vector<unsigned char>& buffer = model_.buffers[static_cast<std::size_t>(view.buffer)].data;
        // The first test keeps the subtraction in the second from wrapping; adding offset and
        // length instead could overflow.
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
            return fail(at + ": its buffer view (bytes " + std::to_string(view.byteOffset) + ".." +
                        std::to_string(view.byteOffset + view.byteLength) + ") lies outside its buffer of " +
                        std::to_string(buffer.size()) + " bytes");
        const std::size_t element = componentBytes(a.componentType) * static_cast<std::size_t>(componentsOf(a.type));
        // A stride of 0 means tightly packed, so three floats follow each other every 12 bytes. A
        // given stride must be no smaller than an element and no larger than 252, the most glTF
        // allows.
        const std::size_t stride = view.byteStride ? view.byteStride : element;
        if (stride < element || stride > 252) return fail(at + ": byte stride " + std::to_string(stride) + " is not usable");
        if (a.count > 0) {
            // Every element lies inside the view: offset + (count - 1) * stride + element <= length.
            const std::size_t room = view.byteLength;
            // Each step subtracts only what the one before has shown to fit. With a view of 100
            // bytes, offset 4, elements of 12 and stride 24, (100 - 4 - 12) / 24 = 3, so four
            // elements fit: the last ends at 4 + 72 + 12 = 88, and a fifth would end at 112. An
            // empty accessor skips this, since count - 1 would wrap.
            const bool fits = a.byteOffset <= room && element <= room - a.byteOffset &&
                              (a.count - 1) <= (room - a.byteOffset - element) / stride;
            if (!fits)
                return fail(at + ": " + std::to_string(a.count) + " elements from byte " + std::to_string(a.byteOffset) +
                            " do not fit in its buffer view of " + std::to_string(room) + " bytes");
        }
        e.data = buffer.data() + view.byteOffset + a.byteOffset;
        e.stride = stride;
        e.count = a.count;
        e.componentType = a.componentType;
        e.components = componentsOf(a.type);
        e.normalized = a.normalized;
        return true;
    }

    // glTF colours are linear light; this is the sRGB curve, which turns 0.5 into about 0.735.
    // Clamping first keeps negative values out of the power.
    static float toDisplay(float linear) {
        const float c = std::clamp(linear, 0.0f, 1.0f);
        return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    }

    bool addMesh(int meshIndex, const glm::dmat4& world) {
        // A negative index does not get here: run() collects meshes only from nodes that name one.
        if (static_cast<std::size_t>(meshIndex) >= model_.meshes.size())
            return fail("a node names mesh " + std::to_string(meshIndex) + ", which does not exist");
        const tinygltf::Mesh& mesh = model_.meshes[static_cast<std::size_t>(meshIndex)];
        // glTF's right-handed x becomes our left-handed x mirrored.
        const glm::dmat4 mirror = glm::scale(glm::dmat4(1.0), glm::dvec3(-1.0, 1.0, 1.0));
        // The mirroring stands on the left, so it acts last, after all of the file's own
        // transforms.
        const glm::mat4 place(mirror * world);
        // Normals need the inverse transpose to stay at right angles to a surface that is scaled
        // unevenly.
        const glm::mat3 turnNormal = glm::inverseTranspose(glm::mat3(place));
        // Front faces wind counter-clockwise in glTF's right-handed space; ours have
        // cross(b - a, c - a) pointing out. A mirroring in all (ours above, times any negative
        // scale in the file) makes the corners go the other way round.
        const bool swapCorners = glm::determinant(glm::mat3(place)) < 0.0f;
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = mesh.primitives[p];
            const std::string at = "mesh " + std::to_string(meshIndex) + ", primitive " + std::to_string(p);
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
                prim.mode != TINYGLTF_MODE_TRIANGLE_FAN)
                return fail(at + ": draws points or lines (mode " + std::to_string(prim.mode) +
                            "); only triangles, strips and fans are read");
            const auto attribute = [&prim](const char* name) {
                const auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            const int positionAt = attribute("POSITION");
            if (positionAt < 0) return fail(at + ": has no POSITION attribute");
            Elements positions, normals, colors, indices;
            const AccessorRule vec3Floats{{TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, false, "VEC3 of floats"};
            if (!elements(positionAt, "POSITION of " + at, vec3Floats, positions)) return false;
            const int normalAt = attribute("NORMAL");
            if (normalAt >= 0 && !elements(normalAt, "NORMAL of " + at, vec3Floats, normals)) return false;
            const int colorAt = attribute("COLOR_0");
            const AccessorRule colorRule{{TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4},
                                         {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                         true, "VEC3 or VEC4 of floats, or of normalised unsigned bytes or shorts"};
            if (colorAt >= 0 && !elements(colorAt, "COLOR_0 of " + at, colorRule, colors)) return false;
            // One vertex number reads all the attributes, so equal counts let a single check
            // against the positions cover normals and colours too.
            if ((normalAt >= 0 && normals.count != positions.count) || (colorAt >= 0 && colors.count != positions.count))
                return fail(at + ": its attributes have different counts");
            if (prim.indices >= 0) {
                const AccessorRule indexRule{{TINYGLTF_TYPE_SCALAR},
                                             {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                                             false, "SCALAR of unsigned bytes, shorts or ints"};
                if (!elements(prim.indices, "indices of " + at, indexRule, indices)) return false;
            }
            // White leaves the vertex colours as they are. A material contributes just the first
            // three numbers of its base colour; its alpha is not used.
            Vec3 base{1, 1, 1};
            if (prim.material >= 0) {
                if (static_cast<std::size_t>(prim.material) >= model_.materials.size())
                    return fail(at + ": material " + std::to_string(prim.material) + " does not exist");
                const std::vector<double>& f =
                    model_.materials[static_cast<std::size_t>(prim.material)].pbrMetallicRoughness.baseColorFactor;
                if (f.size() >= 3) base = Vec3(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]));
            }

            const std::size_t corners = prim.indices >= 0 ? indices.count : positions.count;
            // Finds the vertex for corner `k`, through the index list if there is one. The range
            // check is what keeps the reads in addTriangle inside their buffers.
            auto corner = [&](std::size_t k, std::uint32_t& v) {
                v = prim.indices >= 0 ? indices.index(k) : static_cast<std::uint32_t>(k);
                if (v < positions.count) return true;
                return fail(at + ": index " + std::to_string(v) + " is past its " + std::to_string(positions.count) +
                            " vertices");
            };
            // Corners left over are not drawn: a list of 7 makes two triangles.
            const std::size_t triangles = prim.mode == TINYGLTF_MODE_TRIANGLES ? corners / 3
                                          : corners >= 3                        ? corners - 2
                                                                                : 0;
            for (std::size_t t = 0; t < triangles; ++t) {
                std::array<std::size_t, 3> k{};
                // For t = 1 a list takes corners 3, 4, 5; a fan takes 2, 3 and the shared corner
                // 0; a strip takes 2, 1, 3. In a strip every second triangle winds the other way,
                // so its first two corners change places to keep all fronts on one side.
                if (prim.mode == TINYGLTF_MODE_TRIANGLES) k = {3 * t, 3 * t + 1, 3 * t + 2};
                else if (prim.mode == TINYGLTF_MODE_TRIANGLE_FAN) k = {t + 1, t + 2, 0};
                else k = t % 2 == 0 ? std::array<std::size_t, 3>{t, t + 1, t + 2} : std::array<std::size_t, 3>{t + 1, t, t + 2};
                std::array<std::uint32_t, 3> v{};
                for (int i = 0; i < 3; ++i)
                    if (!corner(k[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i)])) return false;
                addTriangle(v, positions, normals, colors, base, place, turnNormal, swapCorners);
            }
        }
        return true;
    }

    void addTriangle(const std::array<std::uint32_t, 3>& v, const Elements& positions, const Elements& normals,
                     const Elements& colors, const Vec3& base, const glm::mat4& place, const glm::mat3& turnNormal,
                     bool swapCorners) {
        std::array<Vec3, 3> p{};
        Vec3 normalSum{0, 0, 0}, colorSum{0, 0, 0};
        for (std::size_t i = 0; i < 3; ++i) {
            const Vec3 local{positions.get(v[i], 0), positions.get(v[i], 1), positions.get(v[i], 2)};
            p[i] = Vec3(place * glm::vec4(local, 1.0f));
            if (normals.data) normalSum += turnNormal * Vec3{normals.get(v[i], 0), normals.get(v[i], 1), normals.get(v[i], 2)};
            colorSum += colors.data ? Vec3{colors.get(v[i], 0), colors.get(v[i], 1), colors.get(v[i], 2)} : Vec3{1, 1, 1};
        }
        // Only the positions change places: the normal and colour are sums over all three corners,
        // so their order does not matter. This must come before the cross product, whose direction
        // depends on it.
        if (swapCorners) std::swap(p[1], p[2]);
        Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        const float area2 = glm::length(n);
        // The length is twice the triangle's area. Written as "not greater", the test also catches
        // NaN, which fails every comparison. Returning here, before anything is appended, leaves
        // no stray vertices behind.
        if (!(area2 > 1e-12f) || !std::isfinite(area2)) return;  // collapsed or not a number: nothing to draw
        n /= area2;
        // The file's normals decide when there are any; if they cancel out to almost nothing, the
        // triangle's own normal stays.
        if (normals.data && glm::length(normalSum) > 1e-6f) n = glm::normalize(normalSum);
        // The average is taken in linear light and converted afterwards, since the display curve
        // is not linear. With a base of 0.5 and corner values 1, 1 and 0 in a channel, the result
        // is 0.5 * 2 / 3, about 0.33.
        const Vec3 linear = base * colorSum / 3.0f;
        const Vec3 color{toDisplay(linear.r), toDisplay(linear.g), toDisplay(linear.b)};
        // Taken before the vertices are added. No vertex is shared, so the first triangle gets 0,
        // 1, 2 and the second 3, 4, 5.
        const auto first = static_cast<std::uint32_t>(out_.vertices.size());
        for (const Vec3& corner : p) out_.vertices.push_back(MeshVertex{corner, n, n, color});
        out_.indices.insert(out_.indices.end(), {first, first + 1, first + 2});
    }

    const tinygltf::Model& model_;
    MeshData& out_;
    bool outlines_;
    std::string error_;
};


// The loader's own word on a buffer of no bytes does not say which one or why.
std::string bufferLengthProblem(const nlohmann::json& gltf) {
    const auto buffers = gltf.find("buffers");
    if (buffers == gltf.end() || !buffers->is_array()) return {};
    for (std::size_t i = 0; i < buffers->size(); ++i) {
        const nlohmann::json& buffer = (*buffers)[i];
        const auto length = buffer.is_object() ? buffer.find("byteLength") : buffer.end();
        // A missing length is passed over here and left for the loader to judge.
        if (length == buffer.end()) continue;
        // The type is tested first, so the number is read only from an integer. 0, -5, 1.5 and
        // "12" are all refused, and the message shows the value.
        if (!length->is_number_integer() || length->get<long long>() < 1)
            return "buffer " + std::to_string(i) + ": its byteLength is " + length->dump() +
                   "; a buffer holds at least one byte";
    }
    return {};
}

/// loadModelFile, where a check may leave out the outline normals.
bool readModel(const std::string& assetsDir, std::string_view relativePath, MeshData& out, std::string& error,
               bool outlines) {
    out.clear();
    const std::string path = joinAssetPath(assetsDir, relativePath);
    // Clears the mesh again because ModelReader may have added triangles before it failed.
    const auto failed = [&](const std::string& why) {
        out.clear();
        error = "model file " + path + ": " + why;
        return false;
    };
    std::string bytes, why;
    if (!readTextFile(path, bytes, why, kMaxModelFileBytes)) return failed(why);

    // The bytes say which form it is: a binary file starts with "glTF", JSON never does.
    bool binary = bytes.compare(0, 4, "glTF") == 0;
    // A view into `bytes`; the swap below makes it stale, so it must not be used after that.
    std::string_view jsonText = bytes;
    if (binary) {
        // Success is told by `why` staying empty, not by the view, which is also empty for a chunk
        // of length 0.
        jsonText = glbJson(bytes, why);
        if (!why.empty()) return failed(why);
    }
    // Our own parse first: errors with line and column, and no nesting deep enough to exhaust
    // the stack of the loader, which walks "extras" recursively.
    nlohmann::json json;
    const JsonTextResult parsed = parseJsonText(jsonText, json);
    if (!parsed.ok) return failed(parsed.describeError());
    if (!json.is_object()) return failed("is not a glTF file (its JSON is not an object)");
    if (std::string problem = bufferLengthProblem(json); !problem.empty()) return failed(problem);
    if (!binary) {
        std::string glb;
        if (asBinary(json, glb, why)) {
            if (!why.empty()) return failed(why);
            // From here on `bytes` is the repacked model, and the loader takes the binary route
            // just as for a .glb on disk.
            bytes.swap(glb);
            binary = true;
        }
    }

    FileAccess access;
    access.assetsDir = assetsDir;
    const std::size_t slash = relativePath.rfind('/');
    // Keeps the slash: "models/a.gltf" gives "models/", and a file at the top of the assets folder
    // gives "".
    access.modelFolder = slash == std::string_view::npos ? "" : std::string(relativePath.substr(0, slash + 1));
    tinygltf::TinyGLTF loader;
    // The callbacks receive the address of `access`, so it has to live until loading is over.
    loader.SetFsCallbacks(tinygltf::FsCallbacks{&bufferFileExists, &sameFilePath, &readBufferFile, &writeNothing, &access});
    loader.SetImageLoader(&skipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // The loader joins buffer URIs to this folder; bufferFileExists maps them back.
    const std::string baseDir = joinAssetPath(assetsDir, access.modelFolder);
    bool ok = false;
    try {
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<unsigned int>(bytes.size()), baseDir)
                    : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(),
                                                 static_cast<unsigned int>(bytes.size()), baseDir);
    } catch (const std::exception& e) {  // the loader's JSON library may throw on odd values
        err = e.what();
    }
    // Looked at before `ok`: our reason says more than the loader's, and a refused buffer fails
    // the model even if the loader carried on without it.
    if (!access.refused.empty()) return failed(access.refused);
    if (!ok) return failed("not a valid glTF 2.0 file: " + firstLine(err));

    ModelReader reader(model, out, outlines);
    if (!reader.run()) return failed(reader.error());
    return true;
}

}  // namespace

bool loadModelFile(const std::string& assetsDir, std::string_view relativePath, MeshData& out, std::string& error) {
    // The true asks for outline normals, which drawing uses. On failure `out` is empty and `error`
    // holds the reason.
    if (!readModel(assetsDir, relativePath, out, error, true)) return false;
    out.closed = isClosedSurface(out);  // only drawing needs it, not a scene's check
    return true;
}

// Returns an empty string when the model can be used. It builds the whole mesh and throws it away,
// so it finds the same faults that loading would, down to a bad index in the last triangle.
std::string modelFileProblem(const std::string& assetsDir, std::string_view relativePath) {
    if (std::string problem = assetPathProblem(relativePath); !problem.empty())
        return "model " + std::string(relativePath) + ": " + problem;
    const auto endsWith = [&](std::string_view end) {
        // The ending is matched with its case, so "a.GLTF" is refused, and so is a path that is
        // nothing but ".gltf".
        return relativePath.size() > end.size() && relativePath.substr(relativePath.size() - end.size()) == end;
    };
    if (!endsWith(".gltf") && !endsWith(".glb"))
        return "model " + std::string(relativePath) + ": a model file ends in .gltf or .glb";
    MeshData mesh;
    std::string error;
    return readModel(assetsDir, relativePath, mesh, error, false) ? std::string() : error;
}

}  // namespace railhop
