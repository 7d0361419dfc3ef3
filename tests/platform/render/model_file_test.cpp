// glTF models as meshes: the fixture in every file form loads to the same flattened mesh, every
// broken file says what is wrong with it, and a scene naming a broken model fails its check.
#include "platform/core/types.h"
#include "platform/render/model_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "gltf_fixture.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_io/scene_file.h"
#include "platform/textio/json_text.h"
#include "temp_path.h"

namespace railhop {
namespace {

using ::testing::HasSubstr;

// tests/platform/render/models/tiny.* hold one mesh of two primitives, drawn by two nodes:
//   primitive 0  a triangle (0,0,0) (1,0,0) (0,1,0) facing glTF's +Z, COLOR_0 red (bytes, normalised)
//   primitive 1  a 2 x 2 quad in y = 0 facing +Y, indexed, with NORMALs, material base colour
//                (0.214, 0.5, 1.0) linear, which is (0.5, 0.735, 1.0) on screen
//   node "root"  at (10, 0, 0), its child "child" at (0, 5, 0) from it, scaled 2
constexpr const char* kFixtureAssets = RAILHOP_RENDER_TEST_DIR;

// One way of storing the same fixture; the path is relative to the assets folder.
struct FormCase {
    const char* label;
    const char* file;
};

class ModelFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(ModelFormTest, FlattensTheNodeTreeIntoOneFlatMesh) {
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(loadModelFile(kFixtureAssets, GetParam().file, mesh, error)) << error;

    // Two nodes x three triangles, each triangle with three vertices of its own.
    EXPECT_EQ(mesh.triangleCount(), 6u);
    EXPECT_EQ(mesh.vertices.size(), 18u);
    // glTF's x is mirrored into ours: the root's x 10..12 lands at -12..-10, the child's at -14..-10.
    Vec3 lo, hi;
    // The child starts at y 5 and is scaled by 2, so the triangle's height of 1 ends at 5 + 2 = 7
    // and the quad's depth of 2 at z = 4. That z stays positive shows that only x is mirrored.
    mesh.bounds(lo, hi);
    EXPECT_NEAR(lo.x, -14, 1e-5);
    EXPECT_NEAR(hi.x, -10, 1e-5);
    EXPECT_NEAR(lo.y, 0, 1e-5);
    EXPECT_NEAR(hi.y, 7, 1e-5);
    EXPECT_NEAR(lo.z, 0, 1e-5);
    EXPECT_NEAR(hi.z, 4, 1e-5);

    // Two nodes draw one red triangle and a quad of two blue ones, so 2 and 4 are expected. A node
    // drawn twice or a primitive left out would change these counts.
    int red = 0, blue = 0;
    for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
        const MeshVertex& a = mesh.vertices[mesh.indices[3 * t]];
        const MeshVertex& b = mesh.vertices[mesh.indices[3 * t + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[3 * t + 2]];
        // Our winding rule holds after the mirror: cross(b - a, c - a) points along the face normal.
        EXPECT_GT(glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal), 0.0f) << t;
        // Normal and colour are the same across a triangle, which is why vertices are not shared
        // between triangles.
        EXPECT_EQ(a.normal, c.normal);
        EXPECT_EQ(a.color, c.color);
        if (glm::length(a.color - Vec3{1, 0, 0}) < 1e-3f) {
            ++red;
            EXPECT_NEAR(a.normal.z, 1, 1e-5) << "the triangle keeps its front at +Z";
        } else {
            ++blue;
            EXPECT_NEAR(a.color.r, 0.5f, 2e-3);
            EXPECT_NEAR(a.color.g, 0.735f, 2e-3);
            EXPECT_NEAR(a.color.b, 1.0f, 1e-5);
            EXPECT_NEAR(a.normal.y, 1, 1e-5) << "the quad's NORMALs are used";
        }
    }
    EXPECT_EQ(red, 2);
    EXPECT_EQ(blue, 4);
}

INSTANTIATE_TEST_SUITE_P(Forms, ModelFormTest,
                         ::testing::Values(FormCase{"EmbeddedBuffer", "models/tiny.gltf"},
                                           FormCase{"BufferFileBeside", "models/tiny-external.gltf"},
                                           FormCase{"Binary", "models/tiny.glb"}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST(ModelFileTest, FaceNormalsAreWorkedOutWhenTheFileHasNone) {
    const std::string dir = testTempPath("model-normals");
    std::filesystem::create_directories(dir);
    // A triangle facing glTF's -Z (clockwise seen from +Z), with a vertex colour.
    std::ofstream(dir + "/back.gltf") << testing::gltfTriangles({0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0, 0, 1, 0});
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(loadModelFile(dir, "back.gltf", mesh, error)) << error;
    ASSERT_EQ(mesh.triangleCount(), 1u);
    // In the file's own axes cross((0,1,0), (1,0,0)) is (0,0,-1). Mirroring x turns the third
    // corner into (-1,0,0), and the same cross product would then give +1. The normal stays at -1
    // only if the loader also swaps the winding.
    EXPECT_NEAR(mesh.vertices[0].normal.z, -1, 1e-5);
    EXPECT_LT(glm::length(mesh.vertices[0].color - Vec3{0, 1, 0}), 1e-5f);
    std::filesystem::remove_all(dir);
}

TEST(ModelFileTest, TheGameModelsAreClosedAndAnOpenOneIsNot) {
    // Built from closed solids, every model of the game may have its shadow drawn from the faces
    // turned to the sun only; the one-triangle fixture has edges with nothing behind them.
    const std::string assets = RAILHOP_TEST_ASSETS_DIR;
    MeshData mesh;
    std::string error;
    int models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(assets + "/models")) {
        if (entry.path().extension() != ".gltf") continue;
        const std::string path = "models/" + entry.path().filename().string();
        ASSERT_TRUE(loadModelFile(assets, path, mesh, error)) << error;
        EXPECT_TRUE(mesh.closed) << path;
        ++models;
    }
    EXPECT_GT(models, 10);
    ASSERT_TRUE(loadModelFile(kFixtureAssets, "models/tiny.gltf", mesh, error)) << error;
    EXPECT_FALSE(mesh.closed);
}

// ---------------------------------------------------------------------------
// Broken files

struct BrokenModelCase {
    // Used as the test's name, so it holds letters and digits only and is not repeated.
    const char* label;
    // Left null in the rows that give a text, where it is not called: calling an empty
    // std::function throws.
    std::function<void(nlohmann::json&)> breakIt;  // changes the good one-triangle model
    const char* expected;                          // a fragment of the error
    // The default lets the rows that change the good model leave this out.
    const char* text = nullptr;                    // written as it is instead, when set
};

class BrokenModelTest : public ::testing::TestWithParam<BrokenModelCase> {
protected:
    void SetUp() override {
        dir_ = testTempPath("broken-models");
        std::filesystem::create_directories(dir_ + "/models");
        // These 36 bytes are as many as three corners of three floats need. Seen from models/, the
        // escaped path %2E%2E/outside.bin leads to this file, so a loader that followed it would
        // find usable data. The case can then pass only if the path itself is refused.
        std::ofstream(dir_ + "/outside.bin") << std::string(36, '\0');
    }
    // Runs after a failed assertion as well, so the next case starts from a new folder.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_P(BrokenModelTest, SaysWhatIsWrongWithTheFile) {
    const BrokenModelCase& c = GetParam();
    std::string text = c.text ? c.text : "";
    if (!c.text) {
        // Each case gets a newly built model, so one row's change can't reach the next.
        nlohmann::json model = testing::gltfTriangles({0, 0, 0, 1, 0, 0, 0, 1, 0});
        c.breakIt(model);
        text = model.dump();
    }
    std::ofstream(dir_ + "/models/broken.gltf") << text;
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(loadModelFile(dir_, "models/broken.gltf", mesh, error));
    // The message must name the file with its full path before it says what is wrong.
    EXPECT_THAT(error, HasSubstr("model file " + dir_ + "/models/broken.gltf: "));
    EXPECT_THAT(error, HasSubstr(c.expected));
    // A failed load must leave no half-read geometry in the caller's mesh.
    EXPECT_TRUE(mesh.vertices.empty());
}

// Replaces where the buffer's bytes come from and leaves its declared length alone. A relative
// path counts from the model's own folder, as the missing-file case shows with /models/gone.bin.
void setBufferUri(nlohmann::json& m, const char* uri) { m["buffers"][0]["uri"] = uri; }

const BrokenModelCase kBrokenModels[] = {
    {"NotJson", nullptr, "invalid JSON at line 1, column", "{ \"asset\": "},
    {"JsonButNoModel", nullptr, "is not a glTF file", "[1, 2, 3]"},
    {"NoAsset", [](auto& m) { m.erase("asset"); }, "not a valid glTF 2.0 file"},
    {"OldVersion", [](auto& m) { m["asset"]["version"] = "1.0"; }, "only 2.0 is read"},
    {"BrokenBase64", [](auto& m) { setBufferUri(m, "data:application/octet-stream;base64,AAA*"); }, "not valid base64"},
    {"MissingBufferFile", [](auto& m) { setBufferUri(m, "gone.bin"); }, "/models/gone.bin: no such file"},
    {"BufferOutsideTheAssets", [](auto& m) { setBufferUri(m, "../../outside.bin"); }, "has a '..' part"},
    {"BufferUpAFolder", [](auto& m) { setBufferUri(m, "%2E%2E/outside.bin"); }, "has a '..' part"},
    {"AbsoluteBufferPath", [](auto& m) { setBufferUri(m, "/etc/hostname"); }, "is an absolute path"},
    {"BufferOnTheNetwork", [](auto& m) { setBufferUri(m, "https://example.com/x.bin"); }, "names a URI scheme"},
    {"AccessorPastItsView", [](auto& m) { m["accessors"][0]["count"] = 4; }, "4 elements from byte 0 do not fit"},
    {"AccessorOfWrongType", [](auto& m) { m["accessors"][0]["type"] = "VEC2"; }, "must be VEC3 of floats"},
    {"NoSuchAccessor", [](auto& m) { m["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 7; },
     "accessor 7 does not exist"},
    {"ViewPastItsBuffer", [](auto& m) { m["bufferViews"][0]["byteOffset"] = 8; }, "lies outside its buffer"},
    {"IndexPastTheVertices",
     [](auto& m) {
         // The positions' own bytes read as indices: 0.0f is 0, but 1.0f is 1065353216.
         m["accessors"].push_back({{"bufferView", 0}, {"componentType", 5125}, {"count", 6}, {"type", "SCALAR"}});
         m["meshes"][0]["primitives"][0]["indices"] = 1;
     },
     "index 1065353216 is past its 3 vertices"},
    {"NoMeshes", [](auto& m) { m.erase("meshes"); m["nodes"][0].erase("mesh"); }, "has no meshes"},
    {"NothingInTheScene", [](auto& m) { m["scenes"][0]["nodes"] = nlohmann::json::array(); }, "has no triangles"},
    {"Lines", [](auto& m) { m["meshes"][0]["primitives"][0]["mode"] = 1; }, "only triangles, strips and fans"},
    {"NodeLoop", [](auto& m) { m["nodes"][0]["children"] = {0}; }, "node 0 is reached twice"},
    {"EmptyBuffer", [](auto& m) { m["buffers"][0]["byteLength"] = 0; },
     "buffer 0: its byteLength is 0; a buffer holds at least one byte"},
    {"RequiredExtension", [](auto& m) { m["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
     "needs the glTF extension KHR_draco_mesh_compression"},
};

INSTANTIATE_TEST_SUITE_P(Files, BrokenModelTest, ::testing::ValuesIn(kBrokenModels),
                         [](const auto& param) { return std::string(param.param.label); });

// A long embedded buffer is set aside while the JSON is parsed; the file must read, and fail,
// exactly as its own text does.
TEST(ModelFileTest, ALongEmbeddedBufferReadsAndFailsAsItsOwnText) {
    const std::string dir = testTempPath("long-buffer");
    std::filesystem::create_directories(dir);
    std::vector<float> xyz;
    for (int t = 0; t < 40; ++t) xyz.insert(xyz.end(), {0, 0, float(t), 1, 0, float(t), 0, 1, float(t)});
    const std::string good = testing::gltfTriangles(xyz).dump();  // one line, the buffer ~2 KB of base64
    const std::string uriStart = "\"data:application/octet-stream;base64,";
    const std::size_t at = good.find(uriStart);
    ASSERT_NE(at, std::string::npos);
    struct Case {
        const char* label;
        std::string text;
        bool reads;
    };
    std::string tabInBuffer = good;
    tabInBuffer[at + uriStart.size() + 100] = '\t';  // a raw tab inside a string is not JSON
    std::string escaped = good;  // "data\u003a..." is the same URI, written with an escape
    escaped.replace(at + 5, 1, "\\u003a");
    const Case cases[] = {
        {"as written", good, true},
        {"an escape in the URI", escaped, true},
        {"broken after the buffer, on the same line", good.substr(0, good.size() - 1) + ", \"x\" }", false},
        {"raw tab inside the buffer", tabInBuffer, false},
    };
    for (const Case& c : cases) {
        std::ofstream(dir + "/m.gltf", std::ios::trunc) << c.text;
        MeshData mesh;
        std::string error;
        const bool read = loadModelFile(dir, "m.gltf", mesh, error);
        EXPECT_EQ(read, c.reads) << c.label << ": " << error;
        if (read) {
            EXPECT_EQ(mesh.triangleCount(), 40u) << c.label;
        }
        nlohmann::json json;
        const JsonTextResult own = parseJsonText(c.text, json);
        if (!own.ok) {
            EXPECT_THAT(error, HasSubstr(own.describeError())) << c.label;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(ModelFileTest, CollapsedTrianglesCountAgainstTheCap) {
    // One small file, many primitives reusing one index list of nothing but vertex 0: each
    // triangle is a point, drawn as nothing, but all of them would be read.
    const std::string dir = testTempPath("collapsed-model");
    std::filesystem::create_directories(dir + "/models");
    constexpr std::size_t kIndices = 3 * 70'000;
    std::ofstream(dir + "/models/zeros.bin") << std::string(kIndices, '\0');
    nlohmann::json model = testing::gltfTriangles({0, 0, 0, 1, 0, 0, 0, 1, 0});
    model["buffers"].push_back({{"byteLength", kIndices}, {"uri", "zeros.bin"}});
    model["bufferViews"].push_back({{"buffer", 1}, {"byteOffset", 0}, {"byteLength", kIndices}});
    model["accessors"].push_back({{"bufferView", 1}, {"componentType", 5121}, {"count", kIndices}, {"type", "SCALAR"}});
    nlohmann::json& primitives = model["meshes"][0]["primitives"];
    for (int i = 0; i < 3; ++i) primitives.push_back({{"attributes", {{"POSITION", 0}}}, {"indices", 1}});
    std::ofstream(dir + "/models/collapsed.gltf") << model.dump();
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(loadModelFile(dir, "models/collapsed.gltf", mesh, error));
    EXPECT_THAT(error, HasSubstr("has more than 200000 triangles"));

    primitives.erase(primitives.size() - 1);  // 140,001 triangles: under the cap, one of them drawn
    std::ofstream(dir + "/models/collapsed.gltf") << model.dump();
    EXPECT_TRUE(loadModelFile(dir, "models/collapsed.gltf", mesh, error)) << error;
    EXPECT_EQ(mesh.triangleCount(), 1u);
    std::filesystem::remove_all(dir);
}

// Not a file to read at all: refused at once, saying what it is, never blocking or reading
// without end.
TEST(ModelFileTest, AModelThatIsNoRegularFileIsRefusedUnread) {
    const std::string dir = testTempPath("odd-models");
    std::filesystem::create_directories(dir + "/models/folder.gltf");
    ASSERT_EQ(::mkfifo((dir + "/models/fifo.gltf").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir + "/models/zero.glb");
    struct Case {
        const char* file;
        const char* says;
    };
    for (const Case& c : {Case{"models/folder.gltf", "is a directory"}, Case{"models/fifo.gltf", "(a FIFO)"},
                          Case{"models/zero.glb", "(a device)"}}) {
        MeshData mesh;
        std::string error;
        EXPECT_FALSE(loadModelFile(dir, c.file, mesh, error)) << c.file;
        EXPECT_THAT(error, HasSubstr(std::string(c.file) + ": " + (c.says[0] == '(' ? "is not a regular file " : "") + c.says));
    }
    std::filesystem::remove_all(dir);
}

TEST(ModelFileTest, ABrokenBinaryHeaderIsNamed) {
    const std::string dir = testTempPath("broken-glb");
    std::filesystem::create_directories(dir);
    const char version1[] = "glTF\x01\0\0\0 and then some more bytes";
    // The length is given because the array holds zero bytes: built from the pointer alone, the
    // string would end after the first version byte. Subtracting 1 drops the literal's closing
    // zero.
    std::ofstream(dir + "/a.glb") << std::string(version1, sizeof version1 - 1);
    // Five bytes, fewer than the 12 of a binary glTF header, so the version field is cut off after
    // its first byte.
    std::ofstream(dir + "/b.glb") << "glTF\x02";
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(loadModelFile(dir, "a.glb", mesh, error));
    EXPECT_THAT(error, HasSubstr("only version 2 is read"));
    EXPECT_FALSE(loadModelFile(dir, "b.glb", mesh, error));
    EXPECT_THAT(error, HasSubstr("the file ends inside its header"));
    std::filesystem::remove_all(dir);
}

TEST(ModelFileTest, AFieldNamesOnlyModelFilesInsideTheAssets) {
    const struct {
        // The path as a scene would write it. The one with '..' leads back to the fixture itself,
        // so it is refused for its form and not for a missing file.
        const char* path;
        const char* expected;
    } cases[] = {
        {"models/tiny.gltf", ""},
        {"models/tiny.obj", "a model file ends in .gltf or .glb"},
        {"../render/models/tiny.gltf", "has a '..' part"},
        {"/models/tiny.gltf", "is an absolute path"},
        {"models\\tiny.gltf", "has a backslash"},
        {"models/none.gltf", "models/none.gltf: no such file"},
    };
    for (const auto& c : cases) {
        const std::string problem = modelFileProblem(kFixtureAssets, c.path);
        // An empty expectation means that the path is accepted. It needs an exact comparison,
        // because any string contains the empty string and HasSubstr would pass whatever the
        // problem was.
        if (*c.expected == '\0') EXPECT_EQ(problem, "") << c.path;
        else EXPECT_THAT(problem, HasSubstr(c.expected)) << c.path;
    }
}

// ---------------------------------------------------------------------------
// Scenes naming models

class SceneModelTest : public ::testing::Test {
protected:
    // Prepares one model that loads and one that is not JSON; missing.glb is named by a scene but
    // never written. The render types must be registered before a scene can use MeshRenderer.
    void SetUp() override {
        dir_ = testTempPath("scene-models");
        std::filesystem::create_directories(dir_ + "/templates");
        std::filesystem::create_directories(dir_ + "/models");
        std::filesystem::copy_file(std::string(kFixtureAssets) + "/models/tiny.gltf", dir_ + "/models/good.gltf");
        std::ofstream(dir_ + "/models/broken.gltf") << "{ not json";
        registerRenderTypes(types_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Returns the full path, ready for the loader. The folder must exist already, as a file stream
    // does not create one. The stream is a temporary, so the text is written out and the file
    // closed before the return.
    std::string write(const std::string& relative, const std::string& text) {
        std::ofstream(dir_ + "/" + relative) << text;
        return dir_ + "/" + relative;
    }
    std::string dir_;
    ComponentTypes types_;
};

TEST_F(SceneModelTest, ABrokenModelFailsTheCheckWithTheObjectAndTheField) {
    write("templates/loco.json", R"({"objects": [{"id": "body", "components": [
                                       {"type": "MeshRenderer", "model": "models/broken.gltf"}]}]})");
    // Four objects, three errors: "fine" must add none, while "a", "b" and the template used by
    // "c" add one each.
    const std::string scene = write("scene.json", R"({"objects": [
        {"id": "fine", "components": [{"type": "MeshRenderer", "model": "models/good.gltf"}]},
        {"id": "a", "name": "Engine A", "components": [{"type": "MeshRenderer", "model": "models/broken.gltf"}]},
        {"id": "b", "components": [{"type": "MeshRenderer", "model": "models/missing.glb"}]},
        {"id": "c", "template": "loco"}]})");
    SceneFile file(types_, dir_ + "/templates");
    const std::vector<std::string> errors = file.check(scene);
    // Stops the test here on a wrong count, since the lines below index the list.
    ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
    EXPECT_THAT(errors[0], HasSubstr(scene + ": object \"a\" (Engine A): component MeshRenderer: field \"model\": "
                                             "model file " + dir_ + "/models/broken.gltf: invalid JSON at line 1"));
    // An object without a name is shown with its id in the brackets as well.
    EXPECT_THAT(errors[1], HasSubstr("object \"b\" (b): component MeshRenderer: field \"model\": model file " + dir_ +
                                     "/models/missing.glb: no such file"));
    // The template's use of the same broken file is reported in the template.
    EXPECT_THAT(errors[2], HasSubstr("templates/loco.json: object \"body\" (body): component MeshRenderer: field "
                                     "\"model\": model file"));
    // Nothing was created, and validation (no window, no GL) says the same.
    EXPECT_EQ(validateFiles(types_, {scene}, dir_ + "/templates").size(), 3u);
}

TEST_F(SceneModelTest, AGoodModelLoadsIntoTheRenderer) {
    // The mesh is set to plane on purpose, so that the ground check below has a shape for the
    // model to override.
    const std::string scene = write("scene.json", R"({"objects": [
        {"id": "loco", "components": [{"type": "MeshRenderer", "model": "models/good.gltf", "mesh": "plane"}]}]})");
    Scene live(types_);
    loadSceneFile(live, scene, dir_ + "/templates");
    GameObject* loco = live.find("loco");
    // Must hold before the object is used for its component.
    ASSERT_NE(loco, nullptr);
    const MeshRenderer* look = loco->getComponent<MeshRenderer>();
    EXPECT_EQ(look->model, "models/good.gltf");
    EXPECT_FALSE(look->isGroundShape()) << "a model is never ground, whatever its mesh says";
}

}  // namespace
}  // namespace railhop
