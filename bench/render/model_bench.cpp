// What reading the game's models costs: a scene check reads every model it names once, and the
// window reads each again when it first draws it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace railhop
