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

#include "platform/scene_io/document.h"

namespace railhop {
class Scene;
}

namespace railhop::scene_io {

class TemplateLibrary {
public:
    /// `scene` (may be null) supplies templates loaded by earlier scenes.
    TemplateLibrary(const ComponentTypes& types, std::string templatesDir, const Scene* scene);

    /// True when template `name` exists: held by the scene, or a readable, parseable file.
    /// A file is read and checked on the first ask; its problems go to errors().
    bool has(std::string_view name);
    /// Component types of the template root's components, in order (empty when unknown).
    std::vector<const ComponentType*> rootTypes(std::string_view name);
    /// Objects one copy of template `name` creates (0 when unknown).
    std::size_t objectCount(std::string_view name);
    /// The file a template is read from.
    std::string pathOf(std::string_view name) const;
    /// Every problem found in the template files read so far.
    const std::vector<std::string>& errors() const { return errors_; }
    /// Checks one asset file (a model, an image) the first time a field names it; later asks for
    /// the same kind and file get the first answer. See FieldChecker::checkAssetFile.
    std::string checkAssetFile(std::string_view kind, const std::string& relativePath,
                               const FieldChecker::AssetFileCheck& check);
    /// Number of template files read (for "ok: N files").
    std::size_t filesRead() const { return order_.size(); }

    /// Creates, in the scene's template store, every template read from disk, and registers
    /// each under its name. Only after a check without errors.
    void createAll(Scene& scene);

private:
    struct Entry {
        std::unique_ptr<Document> doc;  // null: held by the scene, or missing
        const GameObject* live = nullptr;  // the scene's root object, when held there
        bool missing = false;
    };
    Entry& load(std::string_view name);

    const ComponentTypes& types_;
    std::string dir_;
    const Scene* scene_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<std::string> order_;  // names read from disk, in reading order
    std::vector<std::string> errors_;
    std::map<std::pair<std::string, std::string>, std::string> assetChecks_;  // (kind, path) -> problem
};

/// Checks field values, references, parents, template uses and overrides of `doc`;
/// every problem goes to `errors`.
void checkDocument(const Document& doc, const ComponentTypes& types, TemplateLibrary& templates,
                   std::vector<std::string>& errors);

}  // namespace railhop::scene_io
