// Template expansion on any set of templates: the input is one JSON object
//   {"templates": {"NAME": <template file>, ...}, "scene": <scene file>}
// whose templates are written to a scratch templates folder; the scene is checked and loaded
// with them. Nested, looping, multiplying or very deep templates must be refused with a
// message before the scene's object cap is passed (the run's time and memory limits catch
// one that is not), and check and load must agree.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_engine.h"
#include "platform/core/scene.h"
#include "platform/scene_io/scene_file.h"
#include "platform/textio/json_text.h"

namespace {

const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                                     : std::filesystem::temp_directory_path();
        return base / ("railhop-fuzz-templates-" + std::to_string(::getpid()));
    }();
    return dir;
}

// A template name the library would read as a file of the folder: no path parts.
bool plainName(const std::string& name) {
    return !name.empty() && name.size() < 64 && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace railhop;
    Json input;
    if (!parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), input).ok || !input.is_object())
        return 0;
    const auto templates = input.find("templates");
    const auto sceneJson = input.find("scene");
    if (templates == input.end() || !templates->is_object() || sceneJson == input.end()) return 0;

    const std::filesystem::path dir = scratchDir();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "templates");
    for (const auto& [name, file] : templates->items())
        if (plainName(name)) std::ofstream(dir / "templates" / (name + ".json")) << file.dump();
    const std::string scenePath = (dir / "scene.json").string();
    std::ofstream(scenePath) << sceneJson->dump();

    const ComponentTypes& types = fuzz::engineTypes();
    const std::string templatesDir = (dir / "templates").string();
    const bool checked = validateFiles(types, {scenePath}, templatesDir).empty();
    Scene scene(types, 1);
    bool loaded = true;
    try {
        loadSceneFile(scene, scenePath, templatesDir);
    } catch (const SceneError&) {
        loaded = false;
        if (scene.objectCount() != 0) std::abort();  // a refused file created something
    } catch (const std::exception&) {
        return 0;  // a component refusing its values as it wakes: not the expansion's answer
    }
    if (loaded != checked) std::abort();  // check and load must give the same answer
    if (scene.objectCount() > Scene::kMaxLiveObjects) std::abort();
    return 0;
}
