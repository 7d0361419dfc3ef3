#pragma once
// The templates one load or check can use: those the scene already holds, and template
// files (DIR/NAME.json) read, parsed and checked the first time something asks for them.
// Internal to scene_io.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/service.h"
#include "platform/scene_io/document.h"
#include "platform/scene_io/expansion.h"
#include "platform/scene_io/palette.h"

namespace railhop {
class Scene;
}

namespace railhop::scene_io {

/// The parsed files of the templates a scene holds, kept with the scene: a later load checks
/// its paths into them, and their references outwards, against these.
struct KeptTemplateFiles : Service {
    std::map<std::string, std::shared_ptr<Document>, std::less<>> files;
};

class TemplateLibrary {
public:
    /// `scene` (may be null) supplies templates loaded by earlier scenes. The palette beside
    /// the templates folder is read now; its problems go to errors().
    TemplateLibrary(const ComponentTypes& types, std::string templatesDir, const Scene* scene);

    /// True when template `name` exists: held by the scene, or a readable, parseable file.
    /// A file is read and checked on the first ask; its problems go to errors().
    bool has(std::string_view name);
    /// The parsed file of template `name`, or null (no such template, or a file that does not parse).
    const Document* document(std::string_view name);
    /// The file a template is read from.
    std::string pathOf(std::string_view name) const;
    const ComponentTypes& types() const { return types_; }
    const Palette& palette() const { return palette_; }
    /// Every problem found in the template files read so far.
    const std::vector<std::string>& errors() const { return errors_; }
    /// The assets folder: the one that holds the templates folder (empty without one).
    const std::string& assetsDir() const { return assetsDir_; }
    /// Checks one asset file (a model, an image) the first time a field names it; later asks for
    /// the same kind and file get the first answer. See FieldChecker::checkAssetFile.
    std::string checkAssetFile(std::string_view kind, const std::string& relativePath,
                               const FieldChecker::AssetFileCheck& check);
    /// How many objects an instance of template `name` writes out, as far as is known: 0 for one
    /// not read yet or being read, SIZE_MAX for one over the object cap (already reported).
    std::size_t objectCount(std::string_view name) const;
    /// The templates being read right now, outermost first: each read checks the templates it holds.
    const std::vector<std::string>& reading() const { return reading_; }
    /// Number of template files read (for "ok: N files").
    std::size_t filesRead() const { return order_.size(); }

    /// Creates, in the scene's template store, every template read from disk, and registers
    /// each under its name; keeps their parsed files with the scene. Only after a check
    /// without errors.
    void createAll(Scene& scene);

private:
    struct Entry {
        std::shared_ptr<Document> doc;  // null: missing, or does not parse
        Expansion expansion;            // of a file read from disk: what its store copy holds
        bool missing = false;
        bool overLimit = false;  // its expansion passed the object cap and was dropped
    };
    Entry& load(std::string_view name);

    const ComponentTypes& types_;
    std::string dir_;
    std::string assetsDir_;
    const Scene* scene_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<std::string> order_;  // names read from disk, in reading order
    std::vector<std::string> reading_;
    std::vector<std::string> errors_;
    std::map<std::pair<std::string, std::string>, std::string> assetChecks_;  // (kind, path) -> problem
    Palette palette_;
};

/// Expands `doc` into `out` and checks everything in it that `doc` decides: its own field
/// values, its instances' edits, and the outward references of the templates it holds. A
/// template's references to ids it does not have are accepted and noted in `doc.outward`;
/// the file that uses the template checks them. Every problem goes to `errors`.
void checkDocument(const Document& doc, const ComponentTypes& types, TemplateLibrary& templates, Expansion& out,
                   std::vector<std::string>& errors);

}  // namespace railhop::scene_io
