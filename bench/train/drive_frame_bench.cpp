// One headless driving frame of the drive test level with 8 coaches: the screen held, fuel
// burning, the follower moving the engine and every coach placed behind it, the steering step
// leaning 8 bodies. Compared with the same scene with every game component taken out (the
// engine's follower then moves at the same speed by itself and the coaches stand still).
//
// Counters: "allocs/frame" over 600 steady frames (10 s, so ten paydays of the driving income
// are among them). The frames run on a trunk long enough that the train never reaches its end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "allocation_counter.h"
#include "app/game_types.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/engine/engine.h"
#include "platform/scene_io/scene_file.h"
#include "train/speed_manager.h"

namespace railhop {
namespace {

using nlohmann::json;

const std::string kSource = RAILHOP_SOURCE_DIR;

// The test level with six more coaches and a trunk 4 km long; without the game's components
// when `withGame` is false.
std::string benchScene(bool withGame, const ComponentTypes& engineOnly) {
    std::ifstream in(kSource + "/tests/train/scenes/test-level.json");
    json scene = json::parse(in);
    json& objects = scene["objects"];
    json extra = json::array();
    for (const json& o : objects) {
        const std::string id = o["id"];
        if (id.rfind("coach2", 0) != 0) continue;
        for (int n = 3; n <= 8; ++n) {
            std::string text = o.dump();
            for (std::size_t at; (at = text.find("coach2")) != std::string::npos;) text.replace(at, 6, "coach" + std::to_string(n));
            for (std::size_t at; (at = text.find("Coach 2")) != std::string::npos;) text.replace(at, 7, "Coach " + std::to_string(n));
            extra.push_back(json::parse(text));
        }
    }
    for (json& o : extra) objects.push_back(o);
    for (json& o : objects) {
        const std::string id = o["id"];
        if (!o.contains("components")) continue;
        for (json& c : o["components"]) {
            if (id.rfind("coach", 0) == 0 && c["type"] == "Wagon") {
                const int n = std::stoi(id.substr(5));
                if (n < 8) c["back"] = "@coach" + std::to_string(n + 1) + ":Wagon";
            }
            if (c["type"] == "gameManager") {
                c["currentWagon"] = "@coach8:Wagon";
                c["fuelRate"] = 0.01;  // burns every frame, never runs dry in the bench
            }
            if (c["type"] == "myInput") {
                c["TrainVFX"] = json::array();
                for (int n = 1; n <= 8; ++n) c["TrainVFX"].push_back("@coach" + std::to_string(n) + "Body:Tilt");
            }
            if (id == "trunk" && c["type"] == "Spline") {
                json points = json::array();
                for (int z = 0; z <= 4000; z += 20) points.push_back({0, 0, z});
                c["points"] = points;
            }
            if (!withGame && id == "engine" && c["type"] == "SplineFollower") c["followSpeed"] = 8;
        }
    }
    if (!withGame)
        for (json& o : objects) {
            if (!o.contains("components")) continue;
            json kept = json::array();
            for (json& c : o["components"]) {
                if (!engineOnly.find(c["type"].get<std::string>())) continue;
                // Without the game, no button or hold control names the game's operations.
                for (const char* event : {"onClick", "onPress", "onRelease"}) c.erase(event);
                kept.push_back(c);
            }
            o["components"] = kept;
        }
    const std::string path = (std::filesystem::temp_directory_path() /
                              (withGame ? "railhop-drive-bench.json" : "railhop-drive-bench-bare.json"))
                                 .string();
    std::ofstream(path) << scene.dump(1);
    return path;
}

struct Run {
    ComponentTypes types;
    std::unique_ptr<Scene> scene;
    explicit Run(bool withGame) {
        ComponentTypes engineOnly;
        registerEngineTypes(engineOnly);
        registerEngineTypes(types);
        registerGameTypes(types);
        const std::string path = benchScene(withGame, engineOnly);
        scene = std::make_unique<Scene>(types, 1);
        addEngineServices(*scene);
        scene->setBuildList({path});
        scene->setSceneLoader([](Scene& s, int index) {
            return loadSceneFile(s, s.buildList().at(static_cast<std::size_t>(index)), kSource + "/assets/templates");
        });
        scene->loadScene(0);
        scene->runPendingStarts();
        if (withGame) SpeedManager::instance->Accelerate();
        for (int i = 0; i < 240; ++i) scene->step(1.0 / 60.0);  // up to speed; pools warm
    }
};

void driveFrames(benchmark::State& state, bool withGame) {
    Run run(withGame);
    const std::uint64_t before = testing::allocationCount();
    for (int i = 0; i < 600; ++i) run.scene->step(1.0 / 60.0);
    const double allocs = static_cast<double>(testing::allocationCount() - before) / 600.0;
    for (auto _ : state) run.scene->step(1.0 / 60.0);
    state.counters["allocs/frame"] = allocs;
    if (withGame) state.counters["speed"] = SpeedManager::instance->a;  // driving at the top speed
}

void BM_DriveFrame(benchmark::State& state) { driveFrames(state, true); }
void BM_DriveFrameWithoutGame(benchmark::State& state) { driveFrames(state, false); }
BENCHMARK(BM_DriveFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_DriveFrameWithoutGame)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
}  // namespace railhop
