#pragma once
// Turns a checked document into scene objects, in two steps so that references between
// objects (and to objects later in the file) resolve: first every object and component,
// then parents, field values and active flags. Nothing is woken here. Internal to scene_io.
#include <string>
#include <vector>

#include "platform/scene_io/document.h"

namespace railhop {
class Scene;
class GameObject;
}  // namespace railhop

namespace railhop::scene_io {

class DocumentBuilder final : public FieldReader {
public:
    /// `asTemplate`: objects go into the scene's template store and never run.
    DocumentBuilder(Scene& scene, const Document& doc, bool asTemplate);

    /// Creates every object (template instances are copied, their components not woken).
    void createObjects();
    /// Sets parents, reads every field value and instance override, then applies active flags.
    void readValues();

    /// The file's root object of a template (the one without a parent).
    GameObject* root() const;
    /// Every component created, in file order (an instance's components in tree order at its place).
    const std::vector<Component*>& components() const { return components_; }

    GameObject* object(std::string_view id) const override;
    GameObject* templateRoot(std::string_view name) const override;

private:
    struct Made {
        GameObject* object = nullptr;
        std::vector<Component*> components;  // of a plain entry, in entry order
    };

    Scene& scene_;
    const Document& doc_;
    bool asTemplate_;
    std::vector<Made> made_;  // parallel to doc_.objects
    IdMap<GameObject*> byId_;
    std::vector<Component*> components_;
};

}  // namespace railhop::scene_io
