/*
 * Sorts a path into a kind of asset by its place, name and ending, without reading the file.
 * recogniseAssetFile has assetsFolderOf climb to the nearest folder with a build.json, measures
 * the file's place inside it, then tests the fixed names, the templates folder, the registered
 * kinds and plain .json, in that order. What matches none of these stays Unknown.
 */
#include "platform/scene_io/asset_files.h"

#include <algorithm>
#include <filesystem>

namespace railhop {

namespace fs = std::filesystem;

namespace {

// weakly_canonical resolves links and dots in the part of the path that exists, so a missing file
// can still be compared. On an error the path is only tidied as text.
fs::path canonicalOf(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path.lexically_normal() : out;
}

// `file`'s place inside `folder` at any depth, or empty when it lies outside.
fs::path placeInside(const fs::path& file, const fs::path& folder) {
    // A file outside gives a path starting with "..", or an empty one when no relative path
    // exists. The folder itself gives ".", which counts as inside.
    const fs::path inside = canonicalOf(file).lexically_relative(canonicalOf(folder));
    if (inside.empty() || *inside.begin() == "..") return {};
    return inside;
}

bool endsWithOneOf(const std::string& name, const std::vector<std::string>& endings) {
    return std::any_of(endings.begin(), endings.end(), [&](const std::string& e) { return name.ends_with(e); });
}

}  // namespace

std::string assetsFolderOf(const std::string& path) {
    std::error_code ec;
    fs::path folder = fs::path(path).lexically_normal();
    if (!fs::is_directory(folder, ec)) folder = folder.parent_path();
    // A relative path is climbed to the working folder at most: "a/b/c.json" tries a/b, a and ".",
    // then gives up. An absolute one stops at the root, which is its own parent.
    while (true) {
        const fs::path here = folder.empty() ? fs::path(".") : folder;
        if (fs::is_regular_file(here / "build.json", ec)) return here.string();
        if (folder.empty() || folder == folder.parent_path()) return {};
        folder = folder.parent_path();
    }
}

RecognisedAssetFile recogniseAssetFile(const ComponentTypes& types, const std::string& path,
                                       const std::string& defaultTemplatesDir) {
    RecognisedAssetFile out;
    const std::string found = assetsFolderOf(path);
    const std::string assetsDir = found.empty() ? fs::path(defaultTemplatesDir).parent_path().string() : found;
    out.templatesDir = found.empty() ? defaultTemplatesDir : found + "/templates";
    out.file.path = path;
    const fs::path file(path);
    const fs::path place = placeInside(file, assetsDir);
    if (place.empty()) {
        // Checked where it lies: a model's buffers are then looked for beside it.
        out.file.assetsDir = file.has_parent_path() ? file.parent_path().string() : std::string(".");
        out.file.relative = file.filename().string();
    } else {
        out.file.assetsDir = assetsDir;
        out.file.relative = place.generic_string();
    }

    const std::string name = file.filename().string();
    const std::string folder = place.empty() ? std::string() : place.parent_path().generic_string();
    using Kind = RecognisedAssetFile::Kind;
    if (name == "build.json") {
        out.kind = Kind::BuildList;
    } else if (name == "palette.json") {
        out.kind = Kind::Palette;
    } else if (name.ends_with(".json") && placeInside(file, out.templatesDir) == fs::path(name)) {
        // Reached only by files directly in the folder: templates/sub/a.json has the place
        // sub/a.json, which is not its bare name, and goes on to the tests below.
        out.kind = Kind::Template;
    } else {
        // Kinds with a folder are tried before those with only an ending, and both before the
        // scene fallback, which would otherwise claim their .json files. The folder must match
        // exactly; a subfolder does not count.
        for (const AssetKind& kind : types.assetKinds())
            if (!kind.folder.empty() && folder == kind.folder && endsWithOneOf(name, kind.extensions)) out.registered = &kind;
        for (const AssetKind& kind : types.assetKinds())
            if (!out.registered && kind.folder.empty() && endsWithOneOf(name, kind.extensions)) out.registered = &kind;
        if (out.registered)
            out.kind = Kind::Registered;
        else if (name.ends_with(".json"))
            out.kind = Kind::Scene;
    }
    return out;
}

std::string knownAssetFileKinds(const ComponentTypes& types) {
    std::string json = ".json (scene, template, build list, palette";
    std::string others;
    for (const AssetKind& kind : types.assetKinds()) {
        // A kind whose sole ending is .json joins the first bracket; the others follow in the form
        // ".gltf/.glb (model)".
        if (kind.extensions == std::vector<std::string>{".json"}) {
            json += ", " + kind.name;
            continue;
        }
        std::string endings;
        for (const std::string& e : kind.extensions) endings += (endings.empty() ? "" : "/") + e;
        others += ", " + endings + " (" + kind.name + ")";
    }
    return json + ")" + others;
}

}  // namespace railhop
