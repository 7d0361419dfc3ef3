#pragma once
// Scene and template files: checked completely, then created (docs/scene-format.md
// describes the format).
//
//   SceneError            every problem of a file set, one message each
//   SceneFile             the two steps of a load: check(), then create()
//   loadSceneFile         both steps on a live scene
//   readBuildListFile     assets/build.json -> scene paths, index = position
//   makeBuildListLoader   a SceneLoader for Scene::setSceneLoader over the build list
//   validateFiles         checks asset files of every kind; creates nothing
//
// Templates may hold instances of templates to any depth; a load writes every instance out
// in place (scene_io/expansion.h) before it checks or creates anything.
//
// Every message names the file, the object (id and name) and the field, e.g.
//   assets/scenes/level1.json: object "stop1" (Stop 1): component Triggers:
//     field "OnEvent"[1].op: unknown operation "StartBoarding" on platformManager
// A file with any problem creates nothing at all.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/loaded_scene.h"
#include "platform/core/scene.h"

namespace railhop {

/// Thrown by a load that found problems; nothing was created.
class SceneError : public std::runtime_error {
public:
    /// what() is the messages joined by newlines.
    explicit SceneError(std::vector<std::string> errors);
    /// One message per problem, in file order (templates after the scene that uses them).
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::vector<std::string> errors_;
};

/// One scene file, loaded in two steps: check() reads and checks everything (the scene,
/// every template it uses, transitively); create() then builds the objects.
class SceneFile {
public:
    /// `templatesDir` holds NAME.json for every template a file may name.
    SceneFile(const ComponentTypes& types, std::string templatesDir);
    ~SceneFile();
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    /// Reads and checks the scene at `path`. Templates that `scene` (may be null) already
    /// holds are used as they are; others are read from disk. Returns every problem found;
    /// empty means create() may run.
    std::vector<std::string> check(const std::string& path, const Scene* scene = nullptr);

    /// Creates the checked scene in `scene`: templates read from disk go to its template
    /// store, then objects in file order (components attached, not woken), then parents,
    /// field values, instance overrides and active flags; last, every new component wakes
    /// in file order, so all awakes run before any start. Throws std::logic_error when the
    /// check failed or was not run.
    LoadedScene create(Scene& scene);

    /// Number of files the check read (the scene and its templates).
    std::size_t filesRead() const;

private:
    struct State;
    const ComponentTypes& types_;
    std::string templatesDir_;
    std::unique_ptr<State> state_;
};

/// Checks and creates the scene at `path` in `scene`; throws SceneError when any check fails
/// (and then creates nothing). Returns the scene's name and its "settings" object.
LoadedScene loadSceneFile(Scene& scene, const std::string& path, const std::string& templatesDir);

/// Reads `assetsDir`/build.json ({"scenes": ["scenes/a.json", ...]}) and returns the scene
/// paths prefixed with `assetsDir`; throws SceneError when the file is broken or names a
/// missing file.
std::vector<std::string> readBuildListFile(const std::string& assetsDir);

/// A loader for Scene::setSceneLoader: build index i loads the i-th scene of the build list,
/// with templates from `assetsDir`/templates. The build list is read (and checked) now.
SceneLoader makeBuildListLoader(const std::string& assetsDir);

/// Checks files without creating anything live, each as the kind of file it is
/// (scene_io/asset_files.h): a build list with the scenes it lists, a palette, a template, a
/// scene with the templates of its own assets folder, a clip set, model, picture or input
/// script by the check its module registered. A folder stands for every file under it of a
/// known kind (in path order). `templatesDir` serves files that lie in no assets folder.
/// Every file is checked, whatever an earlier one held. Returns every problem;
/// `filesChecked` (may be null) gets the number of files read.
std::vector<std::string> validateFiles(const ComponentTypes& types, const std::vector<std::string>& paths,
                                       const std::string& templatesDir, std::size_t* filesChecked = nullptr);

}  // namespace railhop
