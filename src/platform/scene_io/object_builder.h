#pragma once
// Turns a checked, expanded document into scene objects, in two steps so that references
// between objects (and to objects later in the file) resolve: first every object and
// component, then parents, field values, instances' writes and active flags. Nothing is
// woken here. Internal to scene_io.
#include <string>
#include <vector>

#include "platform/scene_io/expansion.h"
#include "platform/scene_io/palette.h"

namespace railhop {
class Scene;
class GameObject;
}  // namespace railhop

namespace railhop::scene_io {

class DocumentBuilder final : public FieldReader {
public:
    /// `asTemplate`: objects go into the scene's template store and never run. References
    /// outside the expansion (a template's outward ones, built on its own) stay empty.
    /// `palette` (may be null) gives materials named by palette their values.
    DocumentBuilder(Scene& scene, const Expansion& expansion, bool asTemplate, const Palette* palette);

    /// Creates every object with its components (not woken).
    void createObjects();
    /// Sets parents, reads every field value and every instance's writes, then applies active flags.
    void readValues();

    /// The root object of a template (the node without a parent).
    GameObject* root() const;
    /// The object made for the node with this path, or null.
    GameObject* objectAt(std::string_view path) const;
    /// Every component created, in creation order.
    const std::vector<Component*>& components() const { return components_; }

    GameObject* object(std::string_view id) const override;
    GameObject* templateRoot(std::string_view name) const override;
    Component* pickedComponent(std::string_view id, const ComponentType& type, const ComponentPick& pick) const override;
    const Json* paletteMaterial(std::string_view name) const override { return palette_ ? palette_->find(name) : nullptr; }

private:
    struct Made {
        GameObject* object = nullptr;
        std::size_t firstComponent = 0;  // into components_, parallel to Node::components
    };

    Scene& scene_;
    const Expansion& exp_;
    bool asTemplate_;
    const Palette* palette_;
    std::vector<Made> made_;  // parallel to exp_.nodes
    std::vector<Component*> components_;
    const Scope* scope_ = nullptr;  // where the values being read were written
};

}  // namespace railhop::scene_io
