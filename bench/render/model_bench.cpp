// What reading the game's models costs: a scene check reads every model it names once, and the
// window reads each again when it first draws it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gltf_fixture.h"
#include "platform/render/model_file.h"

namespace railhop {
namespace {

/// One model file, read into a mesh.
void BM_LoadModel(benchmark::State& state, const char* file) {
    MeshData mesh;
    std::string error;
    for (auto _ : state) {
        if (!loadModelFile(RAILHOP_ASSETS_DIR, file, mesh, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
}
BENCHMARK_CAPTURE(BM_LoadModel, locomotive, "models/locomotive.gltf")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadModel, coach, "models/coach.gltf")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadModel, car, "models/car-red.gltf")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadModel, tree, "models/tree-round.gltf")->Unit(benchmark::kMicrosecond);

/// Every model of assets/models checked, as a level naming all of them is at its load.
void BM_CheckEveryModel(benchmark::State& state) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(RAILHOP_ASSETS_DIR "/models"))
        files.push_back("models/" + entry.path().filename().string());
    for (auto _ : state) {
        for (const std::string& file : files) {
            const std::string problem = modelFileProblem(RAILHOP_ASSETS_DIR, file);
            if (!problem.empty()) state.SkipWithError(problem.c_str());
        }
    }
    state.counters["models"] = static_cast<double>(files.size());
}
BENCHMARK(BM_CheckEveryModel)->Unit(benchmark::kMillisecond);

/// A small file that only looks big: 30 primitives reusing one strip of 200,000 indices of
/// one vertex (collapsed triangles, drawn as nothing). Target: refused at the triangle cap in
/// well under a second, without reading the indices 30 times.
void BM_RefuseCollapsedTriangles(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("railhop_collapsed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "models");
    const std::string zeros(200'000, '\0');
    nlohmann::json model = testing::gltfTriangles({0, 0, 0, 1, 0, 0, 0, 1, 0});
    model["buffers"].push_back({{"byteLength", zeros.size()},
                                {"uri", "data:application/octet-stream;base64," + testing::base64(zeros)}});
    model["bufferViews"].push_back({{"buffer", 1}, {"byteOffset", 0}, {"byteLength", zeros.size()}});
    model["accessors"].push_back({{"bufferView", 1}, {"componentType", 5121}, {"count", zeros.size()}, {"type", "SCALAR"}});
    for (int i = 0; i < 30; ++i)
        model["meshes"][0]["primitives"].push_back({{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"mode", 5}});
    const std::string text = model.dump();
    std::ofstream(dir / "models/collapsed.gltf") << text;
    MeshData mesh;
    std::string error;
    for (auto _ : state) {
        if (loadModelFile(dir.string(), "models/collapsed.gltf", mesh, error)) {
            state.SkipWithError("the model loaded");
            break;
        }
    }
    state.counters["file_mb"] = static_cast<double>(text.size()) / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RefuseCollapsedTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace railhop
