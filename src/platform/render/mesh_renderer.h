#pragma once
// What an object looks like: a mesh shape and a material. This part has no graphics code,
// so scene files, headless runs and tests carry renderers too; only the window draws them.
//
// Scene fields of MeshRenderer
//   mesh         string    "box" (default), "cylinder", "sphere", "capsule", "cone", "plane",
//                          or "track": rails and sleepers along the Spline on the same object
//   model        string    a glTF 2.0 model under assets/ ("models/locomotive.gltf", .gltf or .glb);
//                          when set it is drawn instead of `mesh`. Checked when the scene is
//                          checked; loaded once per file and shared (render/model_file.h)
//   material     record    { "color": colour (default white), "emissive": bool (default false),
//                            "palette": a material of assets/palette.json to start from }
//   castShadow   bool      drops a shadow on the ground (default true; a plane or track never does)
//   gauge        float     track only: distance between the rails, world units (default 1.2)
//
// Swapping the material at run time (`setMaterial`) is what signals and highlights do; the
// renderer picks the new colour up on the next frame drawn.
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/render/mesh_data.h"

namespace railhop {

/// A surface look. Unlit ("emissive") materials show their colour as it is, ignoring light.
/// In a file, {"palette": "brick"} starts from the shared palette's material of that name
/// (assets/palette.json), and any "color" or "emissive" given beside it wins.
struct Material {
    Color color{1, 1, 1, 1};  ///< 0..1 per channel; alpha below 1 draws see-through
    bool emissive = false;

    friend bool operator==(const Material&, const Material&) = default;
    static void describe(TypeBuilder<Material>& t);
};

/// A record, with the palette name checked against the palette and its values read first.
template <>
struct FieldCodec<Material> {
    static const char* kind() { return "record"; }
    static void check(const Json& v, FieldChecker& c);
    static void read(const Json& v, Material& out, const FieldReader& r);
    static void copy(const Material& from, Material& to, const FieldRemap&) { to = from; }
    static Json write(const Material& v);
};

/// Scene files name shapes by string; an unknown name is an error at load.
template <>
struct FieldCodec<MeshShape> {
    static const char* kind() { return "mesh"; }
    static void check(const Json& v, FieldChecker& c);
    static void read(const Json& v, MeshShape& out, const FieldReader&);
    static void copy(const MeshShape& from, MeshShape& to, const FieldRemap&) { to = from; }
    static Json write(const MeshShape& v);
};

class MeshRenderer : public Component {
public:
    MeshShape mesh = MeshShape::Box;
    bool castShadow = true;
    float gauge = TrackStyle{}.gauge;
    /// Model file relative to the assets folder; empty: draw `mesh`.
    std::string model;

    const Material& material() const { return material_; }
    /// Swaps the material; drawn from the next frame on.
    void setMaterial(const Material& material);
    /// Changes only the colour of the current material.
    void setColor(const Color& color);
    /// Counts material changes (the renderer compares it; cheap to poll).
    std::uint64_t materialVersion() const { return materialVersion_; }
    bool hasModel() const { return !model.empty(); }
    /// True for shapes that lie on the ground and never cast a shadow (a model never does).
    bool isGroundShape() const { return !hasModel() && (mesh == MeshShape::Plane || mesh == MeshShape::Track); }

    static void describe(TypeBuilder<MeshRenderer>& t);

private:
    Material material_;
    std::uint64_t materialVersion_ = 0;
};

/// Registers MeshRenderer under "MeshRenderer", and the asset kind of models (.gltf, .glb).
void registerRenderTypes(ComponentTypes& types);

}  // namespace railhop
