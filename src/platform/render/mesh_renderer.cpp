#include "platform/render/mesh_renderer.h"

namespace railhop {

void Material::describe(TypeBuilder<Material>& t) {
    t.field("color", &Material::color);
    t.field("emissive", &Material::emissive);
}

void FieldCodec<MeshShape>::check(const Json& v, FieldChecker& c) {
    if (!v.is_string() || !meshShapeFromName(v.get<std::string>()))
        c.error("expected a mesh name (box, cylinder, sphere, capsule, cone, plane or track), got " + v.dump());
}

void FieldCodec<MeshShape>::read(const Json& v, MeshShape& out, const FieldReader&) {
    out = meshShapeFromName(v.get<std::string>()).value_or(MeshShape::Box);
}

Json FieldCodec<MeshShape>::write(const MeshShape& v) { return std::string(meshShapeName(v)); }

void MeshRenderer::setMaterial(const Material& material) {
    material_ = material;
    ++materialVersion_;
}

void MeshRenderer::setColor(const Color& color) {
    material_.color = color;
    ++materialVersion_;
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("material", &MeshRenderer::material_);
    t.field("castShadow", &MeshRenderer::castShadow);
    t.field("gauge", &MeshRenderer::gauge);
}

void registerRenderTypes(ComponentTypes& types) { types.add<MeshRenderer>("MeshRenderer"); }

}  // namespace railhop
