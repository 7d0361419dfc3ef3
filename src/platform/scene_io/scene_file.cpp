/*
 * Loads scene files into a live scene and checks asset files without one. Loading goes through
 * SceneFile: check() parses and expands the document and keeps the result in its State, then
 * create() builds the objects from that State and wakes their components. The build list loader
 * wraps this behind an index. validateFiles() instead works through a queue of paths, recognises
 * the kind of each file and sends it to the matching check, sharing one template library per
 * templates folder. Both ways gather problems as lists of messages; the loading functions throw
 * them as a SceneError.
 */
#include "platform/scene_io/scene_file.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/loaded_scene.h"
#include "platform/scene_io/asset_files.h"
#include "platform/scene_io/document.h"
#include "platform/scene_io/object_builder.h"
#include "platform/scene_io/template_library.h"
#include "platform/textio/text_file.h"

namespace railhop {

using scene_io::Document;
using scene_io::DocumentBuilder;
using scene_io::TemplateLibrary;

namespace {

// One message per line. An empty list still gives a text, so the exception never has a blank
// what().
std::string joinErrors(const std::vector<std::string>& errors) {
    std::string out;
    for (const std::string& e : errors) {
        if (!out.empty()) out += '\n';
        out += e;
    }
    return out.empty() ? std::string("scene file error") : out;
}

// Checks a build list; fills `scenes` with the paths it names (prefixed with its folder).
void checkBuildList(const std::string& path, std::vector<std::string>& scenes, std::vector<std::string>& errors) {
    Json doc;
    if (!scene_io::readJsonFile(path, doc, errors)) return;
    const std::string shape = "expected {\"scenes\": [\"scenes/NAME.json\", ...]}";
    if (!doc.is_object()) {
        errors.push_back(path + ": " + shape);
        return;
    }
    for (const auto& [key, value] : doc.items())
        if (key != "scenes") errors.push_back(path + ": unknown key \"" + key + "\"");
    const auto list = doc.find("scenes");
    if (list == doc.end() || !list->is_array()) {
        errors.push_back(path + ": " + shape);
        return;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::string at = path + ": scenes[" + std::to_string(i) + "]: ";
        if (!entry.is_string()) {
            errors.push_back(at + "expected a path string, got " + entry.dump());
            continue;
        }
        // An entry "scenes/a.json" in "assets/build.json" becomes "assets/scenes/a.json". For a
        // list in the current folder the parent path is empty, and adding the slash anyway would
        // make the path absolute.
        const std::string scenePath = (folder.empty() ? std::string() : folder + "/") + entry.get<std::string>();
        if (!std::filesystem::is_regular_file(scenePath)) errors.push_back(at + "no file " + scenePath);
        // Added even when the file is missing, so `scenes` can hold paths that do not exist;
        // callers either refuse the list on any error or test each path again.
        scenes.push_back(scenePath);
    }
}

}  // namespace

// The base class is initialised before errors_, so the joined text is made before the list is
// moved away.
SceneError::SceneError(std::vector<std::string> errors) : std::runtime_error(joinErrors(errors)), errors_(std::move(errors)) {}

// ---------------------------------------------------------------------------

struct SceneFile::State {
    // What check() hands over to create(). The expansion's scopes and nodes point into the parsed
    // documents, so these must live as long as it does; as a later member it is also destroyed
    // before them.
    std::unique_ptr<TemplateLibrary> templates;
    std::unique_ptr<Document> doc;
    scene_io::Expansion expansion;
    bool ok = false;
};

SceneFile::SceneFile(const ComponentTypes& types, std::string templatesDir)
    : types_(types), templatesDir_(std::move(templatesDir)) {}

// Defined here because destroying the State needs its full definition, which the header does not
// have.
SceneFile::~SceneFile() = default;

// Each call starts a fresh State and discards the previous result. `scene` may be null for a check
// without a live scene; the expansion then counts from zero live objects.
std::vector<std::string> SceneFile::check(const std::string& path, const Scene* scene) {
    state_ = std::make_unique<State>();
    state_->templates = std::make_unique<TemplateLibrary>(types_, templatesDir_, scene);
    std::vector<std::string> errors;
    state_->doc = scene_io::parseDocument(path, Document::Kind::Scene, types_, errors);
    if (state_->doc) {
        state_->expansion.alreadyLive = scene ? scene->objectCount() : 0;
        scene_io::checkDocument(*state_->doc, types_, *state_->templates, state_->expansion, errors);
    }
    // Gathered after the document's check, since templates may be read in the course of it. The
    // scene's own errors thus come first in the list.
    const std::vector<std::string>& templateErrors = state_->templates->errors();
    errors.insert(errors.end(), templateErrors.begin(), templateErrors.end());
    // An empty error list alone is not enough: create() dereferences the document.
    state_->ok = errors.empty() && state_->doc;
    return errors;
}

// Needs a check() that returned no errors, and works once per check. The order matters: templates,
// then all objects, then their values, and wakes last, so that an awake sees every object of the
// file present with its values read.
LoadedScene SceneFile::create(Scene& scene) {
    if (!state_ || !state_->ok) throw std::logic_error("SceneFile::create needs a check without errors first");
    // Templates come before the scene's objects because field values read later can refer to a
    // template's root.
    state_->templates->createAll(scene);
    DocumentBuilder builder(scene, state_->expansion, false, &state_->templates->palette());
    builder.createObjects();
    builder.readValues();
    // Outside a frame the scene destroys at once, and an awake may destroy its own object
    // (a second copy of a single-instance manager). Holding every new component and object
    // keeps them in memory until all awakes have run; destroyed ones are skipped.
    std::vector<std::shared_ptr<const void>> keepAlive;
    // Two entries per component: the component itself and its object. An object with several
    // components is held several times, which is harmless.
    keepAlive.reserve(builder.components().size() * 2);
    for (Component* c : builder.components()) {
        keepAlive.push_back(c->shared_from_this());
        keepAlive.push_back(c->gameObject().shared_from_this());
    }
    // Ids are taken before the wakes, which may destroy objects (their refs then read empty).
    LoadedScene loaded{state_->doc->name, state_->doc->settings, {}};
    for (const scene_io::Node& node : state_->expansion.nodes)
        loaded.objects.emplace(node.path, Ref<GameObject>(builder.objectAt(node.path)));
    scene.wake(builder.components());
    keepAlive.clear();
    state_->ok = false;  // one file, one creation
    return loaded;
}

// Counts the scene document, if it parsed, plus what the template library has read; zero before
// the first check().
std::size_t SceneFile::filesRead() const {
    if (!state_) return 0;
    return (state_->doc ? 1 : 0) + state_->templates->filesRead();
}

LoadedScene loadSceneFile(Scene& scene, const std::string& path, const std::string& templatesDir) {
    SceneFile file(scene.types(), templatesDir);
    std::vector<std::string> errors = file.check(path, &scene);
    // Thrown before create(), so a file with any error adds none of its objects to the scene.
    if (!errors.empty()) throw SceneError(std::move(errors));
    return file.create(scene);
}

std::vector<std::string> readBuildListFile(const std::string& assetsDir) {
    std::vector<std::string> scenes, errors;
    checkBuildList(assetsDir + "/build.json", scenes, errors);
    if (!errors.empty()) throw SceneError(std::move(errors));
    return scenes;
}

// The build list is read once, here, so a bad list throws when the loader is made and not at the
// first load. The scene files themselves are read and checked anew on each call. The returned
// function owns its copies of the paths and does not depend on `assetsDir` afterwards.
SceneLoader makeBuildListLoader(const std::string& assetsDir) {
    std::vector<std::string> scenes = readBuildListFile(assetsDir);
    std::string templatesDir = assetsDir + "/templates";
    return [scenes = std::move(scenes), templatesDir = std::move(templatesDir)](Scene& scene, int index) {
        // Checked while still signed, because a negative index cast to size_t would turn into a
        // huge one.
        if (index < 0 || index >= static_cast<int>(scenes.size()))
            throw std::out_of_range("no scene with build index " + std::to_string(index) + " (the build list has " +
                                    std::to_string(scenes.size()) + ")");
        return loadSceneFile(scene, scenes[static_cast<std::size_t>(index)], templatesDir);
    };
}

namespace {
// The asset files under `dir` of every kind it knows, in path order; unreadable parts of the tree are reported.
void addFolder(const ComponentTypes& types, const std::string& dir, const std::string& defaultTemplatesDir,
               std::vector<std::string>& queue, std::vector<std::string>& errors) {
    std::vector<std::string> found;
    // With an error code the walk reports failure instead of throwing; files found before a
    // failure are still queued.
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from `ec`, so one entry whose type cannot be read is skipped without ending
        // the walk.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string path = it->path().string();
        if (recogniseAssetFile(types, path, defaultTemplatesDir).kind != RecognisedAssetFile::Kind::Unknown)
            found.push_back(path);
    }
    if (ec) errors.push_back(dir + ": cannot read the folder: " + ec.message());
    if (found.empty() && !ec) errors.push_back(dir + ": no asset files in the folder (" + knownAssetFileKinds(types) + ")");
    // Directory order is unspecified; sorting keeps the messages in the same order from run to
    // run. Only this folder's files are sorted, so the order of the caller's paths is kept.
    std::sort(found.begin(), found.end());
    queue.insert(queue.end(), found.begin(), found.end());
}

// One template library per templates folder, so a broken template is reported once however
// many files use it, and each assets folder's scenes see their own templates.
class Libraries {
public:
    explicit Libraries(const ComponentTypes& types) : types_(types) {}
    // Returns the folder's library, creating it on first use. The key is the canonical path, so
    // "assets/templates" and "assets/scenes/../templates" share one library; if the path cannot be
    // resolved, it serves as its own key as given.
    TemplateLibrary& at(const std::string& templatesDir) {
        std::error_code ec;
        const auto key = std::filesystem::weakly_canonical(templatesDir, ec);
        auto& slot = byFolder_[ec ? std::filesystem::path(templatesDir) : key];
        if (!slot) {
            slot = std::make_unique<TemplateLibrary>(types_, templatesDir, nullptr);
            order_.push_back(slot.get());
        }
        return *slot;
    }
    // Goes by first use rather than by the map's path order. The raw pointers in order_ stay valid
    // because the map owns the libraries and never drops one.
    void collectErrors(std::vector<std::string>& errors) const {
        for (const TemplateLibrary* library : order_)
            errors.insert(errors.end(), library->errors().begin(), library->errors().end());
    }

private:
    const ComponentTypes& types_;
    std::map<std::filesystem::path, std::unique_ptr<TemplateLibrary>> byFolder_;
    std::vector<const TemplateLibrary*> order_;
};

// Checks one file by its kind. Problems go straight to `errors`, except those a template library
// holds, which validateFiles() collects at the end. A build list adds its scenes to `queue`, so
// they are checked in turn.
void checkOneFile(const ComponentTypes& types, const RecognisedAssetFile& found, Libraries& libraries,
                  std::vector<std::string>& queue, std::vector<std::string>& errors) {
    const std::string& path = found.file.path;
    using Kind = RecognisedAssetFile::Kind;
    switch (found.kind) {
        case Kind::Palette: {
            // The palette beside the templates is read (and reported) by their library.
            std::error_code sameError;
            // Compares the files themselves, not their spelling. A failed comparison, as with a
            // missing file, counts as different and takes the other branch.
            if (std::filesystem::equivalent(path, scene_io::Palette::pathFor(found.templatesDir), sameError)) {
                libraries.at(found.templatesDir);
            } else {
                scene_io::Palette other;
                other.read(path, errors);
            }
            return;
        }
        case Kind::BuildList: {
            std::vector<std::string> scenes;
            checkBuildList(path, scenes, errors);
            // Missing scenes were already reported by checkBuildList(); queuing them would report
            // them twice.
            for (const std::string& s : scenes)
                if (std::filesystem::is_regular_file(s)) queue.push_back(s);
            return;
        }
        case Kind::Template: {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) {
                std::string text, why;
                // Called for the reason it puts in `why`; the text is not used.
                readTextFile(path, text, why);
                errors.push_back(path + ": cannot read the file: " + why);
                return;
            }
            // Asking for the template by its file stem, "coin" for "coin.json", makes the library
            // look it up. The answer is not needed here, since any errors stay with the library.
            libraries.at(found.templatesDir).has(std::filesystem::path(path).stem().string());
            return;
        }
        case Kind::Registered:
            found.registered->check(found.file, errors);
            return;
        case Kind::Scene: {
            TemplateLibrary& templates = libraries.at(found.templatesDir);
            auto doc = scene_io::parseDocument(path, Document::Kind::Scene, types, errors);
            // Needed by the check but thrown away afterwards: validation creates no objects.
            scene_io::Expansion expansion;
            if (doc) scene_io::checkDocument(*doc, types, templates, expansion, errors);
            return;
        }
        case Kind::Unknown: {
            std::error_code ec;
            std::string text, why;
            // Separates a path that cannot be read from a readable file of an unknown kind, so
            // that a mistyped name does not get the list of supported kinds.
            if (!std::filesystem::is_regular_file(path, ec) && !readTextFile(path, text, why, 0))
                errors.push_back(path + ": cannot read the file: " + why);
            else
                errors.push_back(path + ": not a kind of file the game reads; it reads " + knownAssetFileKinds(types));
            return;
        }
    }
}
}  // namespace

// Folders are expanded into their asset files and other paths are queued as given, even if they do
// not exist, so that the check of each can report it. `filesChecked` may be null.
std::vector<std::string> validateFiles(const ComponentTypes& types, const std::vector<std::string>& paths,
                                       const std::string& templatesDir, std::size_t* filesChecked) {
    std::vector<std::string> errors;
    Libraries libraries(types);
    std::set<std::filesystem::path> seen;
    std::vector<std::string> queue;
    for (const std::string& path : paths) {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            addFolder(types, path, templatesDir, queue, errors);
        else
            queue.push_back(path);
    }
    // Loops by index because a build list appends to the queue while it is being walked, which
    // would invalidate iterators. The path is copied for the same reason: growth may move the
    // strings.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const std::string path = queue[i];
        std::error_code ec;
        const auto canonical = std::filesystem::weakly_canonical(path, ec);
        // A scene named by the build list and also found in a folder is checked once. This also
        // ends the loop if the same file is queued again.
        if (!seen.insert(ec ? std::filesystem::path(path) : canonical).second) continue;
        checkOneFile(types, recogniseAssetFile(types, path, templatesDir), libraries, queue, errors);
    }
    // Only after the loop, because any later file can add errors to a library already in use.
    libraries.collectErrors(errors);
    // Counts distinct paths taken from the queue, including those that could not be read.
    if (filesChecked) *filesChecked = seen.size();
    return errors;
}

}  // namespace railhop
